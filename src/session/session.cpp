#include "session/session.hpp"

#include <cstdlib>

#include "content/scene_loader.hpp"
#include "game/types.hpp"
#include "engine/media/camera_brain.hpp"
#include "engine/media/types.hpp"
#include "engine/path/types.hpp"
#include "engine/physics/types.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "engine/sdk/ad_settings.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/types.hpp"

namespace fr {

std::filesystem::path asset_dir() {
    if (const char* env = std::getenv("FROSTRUN_ASSETS"); env && *env) return env;
    return FROSTRUN_DEFAULT_ASSET_DIR;
}

void register_all_types(TypeRegistry& types) {
    register_platform_physics_types(types);
    register_platform_path_types(types);
    register_media_types(types);
    register_ui_types(types);
    register_game_types(types);
}

GameSetup::GameSetup(const Options& options, std::uint64_t seed, bool follow_camera) {
    EngineConfig config;
    config.seed = seed;
    const auto data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    config.make_prefs = [data_dir](Log& log) { return std::make_unique<FilePrefsBackend>(data_dir, log); };
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->set_screen_size({options.screen_width, options.screen_height});
    register_all_types(engine_->types());
    // Services the scene relies on, created up front so none is first made inside a frame.
    engine_->service<Tweens>();
    engine_->service<EventSystem>();
    if (follow_camera) engine_->service<CameraBrain>();
    auto& ads = engine_->service<AdSdk>();
    ads.configure(load_ad_settings(options.ad_config.empty() ? asset_dir() / "ads.json" : options.ad_config,
                                   engine_->log()));
    engine_->service<AnalyticsSdk>().set_data_dir(data_dir);
}

void GameSetup::real_frame(float dt) {
    // A full-screen ad covers the game as it covers an app on a phone: the game waits, the ad goes on.
    auto& ads = engine_->service<AdSdk>();
    ads.real_frame(dt);
    if (!ads.full_screen_ad_showing()) engine_->frame(dt);
}

bool GameSetup::load_first_scene() {
    const std::filesystem::path data = asset_dir();
    const std::string scene_file = "scene/main.json";
    if (!std::filesystem::exists(data / scene_file)) {
        engine_->log().warning("No scene data at " + (data / scene_file).string() +
                               "; running an empty scene");
        engine_->add_scene([](Engine&) {});
    } else {
        auto added = add_scene_file(*engine_, data, scene_file);
        if (!added.ok()) {
            engine_->log().error("The scene cannot be loaded:\n" + added.message());
            return false;
        }
    }
    engine_->load_scene_now(0);
    return true;
}

}  // namespace fr
