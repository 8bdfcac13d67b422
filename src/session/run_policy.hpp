// RunPolicy: what a run from the command line prints and when it stops, the same for the headless runner
// and the window loop (hosts/desktop). It prints the seed line, one result line per level as it ends and
// the summary line, keeps the recorder for --record, and holds the stop rules:
//
// - always: after --frames frames, or once the game asked to quit;
// - with --levels (headless: 1 with the autopilot): once that many levels have been played and left;
// - headless, a replay once its script is done and no level is under way (no ad showing); a bare run
//   after ten seconds; a level that has not ended after 900 s (unscaled) is stuck: the run stops with an
//   error;
// - a window nobody watches (offscreen) stops as a headless run would, or after its last screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "engine/input/script.hpp"
#include "session/level_report.hpp"
#include "session/options.hpp"

namespace fr {

class RunPolicy {
public:
    // A level that has not ended after this long (unscaled) is stuck.
    static constexpr double kStuckLevelSeconds = 900.0;

    enum class Host { Headless, Window };

    RunPolicy(const Options& options, Host host, std::ostream& out, std::ostream& err);

    // The run's seed (--seed, else a fresh one), printed as the first line.
    std::uint64_t announce_seed();
    // What drives the run, once the host has attached it: a replayed script, the autopilot, or neither.
    void set_input(const ScriptInputSource* replay, bool autopilot);
    // Records the engine's input into `recorder` for --record (a no-op without it).
    static void record(const Options& options, Engine& engine, InputRecorder& recorder);
    // A window's last screenshot frame (-1: none).
    void set_last_screenshot(int frame) { last_shot_ = frame; }
    // A window that a person watches runs until it is closed.
    void set_watched(bool watched) { watched_ = watched; }

    // Before frame `frame`: true when the run is over.
    bool done_before(int frame, const Engine& engine) const;
    // After a frame: prints the result line of a level that ended in it; true when the run is over.
    bool done_after(Engine& engine);
    // The summary line (headless always; a window with --levels or the autopilot), then the recording
    // for --record, then the last save; returns the exit status (session/exit_status.hpp): `status`,
    // kExitFailed when the run was stuck or the recording cannot be written, 128 + the signal that
    // stopped the run, and kExitNotSaved, with a last line saying so, when progress could not be saved
    // in `data_dir`.
    int finish(Engine& engine, int status, const InputRecorder& recorder, const std::filesystem::path& data_dir,
               int stop_signal = 0);

    int levels() const { return levels_; }
    bool stuck() const { return stuck_; }

private:
    const Options& options_;
    Host host_;
    std::ostream& out_;
    std::ostream& err_;
    const ScriptInputSource* replay_ = nullptr;
    bool autopilot_ = false;
    int levels_ = 0;  // 0: no limit
    int last_shot_ = -1;
    bool watched_ = false;
    bool stuck_ = false;
    LevelWatcher watcher_;
};

}  // namespace fr
