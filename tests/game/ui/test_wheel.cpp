/*
 * Checks the luck wheel from pure arithmetic up to the payout. Two static functions give the angle
 * for a moment in time and the multiplier for an angle; the fixtures then check that a tap joins
 * them, stopping the wheel, reading its angle and crediting the stage money times the band. Angles
 * are set signed but read back between 0 and 360, so -3 becomes 357, and the bands are defined on
 * the read-back form. The last test covers the reward buttons, which pay after an ad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/economy/number_text.hpp"
#include "interface_scene.hpp"
#include "engine/sdk/ad_sdk.hpp"

namespace fr::test {
namespace {

// The bands mirror around zero: x5 in the middle, x3 beside it, x2 outermost and 0 beyond. Shared
// edges go to the first match, so 6.5 is x5 and 17.5 is x3, but 354 is x3 and not x5.
TEST(WheelBands, ReadBackAnglesPickTheFirstBandThatHolds) {
    struct Case {
        float angle;
        int multiplier;
    };
    // The -1 case gives 0 although 359 would lie in the x5 band: the function does not wrap
    // negative angles, so callers must pass the read-back form.
    const std::vector<Case> cases = {
        {20.0f, 2},
        {17.5f, 3},
        {6.5f, 5},
        {0.0f, 5},
        {17.6f, 2},
        {27.9f, 2},
        {28.0f, 0},
        {100.0f, 0},
        {332.0f, 0},
        {332.1f, 2},
        {340.0f, 2},
        {343.3f, 2},
        {std::nextafter(343.3f, 360.0f), 3},
        {350.0f, 3},
        {354.0f, 3},
        {354.1f, 5},
        {355.0f, 5},
        {360.0f, 5},
        {6.6f, 3},
        {-1.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UIManager::WheelMultiplier(c.angle), c.multiplier) << c.angle;
    // The single-precision value nearest 343.3 lies below the double bound.
    EXPECT_LT(static_cast<double>(343.3f), 343.3);
}

TEST(WheelSwing, PingPongsBetweenTheLimits) {
    const float lo = -28.0f, hi = 28.0f, speed = 80.0f;
    // There and back is 2 × 56 degrees at 80 degrees a second, or 1.4 s. A quarter of that, 0.35
    // s, covers 28 degrees, from -28 to 0.
    const double period = 2.0 * (hi - lo) / speed;
    EXPECT_FLOAT_EQ(UIManager::WheelAngle(0.0, lo, hi, speed), lo);
    EXPECT_FLOAT_EQ(UIManager::WheelAngle(period / 4, lo, hi, speed), 0.0f);
    EXPECT_FLOAT_EQ(UIManager::WheelAngle(period / 2, lo, hi, speed), hi);
    EXPECT_FLOAT_EQ(UIManager::WheelAngle(3 * period / 4, lo, hi, speed), 0.0f);
    // Near a whole period, rounding can put the remainder on either side of the turn, hence a
    // tolerance here and a wider one after ten periods.
    EXPECT_NEAR(UIManager::WheelAngle(period, lo, hi, speed), lo, 1e-4f);
    EXPECT_NEAR(UIManager::WheelAngle(10 * period + period / 2, lo, hi, speed), hi, 1e-3f);
    // The step does not divide the 1.4 s period evenly, so successive swings are sampled at
    // different points.
    for (double t = 0; t < 20; t += 0.013) {
        const float a = UIManager::WheelAngle(t, lo, hi, speed);
        EXPECT_GE(a, lo);
        EXPECT_LE(a, hi);
    }
    // Limits the wrong way round or equal: the wheel stays at the lower one.
    EXPECT_EQ(UIManager::WheelAngle(1.3, 10.0f, 10.0f, speed), 10.0f);
    // The lower limit means the one passed as lo, which is 10 here, and not the smaller number
    // -10.
    EXPECT_EQ(UIManager::WheelAngle(1.3, 10.0f, -10.0f, speed), 10.0f);
}

class Wheel : public InterfaceTest {
protected:
    void SetUp() override { Load(); }
    float angle() const { return ui->luckWheelController->rotation_z(); }
    // Undoes the read-back, turning 357 into -3, so the angle can be compared with WheelAngle's
    // signed result.
    float signed_angle() const { return angle() > 180.0f ? angle() - 360.0f : angle(); }
    // Sets the angle and marks the wheel untapped, so the next tap counts as a first one. No frame
    // runs between this and the tap in the tests that use it.
    void Stop(float at) {
        ui->luckWheelController->set_rotation_z(at);
        ui->isLuckWheelClicked = false;
    }
};

TEST_F(Wheel, SwingsOnlyWhileTheLevelIsWonAndUntapped) {
    ui->luckWheelController->set_rotation_z(5.0f);
    Run(0.5f);
    EXPECT_NEAR(angle(), 5.0f, 1e-3f);  // still

    controller->isGameWon = true;
    engine.frame(kFrame);
    // The angle is a function of game time, not a step added to the last one: the wheel leaves the
    // 5 set above and jumps onto the curve in one frame.
    const float expected =
        UIManager::WheelAngle(engine.time(), ui->minWheelRotation, ui->maxWheelRotation, ui->WheelSpeed);
    EXPECT_NEAR(signed_angle(), expected, 1e-3f);
    EXPECT_NEAR(ui->luckWheelController->transform().local_euler_angles().x, 0.0f, 1e-3f);

    // Stands still while paused.
    engine.set_time_scale(0.0f);
    // Game time stands still at scale 0, so the same time gives the same angle.
    const float paused = angle();
    Run(0.3f);
    EXPECT_EQ(angle(), paused);
    engine.set_time_scale(1.0f);
    Run(0.1f);
    EXPECT_NE(angle(), paused);

    ui->LuckWheelClikced();
    EXPECT_FALSE(controller->isGameWon);
    const float stopped = angle();
    // The tap cleared this flag; raising it again leaves the tapped state as the one thing holding
    // the wheel.
    controller->isGameWon = true;  // the tap keeps it stopped for the rest of the pass
    Run(0.5f);
    EXPECT_EQ(angle(), stopped);
}

TEST_F(Wheel, TapShowsTheBandAndCreditsTheMultipliedStageMoneyOnce) {
    // Three coins: 1 + 2 + 3 into the total, 1 each into the stage money; the finale adds the stage money.
    for (double coins : {1.0, 2.0, 3.0}) {
        store().AddMoneyToTotal(coins);
        store().AddStageMoney(1);
    }
    store().AddStageMoneyToTotal();
    // 1 + 2 + 3 = 6 from the coins, plus 3 of stage money from the finale.
    ASSERT_EQ(store().totalMoney, 9);

    controller->isGameWon = true;
    ui->luckWheelController->set_rotation_z(-3.0f);  // read back as 357: x5
    ui->isLuckWheelClicked = false;
    ui->LuckWheelClikced();
    EXPECT_TRUE(ui->isLuckWheelClicked);
    EXPECT_TRUE(ui->luckWheelArrowAnimator->get_bool("isClicked"));
    EXPECT_EQ(ui->multipliedStageMoney->text, "x5");
    // Three of stage money times 5. As the finale has already paid the 3, the tap adds 15 - 3 = 12
    // to the total of 9.
    EXPECT_EQ(ui->multipliedMoney, 15);
    // The level's coins count five times in all: 3 from the finale and 12 from the wheel.
    EXPECT_EQ(store().totalMoney, 6 + 15);
    // No frame has run since the tap, so the save and both captions are the work of the tap
    // itself.
    EXPECT_EQ(prefs().get_string("score"), "21");
    EXPECT_EQ(ui->money->text, "21 ");
    EXPECT_EQ(ui->stageMoney->text, "3 ");
    EXPECT_FALSE(controller->isGameWon);

    // A second tap repeats the caption and pays nothing more.
    ui->LuckWheelClikced();
    EXPECT_EQ(ui->multipliedStageMoney->text, "x5");
    EXPECT_EQ(store().totalMoney, 21);
    EXPECT_FALSE(controller->isGameWon);
}

TEST_F(Wheel, EachBandMultipliesTheStageMoney) {
    struct Case {
        float signedAngle;
        const char* caption;
        double multiplied;
    };
    // Negative angles reach the left-hand bands through the read-back: -20 is 340, x2, and 4 × 2 =
    // 8; -5 is 355, x5, and 4 × 5 = 20.
    for (const Case& c : std::vector<Case>{{20.0f, "x2", 8.0},
                                           {-20.0f, "x2", 8.0},
                                           {-10.0f, "x3", 12.0},
                                           {10.0f, "x3", 12.0},
                                           {-5.0f, "x5", 20.0},
                                           {3.0f, "x5", 20.0}}) {
        store().currentStageMoney = 4;
        // Emptied each round, or the caption left by the previous case could satisfy a case of the
        // same band.
        ui->multipliedStageMoney->text = "";
        Stop(c.signedAngle);
        ui->LuckWheelClikced();
        EXPECT_EQ(ui->multipliedStageMoney->text, c.caption) << c.signedAngle;
        EXPECT_EQ(ui->multipliedMoney, c.multiplied) << c.signedAngle;
    }
}

TEST_F(Wheel, TapBetweenTheBandsChangesNothingAndPaysNothing) {
    store().AddStageMoney(4);
    ui->multipliedStageMoney->text = "x?";
    // 28 and 332, which is -28, are the outer edges of the x2 bands and do not belong to them.
    for (float at : {28.0f, 100.0f, 332.0f}) {
        Stop(at);
        ui->LuckWheelClikced();
        EXPECT_EQ(ui->multipliedStageMoney->text, "x?") << at;
        EXPECT_EQ(ui->multipliedMoney, 0.0) << at;
    }
    EXPECT_EQ(store().totalMoney, 0);
    // The missing key shows that a tap outside the bands does not even save an unchanged total.
    EXPECT_FALSE(prefs().has_key("score"));
}

class Rewards : public InterfaceTest {
protected:
    // Every request is filled and no display fails, which takes chance out of the payouts. The
    // settings go in before the scene is loaded.
    void SetUp() override {
        AdSettings settings;
        settings.fill_rate = 1.0;
        settings.display_failure_rate = 0.0;
        engine.service<AdSdk>().configure(settings);
        Load();
    }
    bool RewardedReady() { return engine.service<AdSdk>().rewarded().is_ready("rewarded"); }
};

TEST_F(Rewards, ButtonsPayThroughTheAdManager) {
    struct Case {
        std::function<void()> press;
        double pays;
    };
    const std::vector<Case> cases = {{[this] { ui->SkipLevel(); }, 10},
                                     {[this] { ui->rewardSkipLevel(); }, 10},
                                     {[this] { ui->ShowReward(); }, 10},
                                     {[this] { ui->Doublecoins(); }, 20}};
    for (const Case& c : cases) {
        // Each button needs a loaded ad, so every round waits for one. The cap of 1000 frames
        // turns an ad that never loads into a failed assertion and not an endless loop.
        for (int i = 0; i < 1000 && !RewardedReady(); ++i) engine.frame(kFrame);
        ASSERT_TRUE(RewardedReady());
        const double before = store().totalMoney;
        c.press();
        // The reward does not come with the press: the ad has to run its course first, and these
        // ten seconds give it time.
        Run(10.0f);
        EXPECT_EQ(store().totalMoney, before + c.pays);
        EXPECT_EQ(ui->money->text, money_caption_text(store().totalMoney));
    }
    // None of them changes the level or the panels.
    EXPECT_EQ(controller->currentLevel, 1);
    EXPECT_FALSE(ui->gameOverLostPanel->active_self());
    EXPECT_FALSE(ui->gameOverWonPanel->active_self());
}

}  // namespace
}  // namespace fr::test
