// The window's own command-line options: what they take out of the argument list and what they leave.
#include <gtest/gtest.h>

#include "hosts/desktop/window_options.hpp"

namespace fr {
namespace {

// The window's options are mixed in among the game's, so the leftover list shows that a value
// leaves together with its option: 1280x720 and 90 must not stay behind, while 3 and 5 still
// follow --seed and --frames.
TEST(WindowOptions, TakesItsOwnOptionsAndLeavesTheRestInOrder) {
    const auto parsed =
        parse_window_options({"--seed", "3", "--window", "1280x720", "--fullscreen", "--stats",
                              "--screenshot", "b.png", "--screenshot-frame", "90", "--screenshot", "a.png",
                              "--screenshot-frame", "10", "--headless", "--frames", "5"});
    // An empty optional must end the test here, because the next line dereferences it.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const WindowOptions& o = *parsed.options;
    ASSERT_TRUE(o.size);
    EXPECT_EQ(*o.size, glm::ivec2(1280, 720));
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.stats);
    ASSERT_EQ(o.screenshots.size(), 2u);
    // Paired by position, then put in frame order.
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[0].frame, 10);
    EXPECT_EQ(o.screenshots[1].file, "b.png");
    EXPECT_EQ(o.screenshots[1].frame, 90);
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"--seed", "3", "--headless", "--frames", "5"}));
}

TEST(WindowOptions, DefaultsWithoutWindowOptions) {
    const auto parsed = parse_window_options({"--autopilot"});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->size);
    EXPECT_FALSE(parsed.options->fullscreen);
    EXPECT_TRUE(parsed.options->screenshots.empty());
    EXPECT_EQ(parsed.rest, std::vector<std::string>{"--autopilot"});
}

// A row fails for a missing value, a malformed or negative one, or a file and frame count that do
// not match, as in the last row with one file and two frames. 10x10 is well formed but still
// refused for its size.
TEST(WindowOptions, RejectsBadValuesWithAMessage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--window"},
        {"--window", "720"},
        {"--window", "720x"},
        {"--window", "10x10"},
        {"--window", "720x1280x3"},
        {"--window", "-720x1280"},
        {"--screenshot"},
        {"--screenshot", "a.png"},
        {"--screenshot-frame", "3"},
        {"--screenshot", "a.png", "--screenshot-frame", "-1"},
        {"--screenshot", "a.png", "--screenshot-frame", "x"},
        {"--screenshot", "a.png", "--screenshot-frame", "1", "--screenshot-frame", "2"},
    };
    for (const auto& args : bad) {
        const auto parsed = parse_window_options(args);
        // The last argument labels a failure, so a row must never be empty.
        EXPECT_FALSE(parsed.options) << args.back();
        EXPECT_FALSE(parsed.error.empty()) << args.back();
        // Nothing is handed on after an error, so a caller cannot carry on with half a command
        // line.
        EXPECT_TRUE(parsed.rest.empty());
    }
}

}  // namespace
}  // namespace fr
