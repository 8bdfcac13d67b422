/*
 * Builds the input source a run asks for inside the RunInput object and gives the engine a pointer
 * to it, so the object must stay in place for as long as the engine reads input.
 */
#include "hosts/desktop/run_input.hpp"

namespace fr {

void RunInput::attach(Engine& engine, const Options& options, std::optional<InputScript> script,
                      float frame_seconds) {
    // A script wins over the autopilot; with neither, the engine's source is left as it was.
    if (script) {
        replay.emplace(std::move(*script));
        engine.set_input_source(&*replay);
    } else if (options.autopilot) {
        AutopilotSettings settings;
        settings.steer = options.steering;
        settings.frame_seconds = frame_seconds;
        autopilot.emplace(engine, settings);
        engine.set_input_source(&*autopilot);
    }
}

}  // namespace fr
