/*
 * Gets a game ready for a run: the constructor builds an engine from the options, registers the
 * component types and creates services, and load_first_scene then adds and loads scene 0. The
 * types are registered in the constructor, so they are known before a scene file is read.
 */
#include "app/game_setup.hpp"

#include <cstdlib>

#include "content/scene_loader.hpp"
#include "platform/media/camera_brain.hpp"
#include "platform/media/types.hpp"
#include "platform/path/types.hpp"
#include "platform/physics/types.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/types.hpp"

namespace fr {

std::filesystem::path asset_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FROSTRUN_ASSETS"); env && *env) return env;
    return FROSTRUN_DEFAULT_ASSET_DIR;
}

void register_all_types(TypeRegistry& types) {
    register_platform_physics_types(types);
    register_platform_path_types(types);
    register_media_types(types);
    register_ui_types(types);
}

GameSetup::GameSetup(const Options& options, std::uint64_t seed) {
    EngineConfig config;
    config.seed = seed;
    const auto data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    // The directory is captured by value, so the callback does not depend on the constructor's
    // locals.
    config.make_prefs = [data_dir](Log& log) { return std::make_unique<FilePrefsBackend>(data_dir, log); };
    engine_ = std::make_unique<Engine>(std::move(config));
    engine_->set_screen_size({options.screen_width, options.screen_height});
    register_all_types(engine_->types());
    // Services the scene relies on, created up front so none is first made inside a frame.
    engine_->service<Tweens>();
    engine_->service<EventSystem>();
    engine_->service<CameraBrain>();
}

// A missing scene file is no failure: an empty scene takes its place and the result is true. False
// means the file is there but could not be added.
bool GameSetup::load_first_scene() {
    const std::filesystem::path data = asset_dir();
    const std::string scene_file = "scene/main.json";
    if (!std::filesystem::exists(data / scene_file)) {
        engine_->log().warning("No scene data at " + (data / scene_file).string() + "; running an empty scene");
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
