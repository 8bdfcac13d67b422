/*
 * Runs a game session without presenting it, stepping frames by a fixed time until the run policy
 * or a stop signal ends it. Bad scripts, a busy data folder and a failed first scene each return
 * their own exit status before the loop; later endings go through the policy's finish.
 */
#include "hosts/desktop/headless_run.hpp"

#include <ostream>

#include "hosts/desktop/run_input.hpp"
#include "hosts/desktop/stop_signals.hpp"
#include "engine/input/script.hpp"
#include "session/exit_status.hpp"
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
            return kExitBadOptions;
        }
    }

    RunPolicy policy(options, RunPolicy::Host::Headless, out, err);
    const std::uint64_t seed = policy.announce_seed();
    SessionHooks hooks;
    hooks.presenting = false;
    Session session(options, seed, std::move(hooks));
    Engine& engine = session.engine();
    if (session.data_folder_in_use()) {
        err << "frostrun: the data folder " << session.data_dir() << " is in use by another frostrun game; stopping\n";
        return kExitFolderInUse;
    }
    const StopSignals stop_signals;
    // Simulated time follows the frame count, not the clock: at 50 fps each step is 0.02 s, so 100
    // frames make 2 s.
    const float dt = 1.0f / static_cast<float>(options.fps);

    RunInput input;
    input.attach(engine, options, std::move(script), dt);
    // The policy is given a pointer into input, so input must stay in place until finish returns.
    policy.set_input(input.replay ? &*input.replay : nullptr, input.autopilot.has_value());
    InputRecorder recorder;
    RunPolicy::record(options, engine, recorder);
    if (!session.load_first_scene()) return kExitFailed;

    for (int frame = 0;; ++frame) {
        if (policy.done_before(frame, engine) || StopSignals::received()) break;
        session.frame(dt);
        // Counted before done_after can break, so the last frame is included.
        if (stats) {
            ++stats->frames;
            stats->simulated_seconds += dt;
        }
        if (policy.done_after(engine)) break;
    }
    return policy.finish(engine, kExitOk, recorder, session.data_dir(), StopSignals::received());
}

}  // namespace fr
