/*
 * Checks how ad settings are read from JSON text and from a file on disk. The text tests hand
 * parse_ad_settings a string with a fresh Log, and the file test goes through load_ad_settings. A
 * problem is reported as a log line while the returned settings keep their defaults, so the tests
 * look at the log and the struct together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/base/log.hpp"
#include "engine/sdk/ad_settings.hpp"

namespace fr {
namespace {

// Falls back to the working directory when the variable is unset, so the file test then has to be
// started from the folder that holds data/.
std::filesystem::path source_dir() {
    const char* dir = std::getenv("FROSTRUN_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(".");
}

TEST(AdSettings, ReadsEveryKey) {
    Log log;
    log.set_echo(false);
    const AdSettings s = parse_ad_settings(R"({
        "start_delay_s": 0.25, "load_latency_s": 3, "fill_rate": 0.5, "display_failure_rate": 0.1,
        "load_errors": {"TIMEOUT": 2, "NO_FILL": 0}, "ad_length_s": 15, "close_control_after_s": 5,
        "headless_close_after_s": 16, "headless_watches_to_end": false})",
                                           log);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.start_delay_s, 0.25);
    EXPECT_EQ(s.load_latency_s, 3);
    EXPECT_EQ(s.fill_rate, 0.5);
    EXPECT_EQ(s.display_failure_rate, 0.1);
    ASSERT_EQ(s.load_errors.size(), 2u);
    EXPECT_EQ(s.load_errors[0].code, "NO_FILL");  // JSON objects come back in key order
    // NO_FILL sorts before TIMEOUT, so the weight of 2 sits at index 1 although the text lists it
    // first.
    EXPECT_EQ(s.load_errors[1].weight, 2);
    EXPECT_EQ(s.ad_length_s, 15);
    EXPECT_EQ(s.close_control_after_s, 5);
    EXPECT_EQ(s.headless_close_after_s, 16);
    EXPECT_FALSE(s.headless_watches_to_end);
}

TEST(AdSettings, BadValuesAreReportedAndKeepTheirDefaults) {
    const AdSettings d;
    struct Case {
        const char* text;
        const char* complaint;  // part of the logged line
    };
    // A lone NO_FILL of 0 is refused here, while ReadsEveryKey accepts it beside a TIMEOUT of 2,
    // so a zero weight is not refused for itself.
    const Case cases[] = {
        {R"({"fill_rate": 1.5})", "\"fill_rate\" must be a number from 0 to 1"},
        {R"({"display_failure_rate": -0.1})", "\"display_failure_rate\" must be"},
        {R"({"load_latency_s": "fast"})", "\"load_latency_s\" must be"},
        {R"({"start_delay_s": -1})", "\"start_delay_s\" must be"},
        {R"({"headless_watches_to_end": 1})", "\"headless_watches_to_end\" must be true or false"},
        {R"({"load_errors": {"BAD_CODE": 1}})", "\"load_errors\" must map"},
        {R"({"load_errors": {"NO_FILL": 0}})", "\"load_errors\" must map"},
        {R"({"fil_rate": 0.2})", "unknown setting \"fil_rate\""},
        {R"([1, 2])", "holds a JSON array, not an object"},
        {R"({"fill_rate": )", "not valid JSON (parse error at line 1, column 15"},
        {R"({"fill_rate": 1e999})", "a number is out of range (number overflow parsing '1e999')"},
        {"{\"x\": \"\xff\"}", "not valid JSON ("},
    };
    for (const Case& c : cases) {
        Log log;
        log.set_echo(false);
        const AdSettings s = parse_ad_settings(c.text, log, "ads.json");
        // Must stop the test on a mismatch, because the checks below index the first line.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].text.find(c.complaint), std::string::npos) << log.lines()[0].text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the source name passed above.
        EXPECT_EQ(log.lines()[0].text.rfind("ads.json", 0), 0u) << log.lines()[0].text;
        // Messages must be printable ASCII even when the input is not; as unsigned char, a leaked
        // 0xff compares as 255 and fails the upper bound.
        for (unsigned char ch : log.lines()[0].text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << log.lines()[0].text;
        EXPECT_EQ(s.fill_rate, d.fill_rate);
        EXPECT_EQ(s.display_failure_rate, d.display_failure_rate);
        EXPECT_EQ(s.load_latency_s, d.load_latency_s);
        EXPECT_EQ(s.start_delay_s, d.start_delay_s);
        EXPECT_EQ(s.headless_watches_to_end, d.headless_watches_to_end);
        EXPECT_EQ(s.load_errors.size(), d.load_errors.size());
    }
}

TEST(AdSettings, AMissingFileGivesDefaultsAndTheShippedFileIsClean) {
    Log log;
    log.set_echo(false);
    const AdSettings missing = load_ad_settings(source_dir() / "data/no-such-ads.json", log);
    EXPECT_EQ(missing.fill_rate, AdSettings{}.fill_rate);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);

    // Without this the count below would include the line from the missing file.
    log.clear();
    const AdSettings folder = load_ad_settings(source_dir() / "data", log);
    EXPECT_EQ(folder.fill_rate, AdSettings{}.fill_rate);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("is a folder, not a file"), std::string::npos) << log.lines()[0].text;

    log.clear();
    const AdSettings shipped = load_ad_settings(source_dir() / "data/ads.json", log);
    // The text after << is evaluated only when the expectation fails, so the first line is not
    // read from an empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    EXPECT_GT(shipped.fill_rate, 0);
}

}  // namespace
}  // namespace fr
