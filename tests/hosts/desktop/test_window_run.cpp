// The window's command-line loop offscreen: screenshots of the frames asked for, frame statistics, and
// the same level results a headless run prints.
#include <gtest/gtest.h>

#include "support/render_run.hpp"

namespace fr::test {
namespace {

TEST(WindowRun, WritesTheScreenshotsAskedForAndFrameStatistics) {
    TempDir dir;
    const auto a = dir.path / "a.png", b = dir.path / "b.png";
    std::string output;
    const int status = run_offscreen({"--seed", "3", "--data-dir", (dir.path / "data").string(), "--window",
                                      "360x640", "--screenshot", b.string(), "--screenshot-frame", "12",
                                      "--screenshot", a.string(), "--screenshot-frame", "2", "--stats"},
                                     output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("seed 3"), std::string::npos);
    // Frames count from 0, so a last screenshot at frame 12 means 13 frames were drawn. The shots
    // are given latest first, which also shows that the run does not end at the first one listed.
    EXPECT_NE(output.find("frame stats: frames 13,"), std::string::npos)
        << "stops after the last screenshot\n"
        << output;
    EXPECT_NE(output.find("cpu ms p50"), std::string::npos);
    for (const auto& file : {a, b}) {
        const Picture p = read_png(file);
        // An unreadable file comes back from read_png as an empty picture, so this has to hold
        // before the size means anything.
        ASSERT_FALSE(p.empty()) << file;
        EXPECT_EQ(p.width, 360);
        EXPECT_EQ(p.height, 640);
    }
}

TEST(WindowRun, LetterboxesAWideWindow) {
    TempDir dir;
    const auto shot = dir.path / "wide.png";
    std::string output;
    ASSERT_EQ(run_offscreen({"--seed", "3", "--data-dir", (dir.path / "data").string(), "--window", "640x360",
                             "--screenshot", shot.string(), "--screenshot-frame", "3"},
                            output),
              0)
        << output;
    // At 360 high a 720x1280 screen is 360 * 720 / 1280 = 202 wide and starts at (640 - 202) / 2 =
    // 219. The probes at 200 and 440 therefore sit just outside the picture, which ends near 421.
    const Picture p = read_png(shot);
    ASSERT_EQ(p.width, 640);
    // Dark bars left and right of the portrait screen (202 pixels wide in the middle).
    for (int x : {20, 200, 440, 620}) {
        const glm::vec3 c = p.mean(x, 180, 2);
        // The three channels run to 255 each, so a sum under 90 means nearly black.
        EXPECT_LT(c.r + c.g + c.b, 90) << "bar at x " << x;
    }
    const glm::vec3 sky = p.mean(320, 90, 2);
    EXPECT_GT(sky.b, 150) << "the game in the middle";
}

TEST(WindowRun, BadArgumentsStopBeforeAWindowOpens) {
    std::string output;
    EXPECT_EQ(run_offscreen({"--window", "9x9"}, output), 2);
    EXPECT_NE(output.find("--window"), std::string::npos);
    TempDir dir;
    // The folder is newly made, so the input file cannot exist. Reusing the output string is fine,
    // since run_offscreen overwrites it on each return path.
    EXPECT_EQ(run_offscreen({"--input", (dir.path / "missing.txt").string()}, output), 2);
}

}  // namespace
}  // namespace fr::test
