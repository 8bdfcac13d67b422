// Saves a person edited by hand, read through the real file reader and the real start-up: money given
// as a JSON number, keys of the wrong type, switches that are not integers. Nothing typed is lost
// without a trace, and every key read as a kind it is not warns once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interface_scene.hpp"

namespace fr::test {
namespace {

PrefsMap from_file_text(const std::string& text) {
    PrefsMap out;
    std::string why;
    EXPECT_TRUE(FilePrefsBackend::from_text(text, out, why)) << why;
    return out;
}

// One game on a save, each case its own (the interface fixture takes its save when built).
class Edited : public InterfaceTest {
public:
    explicit Edited(const std::string& text) : InterfaceTest(from_file_text(text)) {}
    void TestBody() override {}
    using InterfaceTest::engine;
    int warnings_naming(const std::string& key) {
        int n = 0;
        for (const auto& l : engine.log().lines())
            n += l.level == LogLevel::Warning && l.text.find("'" + key + "'") != std::string::npos;
        return n;
    }
};

TEST(HandEditedSaves, MoneyGivenAsANumberIsReadAsItsValueOtherwiseKeptAside) {
    struct Case {
        const char* file;
        double total;            // NaN: unreadable
        const char* kept_aside;  // what score_unreadable holds
    };
    const double unreadable = std::nan("");
    const Case cases[] = {
        {R"({"score": 12.5})", 12.5, nullptr},
        {R"({"score": 3e9})", 3e9, nullptr},
        {R"({"score": 3000000000})", 3e9, nullptr},
        {R"({"score": -7.25})", -7.25, nullptr},
        {R"({"score": 120})", 120, nullptr},
        {R"({"score": "abc"})", unreadable, "abc"},
        {R"({"score": true})", unreadable, "true"},
        {R"({"score": [1, 2]})", unreadable, "[1,2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Edited t(c.file);
        t.engine.load_scene_now(0);
        t.engine.frame(0.0f);
        if (std::isnan(c.total)) {
            EXPECT_EQ(ScoreManager::Instance->totalMoney, 0);
            EXPECT_EQ(t.engine.prefs().get_string("score_unreadable"), c.kept_aside);
        } else {
            EXPECT_EQ(ScoreManager::Instance->totalMoney, c.total);
            EXPECT_FALSE(t.engine.prefs().has_key("score_unreadable"));
            EXPECT_EQ(t.warnings_naming("score"), 0);
        }
    }
}

TEST(HandEditedSaves, KeysOfTheWrongTypeWarnOnceAndSwitchesFallBackToOn) {
    const char* switches[] = {"IsSoundOn", "IsMusicOn", "IsVibrationOn"};
    const char* files[] = {
        R"({"Last_Level": "abc", "IsSoundOn": "1", "IsMusicOn": true, "IsVibrationOn": 0.5})",
        R"({"Last_Level": 3.7, "IsSoundOn": null, "IsMusicOn": "0", "IsVibrationOn": [0]})",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Edited t(file);
        t.engine.load_scene_now(0);
        t.engine.frame(0.02f);
        t.engine.load_scene(0);  // a second start-up reads them all again
        t.engine.frame(0.02f);
        t.engine.frame(0.02f);
        EXPECT_EQ(GameController::Instance->currentLevel, 1);
        EXPECT_EQ(t.warnings_naming("Last_Level"), 1);
        for (const char* key : switches) {
            EXPECT_EQ(t.engine.prefs().get_int(key, -1), 1) << key;  // taken as absent: on, stored as 1
            EXPECT_EQ(t.warnings_naming(key), 1) << key;
        }
        EXPECT_EQ(SoundManager::Instance->audioSource->volume(), 1.0f);
    }
}

}  // namespace
}  // namespace fr::test
