// Headless play of the real game: result lines, a drag off the track, record and replay, saves across
// runs, a corrupt save, and the ads that leaving a level asks for.
#include <cmath>
#include <string>
#include <vector>

#include "test_headless_support.hpp"

namespace fr::e2e {
namespace {

// Tap to start, then, once running, one quick drag far to the right: off the edge of the deck.
std::string drag_off_script(int from = 0) {
    auto f = [&](int frame) { return std::to_string(from + frame) + " "; };
    std::string s = f(15) + "click TapToStart\n" + f(70) + "down 360 900\n";
    for (int i = 1; i <= 6; ++i) s += f(70 + i) + "move " + std::to_string(360 + 60 * i) + " 900\n";
    return s + f(77) + "up 720 900\n";
}

// The frame of the first log line holding `text` (a line is "FRAME TIME LEVEL TEXT"); -1 if none.
int frame_of(const std::string& log, const std::string& text) {
    const auto at = log.find(text);
    if (at == std::string::npos) return -1;
    const auto line = log.rfind('\n', at);
    return std::stoi(log.substr(line == std::string::npos ? 0 : line + 1));
}

TEST(HeadlessPlay, AutopilotPrintsAResultPerLevelAndASummary) {
    DataDir data;
    const GameRun run = run_game(data, {"--autopilot", "--fps", "30", "--levels", "2", "--seed", "11"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 2u) << run.out;
    EXPECT_EQ(run.out.rfind("seed 11\n", 0), 0u);
    EXPECT_EQ(run.results[0].level, 1);
    EXPECT_EQ(run.results[0].pieces, 3);  // level 1: start, one middle piece, end
    for (const Result& r : run.results) {
        EXPECT_TRUE(r.won);
        EXPECT_GT(r.coins, 0);
        EXPECT_GT(r.seconds, 5.0);
    }
    EXPECT_EQ(run.summary.at("levels"), "2");
    EXPECT_EQ(run.summary.at("won"), "2");
    EXPECT_EQ(run.summary.at("lost"), "0");
    // The summary's total includes what was paid after the last panel (the wheel).
    EXPECT_GE(std::stod(run.summary.at("total")), std::stod(run.results[1].total));
}

TEST(HeadlessPlay, DraggingOffTheTrackLosesWithThePanelAfterTheFall) {
    DataDir data;
    data.write("drag.txt", drag_off_script());
    const GameRun run = run_game(
        data, {"--input", data.file("drag.txt").string(), "--fps", "30", "--levels", "1", "--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 1u) << run.out;
    EXPECT_FALSE(run.results[0].won);
    const int down = frame_of(run.log, "Level 1: down ");
    ASSERT_GT(down, 0) << run.log;
    EXPECT_EQ(run.summary.at("lost"), "1");

    // The lost panel opens 0.08 + 2.5 s of play after the fall (3 + 75 frames), the fall's slow motion
    // costing none: a Retry recorded for that frame lands, one a frame earlier finds no panel yet.
    for (const int early : {0, 1}) {
        SCOPED_TRACE(early ? "a frame early" : "on the panel's frame");
        const int click = down + 78 - early;
        data.write("retry.txt", drag_off_script() + std::to_string(click) + " click Retry\n" +
                                    std::to_string(click + 100) + " click TapToStart\n");
        DataDir fresh;
        const GameRun retried = run_game(fresh, {"--input", data.file("retry.txt").string(), "--fps", "30",
                                                 "--levels", "2", "--seed", "3"});
        ASSERT_EQ(retried.status, 0) << retried.log;
        EXPECT_EQ(retried.results.size(), early ? 1u : 2u) << retried.out;
    }
}

TEST(HeadlessPlay, ARecordedRunReplaysToTheSameOutputAndLog) {
    DataDir first, second;
    const std::string script = first.file("run.txt").string();
    const GameRun recorded =
        run_game(first, {"--autopilot", "--fps", "30", "--levels", "2", "--seed", "5", "--record", script});
    ASSERT_EQ(recorded.status, 0) << recorded.log;
    ASSERT_EQ(recorded.results.size(), 2u);
    const GameRun replayed =
        run_game(second, {"--input", script, "--fps", "30", "--levels", "2", "--seed", "5"});
    ASSERT_EQ(replayed.status, 0) << replayed.log;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(without(replayed.log, second.path().string()), without(recorded.log, first.path().string()));
}

TEST(HeadlessPlay, ASecondRunGoesOnFromTheLevelAndTotalTheFirstLeft) {
    DataDir data;
    const GameRun one = run_game(data, {"--autopilot", "--fps", "30", "--levels", "2", "--seed", "8"});
    ASSERT_EQ(one.status, 0) << one.log;
    ASSERT_EQ(one.results.size(), 2u);
    const Result& last = one.results.back();
    const std::string total = one.summary.at("total");
    EXPECT_NE(data.read("prefs.json").find("\"score\": \"" + total + "\""), std::string::npos)
        << data.read("prefs.json");

    const GameRun two = run_game(data, {"--autopilot", "--fps", "30", "--levels", "1", "--seed", "9"});
    ASSERT_EQ(two.status, 0) << two.log;
    ASSERT_EQ(two.results.size(), 1u);
    EXPECT_EQ(two.results[0].level, last.level + (last.won ? 1 : 0));
    EXPECT_GT(std::stod(two.results[0].total), std::stod(total));  // coins add to what was there
}

TEST(HeadlessPlay, ACorruptSaveIsReportedKeptAsideAndPlayStartsFresh) {
    DataDir data;
    const std::string garbage = "{\"Last_Level\": 12, \"score\": ";  // cut off mid-write
    data.write("prefs.json", garbage);
    const GameRun run = run_game(data, {"--autopilot", "--fps", "30", "--levels", "1", "--seed", "2"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].level, 1);
    EXPECT_EQ(run.count("kept it as"), 1) << run.log;
    EXPECT_EQ(data.read("prefs.json.corrupt-1"), garbage);
}

TEST(HeadlessPlay, LeavingEveryThirdLevelAsksForAnInterstitial) {
    DataDir data;
    const GameRun run = run_game(data, {"--autopilot", "--fps", "30", "--levels", "3", "--seed", "4"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 3u);
    for (const Result& r : run.results) ASSERT_TRUE(r.won) << run.out;
    // Levels 1 and 2 are left without one, level 3 with one.
    EXPECT_EQ(run.count("Add Interstial ADs Here"), 1) << run.log;
    const auto line = run.log.find("Add Interstial ADs Here");
    const auto level3 = run.log.find("Now Level : 4");
    EXPECT_LT(line, level3);
    EXPECT_EQ(run.count("Inter.Showing...") + run.count("Inter.not ready..."), 1);
}

TEST(HeadlessPlay, HomeAsksForAnInterstitialEveryTime) {
    // Lose level 1 twice by dragging off, and go home from the lost panel each time.
    DataDir data;
    data.write("home.txt",
               drag_off_script(0) + "230 click Home\n" + drag_off_script(240) + "470 click Home\n");
    const GameRun run =
        run_game(data, {"--input", data.file("home.txt").string(), "--fps", "30", "--seed", "6"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 2u) << run.out;
    EXPECT_EQ(run.count("Add Interstial ADs Here"), 2) << run.log;
    EXPECT_EQ(run.count("Inter.Showing...") + run.count("Inter.not ready..."), 2) << run.log;
}

TEST(HeadlessPlay, TwoExitClicksInOneFrameLeaveOnce) {
    DataDir data;
    data.write("twice.txt", drag_off_script(0) + "230 click Home\n230 click Home\n");
    const GameRun run =
        run_game(data, {"--input", data.file("twice.txt").string(), "--fps", "30", "--seed", "6"});
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_EQ(run.results.size(), 1u) << run.out;
    EXPECT_EQ(run.count("Add Interstial ADs Here"), 1) << run.log;
    EXPECT_EQ(run.count("Inter.Showing...") + run.count("Inter.not ready..."), 1) << run.log;
}

TEST(HeadlessPlay, RewardCoinsWithAReadyAdPaysTenOnceTheAdCloses) {
    // Win level 1 with the autopilot, keep its input up to the luck wheel, then press "RewardCoins" once
    // the wheel has stopped; the same run without the press is the baseline.
    DataDir recorded;
    const std::string script = recorded.file("win.txt").string();
    const GameRun win = run_game(
        recorded, {"--autopilot", "--fps", "30", "--levels", "1", "--seed", "10", "--record", script});
    ASSERT_EQ(win.status, 0) << win.log;
    ASSERT_TRUE(win.results.at(0).won);
    std::string kept;
    int wheel_frame = -1;
    for (std::istringstream lines(recorded.read("win.txt")); wheel_frame < 0;) {
        std::string line;
        if (!std::getline(lines, line)) break;
        kept += line + "\n";
        if (line.find("click LuckWheel") != std::string::npos) wheel_frame = std::stoi(line);
    }
    ASSERT_GT(wheel_frame, 0);
    const std::string press = std::to_string(wheel_frame + 30) + " click RewardCoins\n";
    const std::string idle = std::to_string(wheel_frame + 60) + " move 10 10\n";  // keeps the run going

    DataDir with_ad, without_ad;
    with_ad.write("s.txt", kept + press + idle);
    without_ad.write("s.txt", kept + idle);
    const std::vector<std::string> args = {"--fps", "30", "--seed", "10", "--input"};
    auto run_with = args, run_without = args;
    run_with.push_back(with_ad.file("s.txt").string());
    run_without.push_back(without_ad.file("s.txt").string());
    const GameRun paid = run_game(with_ad, run_with);
    const GameRun base = run_game(without_ad, run_without);
    ASSERT_EQ(paid.status, 0) << paid.log;
    ASSERT_EQ(base.status, 0) << base.log;
    EXPECT_DOUBLE_EQ(std::stod(paid.summary.at("total")) - std::stod(base.summary.at("total")), 10.0);
    const auto shown = paid.log.find("rewarded Showing...");
    const auto closed = paid.log.find("Rewarded ad dismissed");
    const auto reward = paid.log.find("addCoins");
    ASSERT_NE(shown, std::string::npos) << paid.log;
    ASSERT_NE(reward, std::string::npos) << paid.log;
    EXPECT_LT(shown, reward);
    EXPECT_NE(closed, std::string::npos);
    EXPECT_EQ(base.count("addCoins"), 0);
}

}  // namespace
}  // namespace fr::e2e
