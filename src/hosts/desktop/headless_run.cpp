#include "hosts/desktop/headless_run.hpp"

#include <ostream>

#include "autopilot/autopilot.hpp"
#include "session/session.hpp"
#include "session/level_report.hpp"
#include "hosts/desktop/run_input.hpp"
#include "engine/input/script.hpp"
#include "engine/sdk/ad_sdk.hpp"

namespace fr {

namespace {

// A level that has not ended after this long (unscaled) is stuck: the run stops with an error.
constexpr double kStuckLevelSeconds = 900.0;

}  // namespace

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

    const std::uint64_t seed = options.seed ? *options.seed : Random::fresh_seed();
    out << "seed " << seed << "\n";
    out.flush();

    GameSetup setup(options, seed, /*follow_camera=*/false);
    Engine& engine = setup.engine();
    const float dt = 1.0f / static_cast<float>(options.fps);

    RunInput input;
    input.attach(engine, options, std::move(script), dt);
    const std::optional<ScriptInputSource>& replay = input.replay;
    const std::optional<Autopilot>& autopilot = input.autopilot;
    InputRecorder recorder;
    if (!options.record_script.empty()) {
        engine.set_input_observer([&](const InputEvent& e) { recorder.add(e); });
    }
    if (!setup.load_first_scene()) return 1;

    // When to stop: after --frames; once the levels asked for have been played and left; a replay once
    // its script is done and no level is under way; a bare run after ten seconds.
    const int levels = options.levels ? *options.levels : autopilot ? 1 : 0;  // 0: no limit
    const int default_frames = 10 * options.fps;
    LevelWatcher watcher;
    int status = 0;
    for (int frame = 0;; ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (!options.frames && !replay && !autopilot && levels == 0 && frame >= default_frames) break;
        if (engine.quit_requested()) break;
        setup.real_frame(dt);
        if (stats) {
            ++stats->frames;
            stats->simulated_seconds += dt;
        }
        if (auto result = watcher.observe(engine)) {
            out << format_result(*result) << "\n";
            out.flush();
        }
        if (levels > 0 && watcher.ended_and_left() >= levels) break;
        const bool ad_showing = engine.service<AdSdk>().full_screen_ad_showing();
        if ((replay || (!autopilot && levels > 0)) && !ad_showing && !watcher.in_progress() &&
            (!replay || replay->finished(engine.frame_count())))
            break;
        if ((autopilot || levels > 0) && watcher.pass_age(engine) > kStuckLevelSeconds) {
            err << "frostrun: level " << watcher.passes() << " of this run did not end within "
                << kStuckLevelSeconds << " s; stopping\n";
            status = 1;
            break;
        }
    }
    out << format_summary(watcher.results(), watcher.won(), watcher.lost(), watcher.total(engine)) << "\n";
    out.flush();

    if (!options.record_script.empty()) {
        std::string error;
        if (!recorder.save(options.record_script, error)) {
            err << "frostrun: " << error << "\n";
            return 1;
        }
    }
    return status;
}

}  // namespace fr
