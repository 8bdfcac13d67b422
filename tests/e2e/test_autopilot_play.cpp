// The autopilot against the real game, and a player who never steers against the same levels.
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "test_headless_support.hpp"

namespace fr::e2e {
namespace {

// An empty tally has a rate of 0, which avoids dividing by zero but reads the same as losing
// everything.
struct Tally {
    int won = 0, played = 0;
    double rate() const { return played ? static_cast<double>(won) / played : 0.0; }
};

// Adding 0.5 before the cast rounds to the nearest whole percent: 2 won of 3 gives 66.67, then
// 67.17, and prints "2/3 (67%)".
std::string percent(const Tally& t) {
    return std::to_string(t.won) + "/" + std::to_string(t.played) + " (" +
           std::to_string(static_cast<int>(100.0 * t.rate() + 0.5)) + "%)";
}

// Levels 1-60 in six bands of ten, each band started from a saved level, over five seeds.
TEST(AutopilotPlay, WinsNearlyEveryLevelOfEveryBand) {
    // A quick run keeps just the first and last bands with one seed and three levels each, 6
    // levels in place of 300.
    const std::vector<int> bands =
        quick() ? std::vector<int>{1, 51} : std::vector<int>{1, 11, 21, 31, 41, 51};
    const std::vector<int> seeds = quick() ? std::vector<int>{1} : std::vector<int>{1, 2, 3, 4, 5};
    const int per_band = quick() ? 3 : 10;
    struct Job {
        int band, seed;
    };
    // Filled in step with jobs, so what[i] describes runs[i]; this relies on run_all returning
    // results in job order.
    std::vector<Job> what;
    std::vector<std::function<GameRun()>> jobs;
    for (int band : bands) {
        for (int seed : seeds) {
            what.push_back({band, seed});
            // Captures by copy because the loop variables are gone by the time run_all calls the
            // job. Each job makes its own DataDir, so no run sees another's saved level.
            jobs.push_back([=] {
                DataDir data;
                data.save_level(band);
                return run_game(data, {"--autopilot", "--fps", "30", "--levels", std::to_string(per_band),
                                       "--seed", std::to_string(seed)});
            });
        }
    }
    const std::vector<GameRun> runs = run_all(jobs);

    std::map<int, Tally> by_band;
    Tally all;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const GameRun& run = runs[i];
        ASSERT_EQ(run.status, 0) << "band " << what[i].band << " seed " << what[i].seed << "\n" << run.out;
        ASSERT_EQ(static_cast<int>(run.results.size()), per_band) << run.out;
        Tally& t = by_band[what[i].band];
        t.won += run.won();
        t.played += static_cast<int>(run.results.size());
        for (const Result& r : run.results) {
            // The saved level is only a lower bound, as a run moves on after a win: ten straight
            // wins from 11 end at level 20.
            EXPECT_GE(r.level, what[i].band);
            if (!r.won) std::cout << "  lost: level " << r.level << " seed " << what[i].seed << "\n";
        }
        all.won += run.won();
        all.played += static_cast<int>(run.results.size());
    }
    for (const auto& [band, t] : by_band) {
        std::cout << "autopilot, levels from " << band << ": won " << percent(t) << "\n";
    }
    std::cout << "autopilot, all: won " << percent(all) << "\n";
    // Judged over all bands together, so one weak band can hide behind the others. In a full run
    // 285 wins of 300 just pass; in a quick run of 6 a single loss fails.
    EXPECT_GE(all.rate(), 0.95);
}

// Levels 2-20, each played once from a saved level: tapping alone mostly loses, steering wins.
TEST(AutopilotPlay, SteeringIsWhatWinsLevels) {
    std::vector<int> levels;
    if (quick()) {
        levels = {2, 5, 8, 12, 20};
    } else {
        for (int level = 2; level <= 20; ++level) levels.push_back(level);
    }
    const std::vector<int> seeds = quick() ? std::vector<int>{1} : std::vector<int>{1, 2, 3, 4, 5};
    struct Job {
        int level, seed;
        bool steer;
    };
    std::vector<Job> what;
    std::vector<std::function<GameRun()>> jobs;
    // Both ways of playing get the same levels and seeds, so the steering flag is the only
    // argument that differs between paired runs.
    for (bool steer : {false, true}) {
        for (int level : levels) {
            for (int seed : seeds) {
                what.push_back({level, seed, steer});
                jobs.push_back([=] {
                    DataDir data;
                    data.save_level(level);
                    return run_game(data, {steer ? "--autopilot" : "--no-steering", "--fps", "30", "--levels",
                                           "1", "--seed", std::to_string(seed)});
                });
            }
        }
    }
    const std::vector<GameRun> runs = run_all(jobs);

    // Bands as the pool of pieces grows.
    auto band_of = [](int level) { return level < 4 ? 2 : level < 7 ? 4 : level < 10 ? 7 : 10; };
    std::map<int, Tally> taps, steered;
    Tally taps_all, steered_all;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const GameRun& run = runs[i];
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_EQ(run.results.size(), 1u) << run.out;
        EXPECT_EQ(run.results[0].level, what[i].level);
        // Bands are keyed by their lowest level, so level 5 counts under 4 and level 12 under 10.
        Tally& band = (what[i].steer ? steered : taps)[band_of(what[i].level)];
        Tally& all = what[i].steer ? steered_all : taps_all;
        // The check above leaves exactly one result per run, so each run adds one to played.
        band.won += run.won();
        all.won += run.won();
        ++band.played;
        ++all.played;
    }
    // The keys must match what band_of returns, since names.at throws for a missing one.
    const std::map<int, std::string> names = {{2, "2-3"}, {4, "4-6"}, {7, "7-9"}, {10, "10-20"}};
    for (const auto& [band, t] : taps) {
        std::cout << "levels " << names.at(band) << ": never steering won " << percent(t)
                  << ", autopilot won " << percent(steered[band]) << "\n";
    }
    std::cout << "levels 2-20: never steering won " << percent(taps_all) << ", autopilot won "
              << percent(steered_all) << "\n";
    // With 95 runs a side, tapping alone may win at most 19 and the autopilot must win at least
    // 91. In a quick run of 5 that becomes at most 1 and all 5.
    EXPECT_LE(taps_all.rate(), 0.20);
    EXPECT_GE(steered_all.rate(), 0.95);
}

}  // namespace
}  // namespace fr::e2e
