/*
 * Decides when a command-line run ends, what it prints and which status it returns. The host
 * announces the seed and sets the input, then asks done_before ahead of a frame and done_after
 * behind it, and calls finish at the end. done_after feeds the level watcher, whose counts drive
 * the level limit, the stuck check and the summary, so it has to follow every frame.
 */
#include "session/run_policy.hpp"

#include <ostream>

#include "engine/sdk/ad_sdk.hpp"
#include "session/exit_status.hpp"

namespace fr {

// The options and both streams are held by reference and must outlive this object.
RunPolicy::RunPolicy(const Options& options, Host host, std::ostream& out, std::ostream& err)
    : options_(options), host_(host), out_(out), err_(err) {
    levels_ = options.levels ? *options.levels : 0;
}

std::uint64_t RunPolicy::announce_seed() {
    // Without --seed each call draws a new number, so seed the engine with the value returned
    // here.
    const std::uint64_t seed = options_.seed ? *options_.seed : Random::fresh_seed();
    out_ << "seed " << seed << "\n";
    out_.flush();
    return seed;
}

void RunPolicy::set_input(const ScriptInputSource* replay, bool autopilot) {
    replay_ = replay;
    autopilot_ = autopilot;
    // Headless, the autopilot plays one level unless --levels says otherwise.
    if (host_ == Host::Headless && !options_.levels && autopilot) levels_ = 1;
}

void RunPolicy::record(const Options& options, Engine& engine, InputRecorder& recorder) {
    if (options.record_script.empty()) return;
    // The observer holds the recorder by reference, so the recorder must live as long as the
    // engine can report input.
    engine.set_input_observer([&recorder](const InputEvent& e) { recorder.add(e); });
}

bool RunPolicy::done_before(int frame, const Engine& engine) const {
    // With frames counted from 0, --frames 3 runs frames 0, 1 and 2, and --frames 0 runs none.
    if (options_.frames && frame >= *options_.frames) return true;
    if (host_ == Host::Headless) {
        const bool bare = !replay_ && !autopilot_ && levels_ == 0;
        if (!options_.frames && bare && frame >= 10 * options_.fps) return true;
        return engine.quit_requested();
    }
    if (engine.quit_requested()) return true;
    if (!options_.frames && !watched_ && levels_ == 0) {
        // Nobody watches: stop as a headless run would, or after the last screenshot.
        return last_shot_ >= 0 ? frame > last_shot_
               : replay_       ? replay_->finished(engine.frame_count()) && frame >= 1
                               : !autopilot_ && frame >= 10 * options_.fps;
    }
    return false;
}

bool RunPolicy::done_after(Engine& engine) {
    // Observed before the stop rules, so the level that ends the run still gets its result line.
    if (auto result = watcher_.observe(engine)) {
        out_ << format_result(*result) << "\n";
        out_.flush();
    }
    if (levels_ > 0 && watcher_.ended_and_left() >= levels_) return true;
    if (host_ == Host::Window) return false;
    const bool ad_showing = engine.service<AdSdk>().full_screen_ad_showing();
    if ((replay_ || (!autopilot_ && levels_ > 0)) && !ad_showing && !watcher_.in_progress() &&
        (!replay_ || replay_->finished(engine.frame_count())))
        return true;
    // The age starts again with each pass, so the limit holds for one pass, not the whole run. A
    // replay without --levels is not timed.
    if ((autopilot_ || levels_ > 0) && watcher_.pass_age(engine) > kStuckLevelSeconds) {
        err_ << "frostrun: level " << watcher_.passes() << " of this run did not end within "
             << kStuckLevelSeconds << " s; stopping\n";
        stuck_ = true;
        return true;
    }
    return false;
}

int RunPolicy::finish(Engine& engine, int status, const InputRecorder& recorder,
                      const std::filesystem::path& data_dir, int stop_signal) {
    if (host_ == Host::Headless || levels_ > 0 || autopilot_) {
        out_ << format_summary(watcher_.results(), watcher_.won(), watcher_.lost(), watcher_.total(engine))
             << "\n";
        out_.flush();
    }
    if (stuck_) status = kExitFailed;
    if (!options_.record_script.empty()) {
        std::string error;
        if (!recorder.save(options_.record_script, error)) {
            err_ << "frostrun: " << error << "\n";
            status = kExitFailed;
        }
    }
    // A signal shows only when nothing else failed: signal 15 turns kExitOk into 143, while a
    // stuck run keeps kExitFailed.
    if (stop_signal && status == kExitOk) status = 128 + stop_signal;
    // Tried last whatever failed above, and its own failure replaces any earlier status.
    if (!engine.prefs().save_now()) {
        err_ << "frostrun: progress was not saved: the data folder " << data_dir
             << " could not be written (see the log)\n";
        return kExitNotSaved;
    }
    return status;
}

}  // namespace fr
