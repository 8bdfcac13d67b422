/*
 * Checks that the analytics component initialises the SDK and reports a launch at every scene
 * load, and that a report call sends one event. The fixture's scene callback creates the
 * reporters, load() builds the scene and runs a frame, and the tests then read the SDK service's
 * event list. That list and the initialise count live in the engine, so they add up over reloads
 * within one test.
 */
#include <gtest/gtest.h>

#include "engine/sdk/analytics_sdk.hpp"
#include "game/services/analytics_manager.hpp"

namespace fr {
namespace {

class AnalyticsManagerTest : public ::testing::Test {
protected:
    AnalyticsManagerTest() : sdk(engine.service<AnalyticsSdk>()) {
        engine.log().set_echo(false);
        // Runs at scene load, not here, so a test sets reporters before it calls load().
        engine.add_scene([this](Engine& e) {
            for (int i = 0; i < reporters; ++i)
                e.create_object("Analytics").add_component<AnalyticsManager>();
        });
    }
    void load() {
        engine.load_scene_now(0);
        engine.frame(0.25f);
    }

    // Declared before sdk because members initialise in declaration order and sdk is bound from
    // engine.
    Engine engine;
    AnalyticsSdk& sdk;
    int reporters = 1;
};

TEST_F(AnalyticsManagerTest, EverySceneLoadInitialisesAndReportsGameLaunched) {
    engine.prefs().set_int("Last_Level", 5);
    for (int pass = 1; pass <= 3; ++pass) {
        load();
        ASSERT_TRUE(AnalyticsManager::instance);
        EXPECT_EQ(AnalyticsManager::instance.get(), engine.find_object_of_type<AnalyticsManager>());
        EXPECT_EQ(sdk.initialize_count(), pass);
        ASSERT_EQ(sdk.events().size(), static_cast<std::size_t>(pass));
        const ProgressionEvent& e = sdk.events().back();
        EXPECT_EQ(e.status, ProgressionStatus::Start);
        EXPECT_EQ(e.progression, "Game Launched");
        EXPECT_EQ(e.level, 5);
    }
    // An empty log shows that a reload does not count as a second instance, which would warn.
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

TEST_F(AnalyticsManagerTest, ASecondInstanceWarnsStaysUnregisteredAndStillReports) {
    reporters = 2;
    load();
    const auto all = engine.find_objects_of_type<AnalyticsManager>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(AnalyticsManager::instance.get(), all[0]);
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(sdk.events().size(), 2u);
    for (auto& e : sdk.events()) EXPECT_EQ(e.progression, "Game Launched");
}

TEST_F(AnalyticsManagerTest, EachReportSendsExactlyOneEvent) {
    load();
    // Loading has already sent the launch event, so later counts are relative to this one.
    const std::size_t before = sdk.events().size();
    AnalyticsManager::instance->ReportEventFail("x");
    ASSERT_EQ(sdk.events().size(), before + 1);
    EXPECT_EQ(sdk.events().back().status, ProgressionStatus::Fail);
    EXPECT_EQ(sdk.events().back().progression, "x");
    EXPECT_EQ(sdk.events().back().level, 1);  // nothing stored yet

    // Scene controls bind the reports by name with the progression as argument.
    const OperationInfo* op = AnalyticsManager::static_type().operation("ReportEventComplete");
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->call(*AnalyticsManager::instance, "Level 2"));
    ASSERT_EQ(sdk.events().size(), before + 2);
    EXPECT_EQ(sdk.events().back().status, ProgressionStatus::Complete);
    EXPECT_EQ(sdk.events().back().progression, "Level 2");
    EXPECT_EQ(sdk.initialize_count(), 1);
}

}  // namespace
}  // namespace fr
