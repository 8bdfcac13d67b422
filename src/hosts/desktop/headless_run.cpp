#include "hosts/desktop/headless_run.hpp"

#include <ostream>

#include "hosts/desktop/run_input.hpp"
#include "engine/input/script.hpp"
#include "session/run_policy.hpp"
#include "session/session.hpp"

namespace fr {

int run_headless(const Options& options, std::ostream& out, std::ostream& err, HeadlessStats* stats) {
    std::optional<InputScript> script;
    if (!options.input_script.empty()) {
        std::string error;
        script = load_input_script(options.input_script, error);
        if (!script) {
            err << "frostrun: " << error << "\n";
            return 2;
        }
    }

    RunPolicy policy(options, RunPolicy::Host::Headless, out, err);
    const std::uint64_t seed = policy.announce_seed();
    SessionHooks hooks;
    hooks.follow_camera = false;
    Session session(options, seed, std::move(hooks));
    Engine& engine = session.engine();
    const float dt = 1.0f / static_cast<float>(options.fps);

    RunInput input;
    input.attach(engine, options, std::move(script), dt);
    policy.set_input(input.replay ? &*input.replay : nullptr, input.autopilot.has_value());
    InputRecorder recorder;
    RunPolicy::record(options, engine, recorder);
    if (!session.load_first_scene()) return 1;

    for (int frame = 0;; ++frame) {
        if (policy.done_before(frame, engine)) break;
        session.frame(dt);
        if (stats) {
            ++stats->frames;
            stats->simulated_seconds += dt;
        }
        if (policy.done_after(engine)) break;
    }
    return policy.finish(engine, 0, recorder);
}

}  // namespace fr
