// Cost of preference changes on disk: a frame of 1,000 changes costs one batched write (the counter
// "writes/frame" shows it), a moment's write in its frame and a synced one, and a change in memory; also a
// log line into a full capture, and random draws.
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

fs::path bench_dir() {
    return fs::temp_directory_path() / ("frostrun-prefs-bench-" + std::to_string(::getpid()));
}

// One frame: 1,000 coin changes, then the frame's end. The store's clock moves a second a frame, so
// every frame's end may write: the figure is the cost of the changes plus one write.
void BM_PrefsThousandChangesInAFrame(benchmark::State& state) {
    const fs::path dir = bench_dir();
    fr::Log log;
    log.set_echo(false);
    double frames = 0;
    int writes = 0;
    {
        double now = 0;
        fr::PrefsStore store(std::make_unique<fr::FilePrefsBackend>(dir, log), [&now] { return now; });
        fill(store);
        store.save_now();
        const int before = store.writes();
        double money = 0;
        for (auto _ : state) {
            for (int i = 0; i < 1000; ++i) store.set_string("score", std::to_string(money += 1));
            now += 1;
            store.end_frame();
            ++frames;
        }
        writes = store.writes() - before;
    }
    state.counters["writes/frame"] = frames > 0 ? writes / frames : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsThousandChangesInAFrame)->Unit(benchmark::kMicrosecond);

// A frame inside the batching second: changes only, no write.
void BM_PrefsChangeWithinTheSecond(benchmark::State& state) {
    const fs::path dir = bench_dir();
    fr::Log log;
    {
        fr::PrefsStore store(std::make_unique<fr::FilePrefsBackend>(dir, log), [] { return 0.0; });
        fill(store);
        store.end_frame();
        int n = 0;
        for (auto _ : state) {
            store.set_int("Last_Level", ++n);
            store.end_frame();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsChangeWithinTheSecond);

// Times one kind of moment on a store of the game's size in a fresh folder: a change, then `save`.
template <class Save>
void time_moments(benchmark::State& state, Save save) {
    const fs::path dir = bench_dir();
    fr::Log log;
    {
        fr::PrefsStore store(std::make_unique<fr::FilePrefsBackend>(dir, log));
        fill(store);
        int n = 0;
        for (auto _ : state) {
            store.set_int("Last_Level", ++n);
            save(store);
        }
    }
    fs::remove_all(dir);
}

// A moment as its frame pays for it (a panel shown, a level left): written and renamed into place at
// the frame's end; the syncer's thread syncs it meanwhile, and the store's end waits for the last one.
void BM_PrefsMomentAtFrameEnd(benchmark::State& state) {
    time_moments(state, [](fr::PrefsStore& store) {
        store.save_at_frame_end();
        store.end_frame();
    });
}
BENCHMARK(BM_PrefsMomentAtFrameEnd)->Unit(benchmark::kMicrosecond);

// A moment that waits: the change written and synced at once (file and folder), as at quit or pause.
void BM_PrefsSavedAtAMoment(benchmark::State& state) {
    time_moments(state, [](fr::PrefsStore& store) { store.save_now(); });
}
BENCHMARK(BM_PrefsSavedAtAMoment)->Unit(benchmark::kMicrosecond);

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
