/*
 * Exercises the log from formatting to storage. Each message is stamped with a frame and time from
 * an optional clock, then kept in a bounded list, passed to an optional sink and, while echo is
 * on, printed to stderr. Queries match the whole text of a line. Most tests turn echo off to keep
 * their output quiet.
 */
#include <gtest/gtest.h>

#include "engine/base/log.hpp"

namespace fr {
namespace {

TEST(LogFormat, FrameTimeLevelText) {
    struct Case {
        LogLine line;
        const char* expected;
    };
    // Time is rounded to three decimals, so 2.0004 prints as 2.000. Line breaks pass through
    // unescaped, and an empty text still leaves the space after the level.
    const Case cases[] = {
        {{0, 0.0, LogLevel::Info, "Game Launched"}, "0 0.000 info Game Launched"},
        {{12, 3.25, LogLevel::Warning, "second reporter"}, "12 3.250 warning second reporter"},
        {{7, 2.0004, LogLevel::Error, "two\nlines"}, "7 2.000 error two\nlines"},
        {{1, 123456.789, LogLevel::Info, ""}, "1 123456.789 info "},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::format(c.line), c.expected);
}

TEST(LogCapture, RecordsClockLevelAndExactText) {
    Log log;
    log.set_echo(false);
    log.info("before clock");
    int frame = 5;
    double time = 1.5;
    // The clock reads the locals by reference when a line is logged, so changing frame to 6
    // affects only later lines.
    log.set_clock([&](int& f, double& t) {
        f = frame;
        t = time;
    });
    log.warning("Hit");
    frame = 6;
    log.error("Hit me");
    // Without a clock, stamps fall back to frame 0.
    log.set_clock(nullptr);
    log.info("Hit");

    const auto& lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].frame, 0);
    EXPECT_EQ(lines[0].time, 0.0);
    EXPECT_EQ(lines[1].frame, 5);
    EXPECT_EQ(lines[1].time, 1.5);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].frame, 6);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[3].frame, 0);

    // Exact text, not substrings.
    EXPECT_EQ(log.count("Hit"), 2);
    EXPECT_EQ(log.count("Hit me"), 1);
    EXPECT_FALSE(log.contains("Hi"));
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(log.contains("Hit"));
}

TEST(LogOutput, EchoesToStderrAndFeedsSinkEitherWay) {
    Log log;
    std::vector<std::string> sunk;
    log.set_sink([&](const LogLine& l) { sunk.push_back(Log::format(l)); });

    testing::internal::CaptureStderr();
    log.info("shown");
    log.error("a\nb");
    log.set_echo(false);
    log.warning("hidden");
    // The third message is absent because echo was off by then, yet the sink and the stored lines
    // below still have it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "0 0.000 info shown\n0 0.000 error a\nb\n");

    EXPECT_EQ(sunk, (std::vector<std::string>{"0 0.000 info shown", "0 0.000 error a\nb",
                                              "0 0.000 warning hidden"}));
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(LogCapture, BoundedCaptureKeepsNewestInOrder) {
    Log log;
    log.set_echo(false);
    EXPECT_EQ(log.capacity(), Log::kDefaultCapacity);
    log.set_capacity(3);
    for (int i = 0; i < 10; ++i) log.info(std::to_string(i));
    // Queries before and after reading the ordered list agree.
    EXPECT_TRUE(log.contains("9"));
    EXPECT_FALSE(log.contains("6"));
    // Fetches the lines anew on each call, since every step below changes them.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) out.push_back(l.text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"7", "8", "9"}));
    // Logging after a read must still drop the oldest: 7 and 8 go, 9 stays.
    log.info("10");
    log.info("11");
    EXPECT_EQ(texts(), (std::vector<std::string>{"9", "10", "11"}));

    log.info("12");  // ring wrapped again, then shrink: keep the newest two
    log.set_capacity(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"11", "12"}));
    // Growing keeps what is held, 11 and 12, and brings back nothing dropped earlier.
    log.set_capacity(4);
    log.info("13");
    EXPECT_EQ(texts(), (std::vector<std::string>{"11", "12", "13"}));

    // Zero capacity is valid: held lines go and new ones are not stored.
    log.set_capacity(0);
    log.info("14");
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace fr
