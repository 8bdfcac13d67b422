// The render path at 720 x 1280 offscreen on the machine's GL (Mesa's llvmpipe here; LP_NUM_THREADS is 2
// unless set): a level-50 track played by the autopilot. Reports frames per second with every frame
// finished on the GPU, the CPU time per frame (simulation plus draw submission) at p50 / p95, and the
// time from start to the first frame on screen.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "hosts/desktop/window_game.hpp"
#include "session/options.hpp"

namespace fr {
namespace {

using Clock = std::chrono::steady_clock;

struct Level50 {
    std::filesystem::path dir;
    Options options;
    WindowOptions window;

    Level50() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        dir = std::filesystem::temp_directory_path() /
              ("frostrun-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        Log log;
        log.set_echo(false);
        PrefsStore prefs(std::make_unique<FilePrefsBackend>(dir, log));
        prefs.set_int("Last_Level", 50);
        options.data_dir = dir;
        options.autopilot = true;
        options.seed = 11;
        window.size = glm::ivec2(720, 1280);
    }
    ~Level50() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto to_ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return to_ms(usage.ru_utime) + to_ms(usage.ru_stime);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0
                     : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_FirstFrame(benchmark::State& state) {
    Level50 level;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        WindowGame game(level.options, level.window, *level.options.seed);
        if (!game.ok()) {
            state.SkipWithError(game.error().c_str());
            return;
        }
        game.engine().log().set_echo(false);
        game.frame();
        glFinish();
        game.swap();
        samples.push_back(ms(Clock::now() - start));
    }
    // The first run is the cold one: the process loads the GL driver and compiles its shaders then.
    state.counters["first_frame_ms"] = samples.empty() ? 0.0 : samples.front();
    state.counters["warm_first_frame_ms"] = percentile(samples, 0.5);
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Level50Frame(benchmark::State& state) {
    Level50 level;
    WindowGame game(level.options, level.window, *level.options.seed);
    if (!game.ok()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    game.engine().log().set_echo(false);
    // Into the running level: the autopilot taps to start after a short look.
    for (int i = 0; i < 150; ++i) {
        game.frame();
        game.swap();
    }
    std::vector<double> cpu, game_ms, draw_ms;
    std::size_t drawn = 0, triangles = 0;
    const double work_start = process_cpu_ms();
    for (auto _ : state) {
        const auto start = Clock::now();
        game.frame();
        cpu.push_back(ms(Clock::now() - start));
        game_ms.push_back(game.last_game_ms());
        draw_ms.push_back(game.last_draw_ms());
        glFinish();
        game.swap();
        drawn += game.view().scene_stats().drawn;
        triangles += game.view().scene_stats().triangles;
    }
    state.SetItemsProcessed(state.iterations());
    // All threads' CPU time (the game's and the rasteriser's) per frame: on an idle machine the frame
    // rate is bounded by the rasteriser's share of it spread over its threads.
    state.counters["work_ms"] =
        (process_cpu_ms() - work_start) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
    state.counters["game_p95_ms"] = percentile(game_ms, 0.95);
    state.counters["draw_p95_ms"] = percentile(draw_ms, 0.95);
    state.counters["triangles"] =
        static_cast<double>(triangles) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["drawn"] =
        static_cast<double>(drawn) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Level50Frame)->Unit(benchmark::kMillisecond)->Iterations(900)->UseRealTime();

}  // namespace
}  // namespace fr
