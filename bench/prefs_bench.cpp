// Cost of a preference change (whole-file atomic save with syncs, and in memory), of a log line into a
// full capture, and of random draws.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"
#include "engine/base/random.hpp"

namespace {

namespace fs = std::filesystem;

// A store the size the game keeps: five keys.
void fill(fr::PrefsStore& store) {
    store.set_int("Last_Level", 12);
    store.set_string("score", "123456.5");
    store.set_int("IsSoundOn", 1);
    store.set_int("IsMusicOn", 1);
    store.set_int("IsVibrationOn", 0);
}

void BM_PrefsSetIntFile(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("frostrun-prefs-bench-" + std::to_string(::getpid()));
    fr::Log log;
    {
        fr::PrefsStore store(std::make_unique<fr::FilePrefsBackend>(dir, log));
        fill(store);
        int n = 0;
        for (auto _ : state) store.set_int("Last_Level", ++n);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsSetIntFile)->Unit(benchmark::kMicrosecond);

void BM_PrefsSetIntMemory(benchmark::State& state) {
    fr::PrefsStore store(std::make_unique<fr::MemoryPrefsBackend>());
    fill(store);
    int n = 0;
    for (auto _ : state) store.set_int("Last_Level", ++n);
}
BENCHMARK(BM_PrefsSetIntMemory);

void BM_LogLineIntoFullCapture(benchmark::State& state) {
    fr::Log log;
    log.set_echo(false);
    for (std::size_t i = 0; i < fr::Log::kDefaultCapacity; ++i) log.info("warm up line");
    for (auto _ : state) log.info("Coin collected");
}
BENCHMARK(BM_LogLineIntoFullCapture);

void BM_RandomRange(benchmark::State& state) {
    fr::Random rng(42);
    for (auto _ : state) benchmark::DoNotOptimize(rng.range(0, 7));
}
BENCHMARK(BM_RandomRange);

}  // namespace
