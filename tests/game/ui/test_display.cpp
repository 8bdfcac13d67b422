/*
 * Drives the interface's display methods and checks what they leave on the screen objects:
 * captions, tap and brain bars, hit vignette, streak prompt, turbo badge and result panels. SetUp
 * loads the scene, so a test starts after the first frame has run. Tests then call a UIManager
 * method, step time with Run or engine.frame, and read the bound texts, images and active flags.
 * Steps depend on elapsed time, because tweens and routines advance with the frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/economy/short_scale.hpp"
#include "interface_scene.hpp"

namespace fr::test {
namespace {

class Display : public InterfaceTest {
protected:
    void SetUp() override { Load(); }
    // Both getters go through ui on each call, so they follow a rebuilt scene.
    Image& progress() { return *ui->progressImage; }
    Image& brain() { return *ui->BrainScale; }
};

TEST_F(Display, LevelAndMoneyCaptions) {
    ui->UpadteCurrentLevelText(12);
    EXPECT_EQ(ui->currentLevelText->text, "Level 12");
    EXPECT_TRUE(engine.log().contains("Now Level : 12"));

    ui->UpdateTempMoneyUI(0);
    EXPECT_EQ(ui->money->text, "0 ");
    EXPECT_TRUE(engine.log().contains("0 "));
    ui->UpdateTempMoneyUI(7);
    EXPECT_EQ(ui->money->text, "7 ");
    ui->UpdateTempMoneyUI(1234567.891);
    EXPECT_EQ(ui->money->text, "1 M");

    store().AddMoneyToTotal(1500000);
    store().AddStageMoney(1234.5678);
    // Cleared so that the log checks below see just what UpdateMoneyUI writes, not the earlier
    // captions.
    engine.log().clear();
    ui->UpdateMoneyUI();
    EXPECT_EQ(ui->money->text, "1.5 M");
    // The third decimal is cut, not rounded: 1234.5678 would round to 1,234.568.
    EXPECT_EQ(ui->stageMoney->text, "1,234.567 ");
    EXPECT_TRUE(engine.log().contains("1.5 M"));
    EXPECT_FALSE(engine.log().contains("1,234.567 "));

    // The next frame's refresh writes the plain total over the short-scale text.
    engine.frame(kFrame);
    EXPECT_EQ(ui->money->text, "1500000");
    EXPECT_EQ(ui->stageMoney->text, "1,234.567 ");
}

TEST_F(Display, TapProgressBoundsAreDoublePrecision) {
    struct Case {
        float fill;
        bool full;
        bool empty;
        // The fill expected after both queries. A full bar is snapped to 1, so 0.96 reads back as
        // 1, while a bar that is not full keeps its value even when it counts as empty.
        float after;
    };
    const std::vector<Case> cases = {
        {0.96f, true, false, 1.0f},
        {0.95f, false, false, 0.95f},  // 0.95f lies just below the double 0.95
        {std::nextafter(0.95f, 1.0f), true, false, 1.0f},
        {0.5f, false, false, 0.5f},
        {0.02f, false, false, 0.02f},
        {0.01f, false, true, 0.01f},  // 0.01f lies just below the double 0.01
        {0.0f, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        progress().set_fill_amount(c.fill);
        EXPECT_EQ(ui->isTapProgressEmpty(), c.empty) << c.fill;
        EXPECT_EQ(ui->isTapProgressFull(), c.full) << c.fill;
        EXPECT_EQ(progress().fill_amount(), c.after) << c.fill;
    }

    // Both ends clamp: 0.9 + 0.3 stops at 1 and 0.1 - 0.3 stops at 0. In between, the bar moves by
    // the full argument, unlike the brain scale below.
    progress().set_fill_amount(0.9f);
    ui->IncreaseProgress(0.3f);
    EXPECT_EQ(progress().fill_amount(), 1.0f);
    progress().set_fill_amount(0.1f);
    ui->DecreaseProgress(0.3f);
    EXPECT_EQ(progress().fill_amount(), 0.0f);
    progress().set_fill_amount(0.5f);
    ui->IncreaseProgress(0.08f);
    EXPECT_FLOAT_EQ(progress().fill_amount(), 0.58f);
}

TEST_F(Display, BrainScaleTweensFromTheFillAtTheCall) {
    brain().set_fill_amount(0.5f);
    // The bar moves by two thirds of the argument, so 0.3 gives 0.2 here and 0.15 gives 0.1 below.
    ui->IncreaseBrainScale(0.3f);  // towards 0.5 + 0.2
    Run(0.5f);
    const float halfway = brain().fill_amount();
    EXPECT_GT(halfway, 0.5f);
    EXPECT_LT(halfway, 0.7f);
    // A second tween starts from where the first has got to, and both run to their own ends.
    ui->IncreaseBrainScale(0.15f);
    const float secondTarget = halfway + 0.1f;
    // Long enough for both tweens to finish. The second ends last, so its target stands and not
    // the first one's 0.7.
    Run(1.1f);
    EXPECT_NEAR(brain().fill_amount(), secondTarget, 1e-5f);
    EXPECT_EQ(ui->GetBrainScaleAmount(), brain().fill_amount());

    // Below 0 the image holds the bar at 0 until the tween ends there.
    brain().set_fill_amount(0.1f);
    // Aims at 0.1 - 0.2 = -0.1, so the tween passes 0 before it is done. The 60 frames cover 1.2
    // s, and once the bar has reached 0 it must stay there.
    ui->DecreaseBrainScale(0.3f);
    bool heldAtZero = false;
    for (int i = 0; i < 60; ++i) {
        engine.frame(kFrame);
        EXPECT_GE(brain().fill_amount(), 0.0f);
        if (brain().fill_amount() == 0.0f) heldAtZero = true;
        if (heldAtZero) {
            EXPECT_EQ(brain().fill_amount(), 0.0f);
        }
    }
    EXPECT_TRUE(heldAtZero);
}

TEST_F(Display, BrainScaleStandsStillWhilePaused) {
    brain().set_fill_amount(0.2f);
    ui->IncreaseBrainScale(0.3f);
    // Set after the tween has started, so it is a running tween that has to stand still. After 2 s
    // of frames it still has its whole way to go, from 0.2 to 0.4.
    engine.set_time_scale(0.0f);
    Run(2.0f);
    EXPECT_EQ(brain().fill_amount(), 0.2f);
    engine.set_time_scale(1.0f);
    Run(1.1f);
    EXPECT_NEAR(brain().fill_amount(), 0.4f, 1e-5f);
}

TEST_F(Display, HitEffectRisesThenFallsAndAcceptsANewFlashOnlyDuringTheFall) {
    ASSERT_EQ(vignette.intensity(), 0.0f);
    ui->ShowHitEffect();
    EXPECT_TRUE(ui->running);
    Run(0.24f);
    const float rising = vignette.intensity();
    EXPECT_GT(rising, 0.0f);
    ui->ShowHitEffect();  // during the rise: dropped
    // Brings the total to 0.52 s, just past the end of the first rise. Had the call at 0.24 s been
    // accepted, its own rise would still be going and running would be true.
    Run(0.28f);
    // Risen to 0.225 and the fall has begun; running is already false.
    EXPECT_FALSE(ui->running);
    EXPECT_LE(vignette.intensity(), 0.225f);
    EXPECT_GT(vignette.intensity(), 0.15f);

    ui->ShowHitEffect();  // during the fall: a new rise, the fall goes on beside it
    EXPECT_TRUE(ui->running);
    // One tween is the first flash's fall and the other is the new rise.
    EXPECT_EQ(engine.service<Tweens>().count(), 2u);
    // The new rise has just ended, hence a value near the 0.225 peak. The tolerance leaves room
    // for the start of its fall.
    Run(0.52f);
    EXPECT_NEAR(vignette.intensity(), 0.225f, 0.02f);
    Run(0.6f);
    EXPECT_EQ(vignette.intensity(), 0.0f);
    EXPECT_EQ(engine.service<Tweens>().count(), 0u);
}

TEST_F(Display, HitEffectWithoutAVignetteDoesNothing) {
    vignette.profile()->remove_vignette();
    const std::size_t tweens = engine.service<Tweens>().count();
    ui->ShowHitEffect();
    // Called twice to show that the first call did not leave running set or a tween behind.
    ui->ShowHitEffect();
    EXPECT_FALSE(ui->running);
    EXPECT_EQ(engine.service<Tweens>().count(), tweens);
}

TEST_F(Display, StreakPromptBlinksWithAWholeDegreeTilt) {
    // Hidden first, so that the checks below prove ShowStreakUI turns them on.
    ui->progressHolder->set_active(false);
    ui->streakText->game_object().set_active(false);
    const std::size_t routines = engine.routine_count();
    ui->ShowStreakUI();
    EXPECT_TRUE(ui->progressHolder->active_self());
    EXPECT_TRUE(ui->progressImage->game_object().active_self());
    EXPECT_TRUE(ui->streakText->game_object().active_self());
    EXPECT_EQ(progress().fill_amount(), 0.5f);
    EXPECT_EQ(engine.routine_count(), routines + 1);

    auto* rect = ui->streakText->get_component<RectTransform>();
    std::vector<std::string> shown;
    std::vector<int> tilts;
    for (int i = 0; i < 1000; ++i) {
        engine.frame(0.01f);
        // Records the text just when it changes, so shown lists the phases in order however many
        // frames each lasts.
        if (shown.empty() || shown.back() != ui->streakText->text) {
            shown.push_back(ui->streakText->text);
            if (ui->streakText->text.empty()) {
                const float z = rect->rotation_z();
                // Maps the angle to a signed one, so that 330 becomes -30 and the range check
                // works on both sides of zero.
                const float signedZ = z > 180.0f ? z - 360.0f : z;
                const float whole = std::round(signedZ);
                EXPECT_NEAR(signedZ, whole, 1e-3f);
                EXPECT_GE(whole, -30.0f);
                EXPECT_LE(whole, 30.0f);
                tilts.push_back(static_cast<int>(whole));
                EXPECT_NEAR(rect->transform().local_euler_angles().x, 0.0f, 1e-3f);
            }
        }
    }
    // Empty at first, then "Tap" for a quarter second and nothing for a quarter second: 10 s give about
    // 20 of each.
    ASSERT_GE(shown.size(), 36u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], i % 2 == 0 ? "" : "Tap") << i;
    }
    // Sorting is needed because std::unique drops equal neighbours only. More than five distinct
    // values show that the tilt varies from blink to blink.
    std::sort(tilts.begin(), tilts.end());
    EXPECT_GT(std::unique(tilts.begin(), tilts.end()) - tilts.begin(), 5);

    // Hides the text object without stopping its routine, which is why the next ShowStreakUI
    // raises the count to two.
    ui->HideStreakText();
    EXPECT_FALSE(ui->streakText->game_object().active_self());
    ui->ShowStreakUI();
    EXPECT_EQ(engine.routine_count(), routines + 2);  // the first keeps running too
    ui->HideProgress();
    EXPECT_FALSE(ui->progressImage->game_object().active_self());
    EXPECT_FALSE(ui->progressHolder->active_self());
}

TEST_F(Display, TurboBadgePunchesAndHidesItself) {
    ui->ShowTurbo();
    EXPECT_TRUE(ui->Turbo->active_self());
    Run(0.3f);
    // Mid-punch the scale is off 1. By 1.3 s the badge is hidden with its scale back at exactly 1,
    // so the next punch starts from the normal size.
    EXPECT_NE(ui->Turbo->transform().local_scale(), glm::vec3(1.0f));
    Run(1.0f);
    EXPECT_FALSE(ui->Turbo->active_self());
    EXPECT_EQ(ui->Turbo->transform().local_scale(), glm::vec3(1.0f));
}

TEST_F(Display, ResultPanelsHideTheLevelDisplay) {
    // Build leaves this inactive and the streak text may be empty, so both are set here to make
    // the checks after the win mean something.
    ui->BrainScaleGO->set_active(true);
    ui->streakText->text = "Tap";
    ui->ShowGameWonPanel();
    EXPECT_TRUE(ui->gameOverWonPanel->active_self());
    EXPECT_FALSE(ui->gameOverLostPanel->active_self());
    EXPECT_FALSE(ui->AllStartsUI->active_self());
    EXPECT_FALSE(ui->currentLevelText->game_object().active_self());
    EXPECT_FALSE(ui->progressImage->game_object().active_self());
    EXPECT_FALSE(ui->progressHolder->active_self());
    EXPECT_EQ(ui->streakText->text, "");
    EXPECT_TRUE(ui->BrainScaleGO->active_self());

    ui->ShowGameOverPanel();
    EXPECT_TRUE(ui->gameOverLostPanel->active_self());
    EXPECT_TRUE(ui->gameOverWonPanel->active_self());  // neither hides the other
    // Takes down the lost panel and leaves the won panel up.
    ui->HideGameOverPanelPanel();
    EXPECT_FALSE(ui->gameOverLostPanel->active_self());
    EXPECT_TRUE(ui->gameOverWonPanel->active_self());
}

}  // namespace
}  // namespace fr::test
