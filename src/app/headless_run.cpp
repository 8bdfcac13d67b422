/*
 * Plays the game in a plain loop with a fixed time step, taking input from a script if one is
 * given and recording input if asked. Status 2 means the script could not be loaded, 1 that the
 * scene or the saving of the recording failed.
 */
#include "app/headless_run.hpp"

#include <ostream>

#include "app/game_setup.hpp"
#include "platform/input/script.hpp"

namespace fr {

int run_headless(const Options& options, std::ostream& out, std::ostream& err) {
    std::optional<InputScript> script;
    if (!options.input_script.empty()) {
        std::string error;
        script = load_input_script(options.input_script, error);
        if (!script) {
            err << "frostrun: " << error << "\n";
            return 2;
        }
    }

    const std::uint64_t seed = options.seed ? *options.seed : Random::fresh_seed();
    out << "seed " << seed << "\n";
    // Flushed before the engine starts, so the seed is known even if the run dies early.
    out.flush();

    GameSetup setup(options, seed);
    Engine& engine = setup.engine();
    std::optional<ScriptInputSource> replay;
    if (script) {
        replay.emplace(std::move(*script));
        // The engine gets the address of the value inside the optional, so replay must not be
        // reset or replaced while frames run.
        engine.set_input_source(&*replay);
    }
    InputRecorder recorder;
    if (!options.record_script.empty()) {
        engine.set_input_observer([&](const InputEvent& e) { recorder.add(e); });
    }
    if (!setup.load_first_scene()) return 1;

    // Without --frames a replay runs to its last event; a bare run shows ten seconds of play.
    const float dt = 1.0f / static_cast<float>(options.fps);
    const int default_frames = 10 * options.fps;
    for (int frame = 0;; ++frame) {
        // At 60 fps a bare run plays 600 frames. A replay gets at least one frame, while --frames
        // 0 plays none.
        if (options.frames ? frame >= *options.frames
                           : (replay ? replay->finished(frame) && frame >= 1 : frame >= default_frames))
            break;
        if (engine.quit_requested()) break;
        setup.real_frame(dt);
    }

    if (!options.record_script.empty()) {
        std::string error;
        if (!recorder.save(options.record_script, error)) {
            err << "frostrun: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace fr
