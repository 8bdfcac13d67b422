#include "hosts/desktop/window_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include "session/level_report.hpp"
#include "hosts/desktop/window_game.hpp"
#include "engine/sdk/ad_sdk.hpp"

namespace fr {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

bool window_available() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "offscreen")
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

int run_window(const Options& options, const WindowOptions& window_options, std::ostream& out,
               std::ostream& err) {
    const auto started = Clock::now();
    const std::uint64_t seed = options.seed ? *options.seed : Random::fresh_seed();
    out << "seed " << seed << "\n";
    out.flush();

    WindowGame game(options, window_options, seed);
    if (!game.ok()) {
        err << "frostrun: " << game.error() << "\n";
        return options.input_script.empty() ? 1 : 2;
    }
    Engine& engine = game.engine();
    Log& log = engine.log();
    const bool offscreen = game.window().offscreen();
    ScriptInputSource* replay = game.replay();
    const bool autopilot = game.autopilot() != nullptr;
    const int levels = options.levels ? *options.levels : 0;  // 0: no limit
    const int last_shot = window_options.screenshots.empty() ? -1 : window_options.screenshots.back().frame;
    std::size_t next_shot = 0;
    LevelWatcher watcher;
    std::vector<double> cpu_ms, frame_ms;
    double first_frame_ms = 0;
    int status = 0;
    const float dt = game.frame_seconds();
    const auto loop_start = Clock::now();
    auto frame_start = loop_start;

    for (int frame = 0;; ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (engine.quit_requested()) break;
        if (!options.frames && offscreen && levels == 0) {
            // Nobody watches: stop as a headless run would, or after the last screenshot.
            const bool done = last_shot >= 0 ? frame > last_shot
                              : replay       ? replay->finished(engine.frame_count()) && frame >= 1
                                             : !autopilot && frame >= 10 * options.fps;
            if (done) break;
        }
        const auto cpu_start = Clock::now();
        if (!game.frame()) break;
        cpu_ms.push_back(ms_since(cpu_start));

        while (next_shot < window_options.screenshots.size() &&
               window_options.screenshots[next_shot].frame == frame) {
            glm::ivec2 size;
            const auto pixels = game.window().read_pixels(size);
            const auto& file = window_options.screenshots[next_shot].file;
            if (write_png(file.string(), size, pixels)) {
                log.info("Screenshot of frame " + std::to_string(frame) + ": " + file.string());
            } else {
                err << "frostrun: cannot write the screenshot " << file.string() << "\n";
                status = 1;
            }
            ++next_shot;
        }
        game.swap();
        if (frame == 0) first_frame_ms = ms_since(started);

        if (auto result = watcher.observe(engine)) {
            out << format_result(*result) << "\n";
            out.flush();
        }
        if (levels > 0 && watcher.ended_and_left() >= levels) break;

        if (!offscreen) {
            // Pace to the game's frame rate for the person watching (vsync may already have waited).
            const auto due =
                loop_start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(static_cast<double>(frame + 1) * dt));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        frame_ms.push_back(ms_since(frame_start));
        frame_start = Clock::now();
    }
    if (levels > 0 || autopilot) {
        out << format_summary(watcher.results(), watcher.won(), watcher.lost(), watcher.total(engine))
            << "\n";
    }

    if (!options.record_script.empty()) {
        std::string why;
        if (!game.recorder().save(options.record_script, why)) {
            err << "frostrun: " << why << "\n";
            status = 1;
        }
    }
    if (window_options.stats) {
        std::ostringstream s;
        s << std::fixed << std::setprecision(2) << "frame stats: frames " << cpu_ms.size() << ", cpu ms p50 "
          << percentile(cpu_ms, 0.5) << " p95 " << percentile(cpu_ms, 0.95) << " p99 "
          << percentile(cpu_ms, 0.99) << ", frame ms p50 " << percentile(frame_ms, 0.5) << " p95 "
          << percentile(frame_ms, 0.95) << " p99 " << percentile(frame_ms, 0.99) << ", first frame "
          << first_frame_ms << " ms\n";
        out << s.str();
    }
    return status;
}

}  // namespace fr
