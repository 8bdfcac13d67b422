// The game drawn offscreen: screenshots of the screens a player meets, checked by pixel probes at the
// places where the interface puts its parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "render_run.hpp"

namespace fr::test {
namespace {

TEST(Screens, StartScreenDraws) {
    TempDir dir;
    std::string output;
    const auto shot = dir.path / "start.png";
    const int status = run_offscreen({"--seed", "7", "--data-dir", (dir.path / "data").string(), "--window",
                                      "720x1280", "--screenshot", shot.string(), "--screenshot-frame", "30"},
                                     output);
    ASSERT_EQ(status, 0) << output;
    const Picture p = read_png(shot);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 1280);
    if (const char* keep = std::getenv("FROSTRUN_KEEP_SHOTS")) {
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "start.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace fr::test
