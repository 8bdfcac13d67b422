#include "app/game_setup.hpp"

#include <cstdlib>

namespace fr {

std::filesystem::path asset_dir() {
    if (const char* env = std::getenv("FROSTRUN_ASSETS"); env && *env) return env;
    return FROSTRUN_DEFAULT_ASSET_DIR;
}

GameSetup::GameSetup(const Options& options, std::uint64_t seed) {
    EngineConfig config;
    config.seed = seed;
    const auto data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    config.make_prefs = [data_dir](Log& log) { return std::make_unique<FilePrefsBackend>(data_dir, log); };
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->set_screen_size({options.screen_width, options.screen_height});
}

bool GameSetup::load_first_scene() {
    // Until the game's scene data lands, an empty scene keeps the loop honest.
    engine_->add_scene([](Engine&) {});
    engine_->load_scene_now(0);
    return true;
}

}  // namespace fr
