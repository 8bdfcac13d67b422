/*
 * Runs the game frame by frame in a window and turns the outcome into an exit status. RunPolicy
 * decides before and after each frame whether the run is over, while WindowGame draws and swaps.
 * Within a frame the order is fixed: draw, take the screenshots due, swap, then wait for the
 * frame's due time if the window is not offscreen. Wall-clock readings go only to the pacing and
 * the statistics; the game gets none of them.
 */
#include "hosts/desktop/window_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include "hosts/desktop/window_game.hpp"
#include "session/exit_status.hpp"
#include "session/run_policy.hpp"

namespace fr {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Nearest-rank percentile on a private copy, so the caller's samples keep their order. With five
// samples, p 0.5 gives 0.5 * 4 + 0.5 = 2.5, index 2, the middle one; p 0.95 gives 4.3, index 4,
// the largest. The empty check comes first because size() - 1 would wrap around.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The wall-clock cost of each frame, for --stats; the game never sees it.
struct FrameTimes {
    // cpu_ms covers the call to game.frame() alone; frame_ms also covers screenshots, swap and
    // pacing. A run ended by done_after leaves its last frame out of frame_ms, so the two can
    // differ in length by one.
    std::vector<double> cpu_ms, frame_ms;
    double first_frame_ms = 0;

    std::string line() const {
        std::ostringstream s;
        s << std::fixed << std::setprecision(2) << "frame stats: frames " << cpu_ms.size() << ", cpu ms p50 "
          << percentile(cpu_ms, 0.5) << " p95 " << percentile(cpu_ms, 0.95) << " p99 "
          << percentile(cpu_ms, 0.99) << ", frame ms p50 " << percentile(frame_ms, 0.5) << " p95 "
          << percentile(frame_ms, 0.95) << " p99 " << percentile(frame_ms, 0.99) << ", first frame "
          << first_frame_ms << " ms\n";
        return s.str();
    }
};

// Writes the screenshots asked for at this frame; false when one cannot be written.
bool take_screenshots(WindowGame& game, const WindowOptions& window_options, int frame, std::size_t& next_shot,
                      std::ostream& err) {
    bool ok = true;
    const auto& shots = window_options.screenshots;
    // Relies on the list being in frame order. Several requests may name the same frame, and a
    // failed write still moves on, so it cannot hold up the later ones.
    while (next_shot < shots.size() && shots[next_shot].frame == frame) {
        glm::ivec2 size;
        const auto pixels = game.window().read_pixels(size);
        const auto& file = shots[next_shot].file;
        if (write_png(file.string(), size, pixels)) {
            game.engine().log().info("Screenshot of frame " + std::to_string(frame) + ": " + file.string());
        } else {
            err << "frostrun: cannot write the screenshot " << file.string() << "\n";
            ok = false;
        }
        ++next_shot;
    }
    return ok;
}

// Paces to the game's frame rate for the person watching (vsync may already have waited).
void pace(Clock::time_point loop_start, int frame, float dt) {
    // The due time is counted from the start of the loop and not from the previous frame, so small
    // oversleeps do not add up. At dt 1/60, frame 59 is due one second after the start; a late
    // frame does not sleep at all.
    const auto due = loop_start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(static_cast<double>(frame + 1) * dt));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
}

}  // namespace

bool window_available() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "offscreen")
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (display && *display) || (wayland && *wayland);
}

int run_window(const Options& options, const WindowOptions& window_options, std::ostream& out,
               std::ostream& err) {
    const auto started = Clock::now();
    RunPolicy policy(options, RunPolicy::Host::Window, out, err);
    WindowGame game(options, window_options, policy.announce_seed());
    if (!game.ok()) {
        err << "frostrun: " << game.error() << "\n";
        if (game.folder_in_use()) return kExitFolderInUse;
        return options.input_script.empty() ? kExitFailed : kExitBadOptions;
    }
    Engine& engine = game.engine();
    const bool offscreen = game.window().offscreen();
    policy.set_input(game.replay(), game.autopilot() != nullptr);
    policy.set_watched(!offscreen);
    // The list is in frame order, so its last entry has the highest frame; -1 stands for no
    // screenshots.
    policy.set_last_screenshot(window_options.screenshots.empty() ? -1 : window_options.screenshots.back().frame);

    std::size_t next_shot = 0;
    FrameTimes times;
    int status = kExitOk;
    const float dt = game.frame_seconds();
    const auto loop_start = Clock::now();
    auto frame_start = loop_start;
    for (int frame = 0;; ++frame) {
        if (policy.done_before(frame, engine)) break;
        const auto cpu_start = Clock::now();
        // A false return ends the run before this frame is timed, captured or swapped.
        if (!game.frame()) break;
        times.cpu_ms.push_back(ms_since(cpu_start));
        // A failed screenshot marks the run as failed but does not stop it; the status goes
        // through policy.finish below.
        if (!take_screenshots(game, window_options, frame, next_shot, err)) status = kExitFailed;
        game.swap();
        // Measured from the top of run_window, so it includes building the game as well as the
        // first swap.
        if (frame == 0) times.first_frame_ms = ms_since(started);
        if (policy.done_after(engine)) break;
        if (!offscreen) pace(loop_start, frame, dt);
        times.frame_ms.push_back(ms_since(frame_start));
        frame_start = Clock::now();
    }
    status = policy.finish(engine, status, game.recorder(), game.data_dir());
    if (window_options.stats) out << times.line();
    return status;
}

}  // namespace fr
