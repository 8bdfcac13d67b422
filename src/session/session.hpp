// Builds an Engine for a run: seed, save folder, component types, the scene from data/.
#pragma once

#include <cstdint>
#include <memory>

#include "session/options.hpp"
#include "engine/core/engine.hpp"

namespace fr {

class GameSetup {
public:
    // Without `follow_camera` the main camera is never moved to the live virtual camera: a headless run
    // has nobody looking through it, and finding the live camera is a search of every component.
    GameSetup(const Options& options, std::uint64_t seed, bool follow_camera = true);
    Engine& engine() { return *engine_; }
    // Loads scene 0; false (with the reason logged) when the scene data cannot be read.
    bool load_first_scene();
    // One real frame of dt seconds: the ad SDK's clock always runs; the game's frame unless an ad covers it.
    void real_frame(float dt);

private:
    std::unique_ptr<Engine> engine_;
};

void register_all_types(TypeRegistry& types);

// The folder with the game's own data (scene files, fonts): $FROSTRUN_ASSETS, else the build's source tree.
std::filesystem::path asset_dir();

}  // namespace fr
