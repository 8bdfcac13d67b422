/*
 * Drives the interface's exits and start control against a loaded scene and checks what each
 * leaves behind: log lines, stored keys, panel states and the time scale. A test loads the scene,
 * clears the log, calls one or more operations, then lets the reload finish before it reads the
 * new scene's objects. Ad requests are seen through the log alone, so the clearing decides what a
 * count covers. The last test builds a bare engine instead and checks which missing references
 * make a scene fail to load.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/scene_loader.hpp"
#include "interface_scene.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "engine/ui/event_system.hpp"

namespace fr::test {
namespace {

// Adds log counting and a reload helper to the interface fixture; the inherited constructors let a
// subclass seed the save.
class Flow : public InterfaceTest {
protected:
    using InterfaceTest::InterfaceTest;
    // Adds up both lines a request can leave, so one request counts once whether or not an ad was
    // ready, and the tests need not control ad loading.
    int InterstitialRequests() {
        return engine.log().count("Inter.not ready...") + engine.log().count("Inter.Showing...");
    }
    // Counts lines whose level is Error and whose whole text equals the argument; a longer line
    // that merely contains it is not counted. Each comparison adds 0 or 1.
    int ErrorLines(const std::string& text) {
        int n = 0;
        for (const auto& line : engine.log().lines()) n += line.level == LogLevel::Error && line.text == text;
        return n;
    }
    // Call this after an exit and before looking at ui or controller again. With one frame only,
    // the new scene would be loaded but its start-up would not yet have run.
    void FinishReload() {
        engine.frame(kFrame);  // the load happens at the end of this frame
        engine.frame(kFrame);  // the new scene's start-up
    }
};

class StartUp : public Flow {
protected:
    // The total is seeded as text, the form in which the score key is stored, and must be in place
    // before the scene starts.
    StartUp() : Flow({{"score", std::string("1500")}}) {}
};

// Loading without running a frame gives a view of the state before start-up: the static pointer
// does not yet name the new manager, and one frame later it does.
TEST_F(StartUp, ShowsThePlainTotalHidesTheLostPanelAndRegistersLast) {
    engine.load_scene_now(0);
    UIManager* before = UIManager::ins.get();
    EXPECT_NE(before, ui);
    // A value other than zero, so that the zero read after the frame proves start-up reset it.
    ui->elapsedTime = 4.0f;
    engine.frame(kFrame);
    EXPECT_EQ(UIManager::ins.get(), ui);
    EXPECT_EQ(ui->money->text, "1500");
    EXPECT_FALSE(ui->gameOverLostPanel->active_self());
    EXPECT_EQ(ui->elapsedTime, 0.0f);
    EXPECT_TRUE(prefs().has_key("IsSoundOn"));
    EXPECT_FALSE(ui->videoPlayer->clip.empty());

    // The per-frame refresh writes the plain total over any short-scale text.
    ui->UpdateTempMoneyUI(42);
    // The temporary caption ends in a space and the per-frame one does not, so the two writers can
    // be told apart: "42 " here, "1500" one frame later.
    EXPECT_EQ(ui->money->text, "42 ");
    engine.frame(kFrame);
    EXPECT_EQ(ui->money->text, "1500");
    // 0.25 is exact in binary, so the sum is exactly 1500.25 and the text needs no rounding.
    store().AddMoneyToTotal(0.25);
    engine.frame(kFrame);
    EXPECT_EQ(ui->money->text, "1500.25");

    // Round totals too are plain digits, never exponent form.
    const std::pair<double, const char*> totals[] = {
        {100000.0, "100000"}, {1000000.0, "1000000"}, {1e15, "1000000000000000"}, {1000000.75, "1000000.75"}};
    // The totals straddle the point where default six-digit formatting turns to exponents: 100000
    // would still print plainly, 1000000 would become 1e+06. 1e15 is below 2^53, so a double holds
    // it exactly.
    for (const auto& [total, text] : totals) {
        store().totalMoney = total;
        engine.frame(kFrame);
        EXPECT_EQ(ui->money->text, text);
    }
}

TEST_F(Flow, TapToStartStartsPlayAndResetsTheStageMoney) {
    Load();
    // Values that differ from the expected 0, 0 and 3, so the checks after the tap cannot pass by
    // chance.
    store().currentStageMoney = 9;
    store().badActions = 6;
    store().stars = 1;
    ui->TapToStartClicked();
    EXPECT_EQ(store().currentStageMoney, 0);
    EXPECT_EQ(store().badActions, 0);
    EXPECT_EQ(store().stars, 3);
    EXPECT_FALSE(ui->tapToStart->active_self());
    EXPECT_FALSE(ui->rateButton->active_self());
    EXPECT_TRUE(ui->BrainScaleGO->active_self());
    EXPECT_EQ(audio().play_count("button"), 1);
    Run(1.6f);
    ASSERT_TRUE(controller->isGameStarted);

    // Once play runs the controller ignores the start, but the rest happens on every call.
    store().AddStageMoney(1);
    // Undo by hand what the first tap did to the panels, so the second tap's own effect can be
    // seen.
    ui->tapToStart->set_active(true);
    ui->rateButton->set_active(true);
    ui->BrainScaleGO->set_active(false);
    ui->TapToStartClicked();
    // Still 1: the reset of the stage money belongs to the start the controller ignored, unlike
    // the panel changes and the button sound.
    EXPECT_EQ(store().currentStageMoney, 1);
    EXPECT_FALSE(ui->tapToStart->active_self());
    EXPECT_FALSE(ui->rateButton->active_self());
    EXPECT_TRUE(ui->BrainScaleGO->active_self());
    EXPECT_EQ(audio().play_count("button"), 2);
}

// The level being left decides, not the one being entered: of levels 1 to 7, leaving 3 and 6 asks
// for an ad, while going from 2 to 3 does not.
TEST_F(Flow, NextLevelAsksForAnInterstitialWhenLeavingEveryThirdLevel) {
    Load();
    for (int level = 1; level <= 7; ++level) {
        ASSERT_EQ(controller->currentLevel, level);
        // Clearing here makes the counts below cover this one press and not the earlier rounds.
        engine.log().clear();
        ui->NextLevel();
        const int expected = level % 3 == 0 ? 1 : 0;
        EXPECT_EQ(ErrorLines("Add Interstial ADs Here"), expected) << level;
        EXPECT_EQ(InterstitialRequests(), expected) << level;
        // Read before the reload finishes: the next level is stored by the press itself, and the
        // new scene then starts from it.
        EXPECT_EQ(prefs().get_int("Last_Level"), level + 1);
        FinishReload();
    }
}

TEST_F(Flow, HomeAsksForAnInterstitialOnEveryPress) {
    Load();
    for (int press = 0; press < 3; ++press) {
        engine.log().clear();
        // The id is copied before the press because the reload replaces the object. A pointer
        // would prove less, since a new object may land at the old address.
        const auto leaving = ui->instance_id();
        ui->homeBtn();
        EXPECT_EQ(ErrorLines("Add Interstial ADs Here"), 1);
        EXPECT_EQ(InterstitialRequests(), 1);
        FinishReload();
        EXPECT_NE(ui->instance_id(), leaving);  // a new pass
        EXPECT_EQ(controller->currentLevel, 1);
    }
}

TEST_F(Flow, ExitsReloadAndOnlyTheMainMenuResetsTheTimeScale) {
    Load();
    // Frozen time does not hold up the reload, and the zero outlives it, as the check after Retry
    // shows.
    engine.set_time_scale(0.0f);
    auto leaving = ui->instance_id();
    ui->Retry();
    FinishReload();
    EXPECT_NE(ui->instance_id(), leaving);
    EXPECT_EQ(engine.time_scale(), 0.0f);

    ui->gameOverLostPanel->set_active(true);
    leaving = ui->instance_id();
    ui->GoToMainMenu();
    EXPECT_FALSE(ui->gameOverLostPanel->active_self());
    // Checked before the reload: the operation itself sets the scale back to 1, not the new scene.
    EXPECT_EQ(engine.time_scale(), 1.0f);
    FinishReload();
    EXPECT_NE(ui->instance_id(), leaving);
    EXPECT_EQ(engine.time_scale(), 1.0f);

    // Half speed differs from both the frozen 0 and the normal 1, so a reset of either kind would
    // show.
    engine.set_time_scale(0.5f);
    ui->homeBtn();
    FinishReload();
    EXPECT_EQ(engine.time_scale(), 0.5f);
}

TEST_F(Flow, OnceAnExitIsUnderWayLaterExitsInTheSameFrameDoNothing) {
    // Two exits called in one frame and the state expected once the reload is done, which is that
    // of the first exit alone.
    struct Case {
        const char* first;
        const char* second;
        int level;  // after the reload
        int interstitials;
        float timeScale;
    };
    // For example, Retry then NextLevel stays on level 3 with no ad, though NextLevel alone would
    // go to 4 and ask for one. GoToMainMenu first gives scale 1; as the second exit it leaves 0.5.
    const Case cases[] = {
        {"NextLevel", "NextLevel", 4, 1, 0.5f}, {"Retry", "NextLevel", 3, 0, 0.5f},
        {"NextLevel", "homeBtn", 4, 1, 0.5f},   {"homeBtn", "NextLevel", 3, 1, 0.5f},
        {"Retry", "GoToMainMenu", 3, 0, 0.5f},  {"GoToMainMenu", "Retry", 3, 0, 1.0f},
    };
    const ComponentType& type = UIManager::static_type();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        // Set before Load, since start-up reads the level from here. Level 3 is a multiple of
        // three, so a NextLevel that takes effect also shows up as an ad request.
        prefs().set_int("Last_Level", 3);
        Load();
        engine.set_time_scale(0.5f);
        engine.log().clear();
        ASSERT_TRUE(type.operation(c.first)->call(*ui, ""));
        ASSERT_TRUE(type.operation(c.second)->call(*ui, ""));
        EXPECT_EQ(InterstitialRequests(), c.interstitials);
        EXPECT_EQ(ErrorLines("Add Interstial ADs Here"), c.interstitials);
        FinishReload();
        EXPECT_EQ(controller->currentLevel, c.level);
        EXPECT_EQ(prefs().get_int("Last_Level"), c.level);
        EXPECT_EQ(engine.time_scale(), c.timeScale);
        // The next pass leaves as usual.
        ui->Retry();
        // A pending load shows that the block on further exits ended with the old pass.
        EXPECT_TRUE(engine.scene_load_pending());
        FinishReload();
    }
}

TEST_F(Flow, HideClickedUIHidesTheSelectedControl) {
    Load();
    ui->HideClickedUI();  // nothing selected: nothing happens
    EXPECT_TRUE(ui->rateButton->active_self());
    // The operation takes its target from the event system's selection, so this stands in for the
    // press that would select the control.
    engine.service<EventSystem>().set_selected(ui->rateButton.get());
    ui->HideClickedUI();
    EXPECT_FALSE(ui->rateButton->active_self());
    // These two calls have no expectation; the test only needs them to return normally.
    ui->ShakeStars();
    ui->MoneyUIJump();
}

TEST_F(Flow, ControlsReachTheirOperationsByName) {
    Load();
    const ComponentType& type = UIManager::static_type();
    // The lookup is by exact string, so the spellings here, odd ones included, must match the
    // registered names. Renaming a method's registration breaks whatever refers to it by name.
    for (const char* name : {"TapToStartClicked",
                             "Retry",
                             "NextLevel",
                             "GoToMainMenu",
                             "homeBtn",
                             "HideClickedUI",
                             "ShakeStars",
                             "MoneyUIJump",
                             "LuckWheelClikced",
                             "SkipLevel",
                             "rewardSkipLevel",
                             "ShowReward",
                             "Doublecoins",
                             "SoundSettingClicked",
                             "MusicSettingClicked",
                             "VibrationSettingClicked",
                             "ShowSettingsPanelPanel",
                             "ShowSettingsMenu",
                             "HideSettingsPanel",
                             "FacebookSettingClicked",
                             "InstagramSettingClicked",
                             "TwitterSettingClicked",
                             "openRateURL",
                             "openCurrentPromoURL"}) {
        EXPECT_NE(type.operation(name), nullptr) << name;
    }
    ASSERT_TRUE(type.operation("ShowSettingsMenu")->call(*ui, ""));
    EXPECT_EQ(engine.time_scale(), 0.0f);
    // The argument arrives as text and is turned into the parameter's type: "false" ends up as a
    // stored 0.
    ASSERT_TRUE(type.operation("ToggleMusic")->call(*ui, "false"));
    EXPECT_EQ(prefs().get_int("IsMusicOn"), 0);
}

TEST(InterfaceScene, ReferencesTheSceneMustSetAreRequired) {
    Engine engine;
    engine.log().set_echo(false);
    engine.types().add<UIManager>();
    engine.types().add<SoundManager>();
    engine.types().add<Text>();
    // money is given as null and the other required fields are left out altogether; both count as
    // unset and are reported alike.
    const auto result = load_objects_from_string(engine, R"({"objects": [
        {"name": "Canvas", "components": [{"type": "UIManager", "money": null}],
         "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
        {"name": "Sound", "components": [{"type": "SoundManager"}]}
    ]})");
    ASSERT_FALSE(result.ok());
    const std::string message = result.message();
    // The message names each field by object path, type and field, and gathers them all in one
    // load instead of stopping at the first.
    for (const char* field : {"money", "BrainScale", "luckWheelController", "soundKnob", "videoPlayer"}) {
        EXPECT_NE(message.find("/Canvas: UIManager." + std::string(field) + ":"), std::string::npos) << field;
    }
    // Fields no operation uses may stay empty, and so may the sound manager's source, taken at creation.
    for (const char* field : {"UIManager.luckWheel:", "UIManager.gameController:", "UIManager.levelStar1:",
                              "UIManager.joyStick:", "SoundManager."}) {
        EXPECT_EQ(message.find(field), std::string::npos) << field;
    }
}

}  // namespace
}  // namespace fr::test
