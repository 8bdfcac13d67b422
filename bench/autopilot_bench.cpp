// Headless autopilot play of 20 levels from level 50 on, seed 50, the way `frostrun --headless --autopilot`
// plays them: game seconds per wall-clock second ("ratio", the aim at 60 fps is 3,000 or more on one core),
// the same per second of processor time ("ratio_cpu", the aim 5,000 or more) and the process's peak
// resident memory ("peak_MiB", the aim is under 64).
//
// The data folder is a fresh folder on disk (under $FROSTRUN_BENCH_DIR, else the working directory), so
// the saves cost what they cost a player; the "memory" runs put it in /dev/shm instead, to show what the
// rest of the frame costs without the disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/desktop/headless_run.hpp"

namespace fr {
namespace {

namespace fs = std::filesystem;

// Keeps the game's log (which headless runs echo to stderr) off the benchmark's report.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 2);
            std::fclose(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

private:
    int saved_;
};

enum Place { OnDisk, InMemory };

fs::path data_parent(Place place) {
    if (place == InMemory) return "/dev/shm";
    if (const char* dir = std::getenv("FROSTRUN_BENCH_DIR"); dir && *dir) return dir;
    return fs::current_path();
}

void BM_AutopilotTwentyLevelsFromFifty(benchmark::State& state) {
    const int fps = static_cast<int>(state.range(0));
    const auto place = static_cast<Place>(state.range(1));
    std::error_code exists_error;
    if (!fs::is_directory(data_parent(place), exists_error)) {
        state.SkipWithError("no folder for the data");
        return;
    }
    double simulated = 0, wall = 0, cpu = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (data_parent(place) / "frostrun-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const fs::path data = pattern;
        std::ofstream(data / "prefs.json") << "{\"Last_Level\": 50}\n";
        Options options;
        options.headless = true;
        options.autopilot = true;
        options.levels = 20;
        options.fps = fps;
        options.seed = 50;
        options.data_dir = data;
        std::ostringstream out, err;
        state.ResumeTiming();

        HeadlessStats stats;
        const auto begin = std::chrono::steady_clock::now();
        const std::clock_t cpu_begin = std::clock();
        {
            QuietStderr quiet;
            run_headless(options, out, err, &stats);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        cpu += static_cast<double>(std::clock() - cpu_begin) / CLOCKS_PER_SEC;
        simulated += stats.simulated_seconds;

        state.PauseTiming();
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("result ", 0) != 0) continue;
            ++played;
            won += line.find("outcome=won") != std::string::npos;
        }
        std::error_code ec;
        fs::remove_all(data, ec);
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["ratio"] = wall > 0 ? simulated / wall : 0.0;
    // The same against processor time alone: without the waits for the save file to reach the disk.
    state.counters["ratio_cpu"] = cpu > 0 ? simulated / cpu : 0.0;
    state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["won"] = played ? static_cast<double>(won) / played : 0.0;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_AutopilotTwentyLevelsFromFifty)
    ->ArgNames({"fps", "memory"})
    ->Args({60, OnDisk})
    ->Args({60, InMemory})
    ->Args({30, OnDisk})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace fr
