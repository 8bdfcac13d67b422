// A soak, not a timing: the autopilot plays 1,000 levels headless on a data folder on disk, the way
// `frostrun --headless --autopilot --levels 1000` plays them, and the report gives the resident memory
// after the first level and at the end ("rss_first_MiB", "rss_end_MiB", "growth_KiB"; the aim is under
// 1 MiB of growth), and the growth after the 100th ("growth_after_100_KiB": levels grow longer with
// their number, so the early levels raise the high-water mark of the heap). FROSTRUN_SOAK_LEVELS plays another count; FROSTRUN_SOAK_TRACE=1 prints the
// resident memory every 100 levels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "session/session.hpp"
#include "session/level_report.hpp"
#include "hosts/desktop/run_input.hpp"

namespace fr {
namespace {

namespace fs = std::filesystem;

double rss_kib() {
    long pages_total = 0, pages_resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(pages_resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_SoakThousandLevels(benchmark::State& state) {
    const char* env = std::getenv("FROSTRUN_SOAK_LEVELS");
    const int levels = env && std::atoi(env) > 1 ? std::atoi(env) : 1000;
    std::string pattern = (fs::temp_directory_path() / "frostrun-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path data = pattern;
    if (const char* from = std::getenv("FROSTRUN_SOAK_FROM"); from && std::atoi(from) > 1)
        std::ofstream(data / "prefs.json") << "{\"Last_Level\": " << std::atoi(from) << "}\n";
    double first = 0, at_100 = 0, end = 0;
    int played = 0;
    for (auto _ : state) {
        Options options;
        options.data_dir = data;
        options.autopilot = true;
        options.seed = 3;
        SessionHooks hooks;
        hooks.presenting = false;
        Session session(options, *options.seed, std::move(hooks));
        Engine& engine = session.engine();
        engine.log().set_echo(false);
        const float dt = 1.0f / static_cast<float>(options.fps);
        RunInput input;
        input.attach(engine, options, std::nullopt, dt);
        if (!session.load_first_scene()) {
            state.SkipWithError("the scene cannot be loaded");
            break;
        }
        LevelWatcher watcher;
        const bool trace = std::getenv("FROSTRUN_SOAK_TRACE") != nullptr;
        int traced = 0;
        while (watcher.ended_and_left() < levels) {
            session.frame(dt);
            watcher.observe(engine);
            if (watcher.ended_and_left() == 1 && first == 0) first = rss_kib();
            if (watcher.ended_and_left() == 100 && at_100 == 0) at_100 = rss_kib();
            if (trace && watcher.ended_and_left() > traced && watcher.ended_and_left() % 100 == 0) {
                traced = watcher.ended_and_left();
                std::fprintf(stderr, "soak: %d levels, rss %.0f KiB\n", traced, rss_kib());
            }
            if (watcher.pass_age(engine) > 900) {
                state.SkipWithError("a level did not end");
                break;
            }
        }
        end = rss_kib();
        played = watcher.ended_and_left();
    }
    state.counters["levels"] = played;
    state.counters["rss_first_MiB"] = first / 1024.0;
    state.counters["rss_end_MiB"] = end / 1024.0;
    state.counters["growth_KiB"] = end - first;
    if (at_100 > 0) state.counters["growth_after_100_KiB"] = end - at_100;
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_SoakThousandLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace fr
