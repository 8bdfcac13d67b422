/*
 * Parses argument lists and checks both outcomes: a filled options value, or none plus a non-empty
 * error message. The value is asserted present before it is read, because a failed parse leaves
 * nothing to dereference.
 */
#include <gtest/gtest.h>

#include "session/options.hpp"

namespace fr {
namespace {

TEST(Options, AcceptsEveryOptionAndKeepsDefaults) {
    // The seed is 2^64 - 1, the largest unsigned 64-bit value, so parsing it through a signed
    // integer or a double would fail or change it.
    auto p = parse_options({"--headless", "--frames", "120", "--fps", "30", "--seed", "18446744073709551615",
                            "--data-dir", "saves", "--input", "in.txt", "--record", "out.txt", "--screen",
                            "1080x1920"});
    ASSERT_TRUE(p.options) << p.error;
    const Options& o = *p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.data_dir, "saves");
    EXPECT_EQ(o.input_script, "in.txt");
    EXPECT_EQ(o.record_script, "out.txt");
    EXPECT_EQ(o.screen_width, 1080);
    EXPECT_EQ(o.screen_height, 1920);

    auto d = parse_options({});
    ASSERT_TRUE(d.options);
    EXPECT_EQ(d.options->fps, 60);
    EXPECT_EQ(d.options->screen_width, 720);
    EXPECT_EQ(d.options->screen_height, 1280);
    EXPECT_FALSE(d.options->seed);
    EXPECT_FALSE(d.options->frames);
    EXPECT_FALSE(d.options->autopilot);
    EXPECT_FALSE(d.options->levels);
}

TEST(Options, AutopilotAndLevels) {
    auto p = parse_options({"--autopilot", "--levels", "20"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_TRUE(p.options->autopilot);
    EXPECT_TRUE(p.options->steering);
    EXPECT_EQ(p.options->levels, 20);

    // --no-steering turns the autopilot on by itself, while --autopilot alone leaves steering on.
    auto taps = parse_options({"--no-steering"});
    ASSERT_TRUE(taps.options);
    EXPECT_TRUE(taps.options->autopilot);
    EXPECT_FALSE(taps.options->steering);

    // Two players at once is refused.
    EXPECT_FALSE(parse_options({"--autopilot", "--input", "run.txt"}).options);
}

// Besides missing values and wrong types, the list covers trailing text (10x), numbers below the
// accepted range (0 fps, 0 levels, -1 frames), a screen size without both sides, an empty
// directory and a bare word without dashes. 0x100 has the form of a size, but its width is zero.
TEST(Options, RejectsBadValuesWithAMessage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},          {"--frames", "-1"},  {"--frames", "10x"}, {"--fps", "0"},
        {"--fps", "abc"},      {"--seed", "-5"},    {"--seed", "1.5"},   {"--screen", "720"},
        {"--screen", "0x100"}, {"--screen", "axb"}, {"--data-dir", ""},  {"--input"},
        {"--bogus"},           {"frames"},          {"--levels", "0"},   {"--levels", "x"},
        {"--levels"},
    };
    for (const auto& args : bad) {
        auto p = parse_options(args);
        EXPECT_FALSE(p.options) << args[0];
        EXPECT_FALSE(p.error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace fr
