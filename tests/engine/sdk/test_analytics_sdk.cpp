/*
 * Exercises the analytics service through a real Engine and a real folder: progression events go
 * in and are read back from analytics.jsonl, one JSON object per line. The order of use is data
 * folder, then initialise, then events, and one test leaves out the initialise to see its event
 * dropped. Failures are judged by the levels of the lines in the engine's log, and the copy kept
 * in memory through events().
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/sdk/analytics_sdk.hpp"

namespace fr {
namespace {

// A file that can't be opened gives an empty list, so a missing file shows up as a failed size
// check.
std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class AnalyticsSdkTest : public ::testing::Test {
protected:
    AnalyticsSdkTest() : sdk(engine.service<AnalyticsSdk>()) {
        engine.log().set_echo(false);
        // The test's name is part of the folder's name, which keeps tests that run side by side
        // out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("frostrun-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Events are appended to whatever file is there, so leftovers of an interrupted run would
        // spoil the line counts.
        std::filesystem::remove_all(dir);
    }
    ~AnalyticsSdkTest() override { std::filesystem::remove_all(dir); }

    // Has to be declared before sdk: members are initialised in declaration order, and sdk is a
    // reference obtained from this engine.
    Engine engine;
    AnalyticsSdk& sdk;
    std::filesystem::path dir;
};

TEST_F(AnalyticsSdkTest, EachEventIsOneFlushedLineWithTimeAndLevel) {
    int level = 3;
    sdk.set_data_dir(dir);
    // Captures by reference, so the later change to 4 must show up without setting the source
    // again.
    sdk.set_level_source([&] { return level; });
    sdk.initialize();
    engine.frame(0.25f);
    sdk.add_progression_event(ProgressionStatus::Start, "Game Launched");
    // Read while the SDK is still alive: nothing may sit in a buffer.
    auto lines = read_lines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Comparing parsed objects ignores the order of the keys in the text but still fails on an
    // extra or missing one.
    EXPECT_EQ(
        nlohmann::json::parse(lines[0]),
        nlohmann::json::parse(
            R"({"event":"progression","status":"start","progression":"Game Launched","time":0.25,"level":3})"));

    level = 4;
    // The first frame put the clock at 0.25; this one adds 0.25 * 2 = 0.5, giving the 0.75
    // expected below.
    engine.set_time_scale(2);
    engine.frame(0.25f);
    sdk.add_progression_event(ProgressionStatus::Fail, "L4");
    sdk.add_progression_event(ProgressionStatus::Complete, "L4");
    lines = read_lines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    const auto fail = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(fail["status"], "fail");
    EXPECT_EQ(fail["time"], 0.75);  // scaled time
    EXPECT_EQ(fail["level"], 4);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["status"], "complete");
}

TEST_F(AnalyticsSdkTest, AppendsToAnEarlierRunsFileAndKeepsOddNames) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "analytics.jsonl") << "{\"earlier\":true}\n";
    sdk.set_data_dir(dir);
    sdk.initialize();
    sdk.initialize();  // repeatable
    // The quotes and the newline have to be escaped to keep the event on one line. The lone 0xff
    // byte is not valid UTF-8 and comes back as U+FFFD, which is EF BF BD in UTF-8.
    sdk.add_progression_event(ProgressionStatus::Complete, std::string("bad \xff byte \"quoted\"\nline"));
    const auto lines = read_lines(dir / "analytics.jsonl");
    // One earlier line plus one event: the second initialize neither empties the file nor adds to
    // it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"earlier\":true}");
    const auto j = nlohmann::json::parse(lines[1]);
    EXPECT_TRUE(j["level"].is_null());  // no level source
    EXPECT_EQ(j["progression"], "bad \xEF\xBF\xBD byte \"quoted\"\nline");
    EXPECT_EQ(sdk.initialize_count(), 2);
}

TEST_F(AnalyticsSdkTest, AWriteFailureIsLoggedOnceAndPlayGoesOn) {
    std::filesystem::create_directories(dir.parent_path());
    // An ordinary file takes the folder's name, so nothing can be created beneath it until it is
    // removed.
    std::ofstream(dir) << "a file where the folder should be";
    sdk.set_data_dir(dir);
    sdk.initialize();
    for (int i = 0; i < 3; ++i) sdk.add_progression_event(ProgressionStatus::Fail, "x");
    EXPECT_EQ(sdk.events().size(), 3u);
    int errors = 0;
    for (auto& line : engine.log().lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);

    // Once the folder can be written again, events go on from there.
    std::filesystem::remove(dir);
    sdk.add_progression_event(ProgressionStatus::Complete, "y");
    const auto lines = read_lines(dir / "analytics.jsonl");
    // Only "y" is there: the three events that failed stay in memory and are not written later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["progression"], "y");
}

// A full disk (here /dev/full behind the file's name) leaves no empty file behind.
TEST_F(AnalyticsSdkTest, AFullDiskLeavesNoEmptyFile) {
    std::filesystem::create_directories(dir);
    std::error_code ec;
    std::filesystem::create_symlink("/dev/full", dir / "analytics.jsonl", ec);
    if (ec) GTEST_SKIP() << "no /dev/full to stand in for a full disk";
    sdk.set_data_dir(dir);
    sdk.initialize();
    sdk.add_progression_event(ProgressionStatus::Start, "x");
    // symlink_status looks at the link itself, so this asks whether the name is gone from the
    // folder and not whether the device behind it exists.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "analytics.jsonl")));
    int errors = 0;
    for (auto& line : engine.log().lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

// The file turns over at its cap and memory keeps only the newest events: a long run stays flat.
TEST_F(AnalyticsSdkTest, FileAndMemoryAreCapped) {
    sdk.set_data_dir(dir);
    sdk.initialize();
    // With over 200 bytes a line, 3000 events come to more than 600,000 bytes; the test depends on
    // that exceeding the file cap.
    const std::string name(200, 'n');
    const int events = 3000;
    for (int i = 0; i < events; ++i) sdk.add_progression_event(ProgressionStatus::Complete, name + std::to_string(i));
    EXPECT_LE(sdk.events().size(), AnalyticsSdk::kKeptEvents);
    EXPECT_EQ(sdk.events().back().progression, name + std::to_string(events - 1));
    const auto current = std::filesystem::file_size(dir / "analytics.jsonl");
    // file_size throws for a missing file, so this line also requires that a turnover took place.
    const auto older = std::filesystem::file_size(dir / "analytics.jsonl.1");
    EXPECT_LE(current, AnalyticsSdk::kMaxFileBytes);
    EXPECT_LE(older, AnalyticsSdk::kMaxFileBytes);
    // A file set aside less than half full would mean that it turned over too early.
    EXPECT_GT(older, AnalyticsSdk::kMaxFileBytes / 2);
    const auto lines = read_lines(dir / "analytics.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(nlohmann::json::parse(lines.back())["progression"], name + std::to_string(events - 1));
}

TEST_F(AnalyticsSdkTest, EventsBeforeInitialiseAreDroppedWithAWarning) {
    sdk.set_data_dir(dir);
    sdk.add_progression_event(ProgressionStatus::Start, "early");
    EXPECT_TRUE(sdk.events().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0].level, LogLevel::Warning);
}

}  // namespace
}  // namespace fr
