/*
 * Runs the character's scripted sequences in simulated time and checks them just before and just
 * after the moments where their state changes. The finale tests share one path: start play, set
 * the gauge, touch the "Win" line, then advance to times measured from that contact or from the
 * moment the tapping ended. The gauge at the contact picks the losing or the winning path, and the
 * winning path needs taps before it goes on to the bars, the coins and the won panel. The ice
 * cycle and the coin pool are tested separately. Simulated time runs forward, so checks must be
 * made in ascending order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/scene_loader.hpp"
#include "player_rig.hpp"

namespace fr::test {
namespace {

// Reads the value back from the model's own material, so a test sees what the ice cycle last wrote
// there. The model must carry a SkinnedMeshRenderer, because the pointer is used unchecked.
float ice_property(PlayerRig& r) {
    auto* renderer = r.model->get_component<SkinnedMeshRenderer>();
    return renderer->material()->get_float(CharacterControl::kIceProperty);
}

// Idle and flying coins are both children of coinTarget, so the active flag is what tells them
// apart; each active child adds 1 to the sum.
int active_coins(PlayerRig& r) {
    int n = 0;
    for (auto* c : r.coinTarget->children()) n += c->active_self();
    return n;
}

// Looks at root objects only and returns the first match. The null result matters: the finale test
// uses it to prove that the confetti has not been spawned yet.
GameObject* root_named(PlayerRig& r, const std::string& name) {
    for (auto* o : r.engine.roots()) {
        if (o->name() == name) return o;
    }
    return nullptr;
}

class SequenceTest : public ::testing::Test {
protected:
    // Touches the "Win" line with the gauge at `fill`; returns the time of the contact.
    double win_at(float fill) {
        // Set to true first, so that a later false can only come from the sequence started by the
        // contact.
        r.gc->isGameStarted = true;
        r.brainScale->set_fill_amount(fill);
        r.control->on_trigger_enter(r.tagged("Win"));
        return r.engine.time();
    }
    // Taps every other frame until the tapping ends; returns the time it ended.
    double tap_until_full() {
        // The 200-frame cap turns a tapping phase that never ends into a failed expectation below
        // instead of an endless loop.
        for (int i = 0; i < 200 && r.control->startEndTaping; ++i) {
            if (i % 2 == 0) r.tap();
            r.frames(1);
        }
        EXPECT_FALSE(r.control->startEndTaping);
        return r.engine.time();
    }
    // Turns an absolute time into the remaining duration, so rounding to whole frames in one step
    // does not add up over a long timeline. The time must not lie in the past.
    void run_to(double time) { r.run(time - r.engine.time()); }

    PlayerRig r;
};

TEST_F(SequenceTest, PlayBeginsWithTheActiveBonusBarTheRunTriggerAndTheIceCycle) {
    // Cleared beforehand so that the CanMove() check below proves that starting play turns
    // movement on.
    r.control->canMove = false;
    const auto routines = r.engine.routine_count();
    r.start_play();
    EXPECT_EQ(CharacterControl::instance.get(), r.control);
    EXPECT_EQ(r.control->honeyWinScene.get(), r.bonusBar);
    EXPECT_EQ(r.control->honeyWinSceneAnimator.get(), r.bonusAnimator);
    EXPECT_TRUE(r.control->CanMove());
    EXPECT_TRUE(r.animator->is_trigger_set("Run"));
    EXPECT_EQ(r.engine.routine_count(), routines + 1) << "the ice cycle waits for the gauge";
    EXPECT_TRUE(r.movement->isGameStarted);
    EXPECT_EQ(r.follower->speed, r.movement->forwardSpeed);
}

TEST_F(SequenceTest, IceCycleFreezesAboveAndMeltsBelowTheStrictBound) {
    // Switched off so that finding it active later proves that a completed freeze turned it on.
    r.snow->set_active(false);
    r.start_play();
    r.brainScale->set_fill_amount(0.95f);
    r.run(2.0);
    EXPECT_EQ(ice_property(r), 0.0f) << "exactly 0.95 does not freeze";
    EXPECT_FALSE(r.iceCover->is_showing);

    r.brainScale->set_fill_amount(0.96f);
    // The property climbs by about 1 per second: roughly 0.5 here, and after 1.1 seconds in total
    // it has stopped at 1.
    r.run(0.5);
    EXPECT_NEAR(ice_property(r), 0.5f, 0.05f);
    EXPECT_FALSE(r.turbo->active_self());
    r.run(0.6);
    EXPECT_NEAR(ice_property(r), 1.0f, 0.03f);
    // The cover may still be appearing or may already have finished, so either state is accepted.
    EXPECT_TRUE(r.iceCover->is_showing || r.iceCover->threshold == 1.0f);
    EXPECT_TRUE(r.turbo->active_self());
    EXPECT_TRUE(r.snow->active_self());

    r.brainScale->set_fill_amount(0.95f);
    r.run(1.0);
    EXPECT_TRUE(r.snow->active_self()) << "exactly 0.95 does not melt";
    // The melt is measured from the value actually reached, which may differ slightly from 1.
    const float frozen = ice_property(r);

    r.brainScale->set_fill_amount(0.5f);
    r.run(0.04);
    EXPECT_FALSE(r.snow->active_self());
    r.run(1.5);
    // Melting lowers the property by 0.3 per second, so 1.5 seconds take off 0.45. The extra 0.04
    // seconds run above cost about 0.012, which the tolerance absorbs.
    EXPECT_NEAR(ice_property(r), frozen - 0.3f * 1.5f, 0.03f);
    EXPECT_FALSE(r.iceCover->is_hiding);
    r.run(1.6);
    // About 3.14 seconds have passed, yet the drop is 0.9 and not 0.94: the melt stops after 3
    // seconds and leaves about 0.1 of the ice value.
    EXPECT_NEAR(ice_property(r), frozen - 0.9f, 0.03f);
    EXPECT_TRUE(r.iceCover->is_hiding);
}

TEST_F(SequenceTest, AGaugeRisingDuringTheMeltFreezesOnlyAfterTheMelt) {
    r.snow->set_active(false);
    r.start_play();
    r.brainScale->set_fill_amount(1.0f);
    r.run(1.2);
    r.brainScale->set_fill_amount(0.5f);
    r.run(1.0);
    r.brainScale->set_fill_amount(1.0f);
    r.run(1.9);  // still melting
    EXPECT_FALSE(r.snow->active_self());
    EXPECT_NEAR(ice_property(r), 1.0f - 0.3f * 2.9f, 0.04f);
    r.run(0.3);  // the melt ended; a new freeze climbs from 0
    EXPECT_LT(ice_property(r), 0.3f);
    EXPECT_FALSE(r.snow->active_self());
    r.run(1.0);
    EXPECT_TRUE(r.snow->active_self());
    EXPECT_NEAR(ice_property(r), 1.0f, 0.03f);
}

TEST_F(SequenceTest, LowGaugeFinaleShowsTheLostPanelAfterFiveAndAHalfSeconds) {
    EXPECT_FALSE(r.lostPanel->active_self());
    r.start_play();
    // Just under the bound: the winning cases below include a gauge of exactly 0.5.
    const double t0 = win_at(0.49f);
    EXPECT_FALSE(r.gc->isGameStarted);
    run_to(t0 + 0.3);
    EXPECT_NEAR(r.cameraTarget->transform().local_position().x, 0.632f, 1e-5f);
    EXPECT_EQ(live_virtual_camera(r.engine), r.finaleCam);
    EXPECT_EQ(r.finaleCam->priority, 25);
    // Each step of the losing path is bracketed by 0.05 seconds on both sides: the bars at 2.5,
    // the "Fluid" trigger at 3.0 and the lost panel at 5.5 seconds after the contact.
    run_to(t0 + 2.45);
    EXPECT_FALSE(r.bonusBar->child(0)->active_self());
    run_to(t0 + 2.55);
    EXPECT_NEAR(r.cameraTarget->transform().local_position().y, 0.097f, 1e-5f);
    EXPECT_TRUE(r.bonusBar->child(0)->active_self());
    EXPECT_TRUE(r.bonusBar->child(2)->active_self());
    EXPECT_TRUE(r.model->active_self()) << "the losing path keeps the model";
    run_to(t0 + 2.95);
    EXPECT_EQ(r.bonusAnimator->trigger_count("Fluid"), 0);
    run_to(t0 + 3.05);
    EXPECT_EQ(r.bonusAnimator->trigger_count("Fluid"), 1);
    run_to(t0 + 5.45);
    EXPECT_FALSE(r.lostPanel->active_self());
    run_to(t0 + 5.55);
    EXPECT_TRUE(r.lostPanel->active_self());
    EXPECT_FALSE(r.gc->isGameOver) << "the flags are not touched";
    EXPECT_FALSE(r.control->startEndTaping);
    // Runs well past the lost panel to show that the won panel does not follow it.
    run_to(t0 + 10);
    EXPECT_FALSE(r.wonPanel->active_self());
}

struct WinCase {
    float fill;
    const char* move_top;
    // These expectations scale with the gauge: top is 1.6 x fill, rise_seconds is 3 / fill and
    // bar_scale is 219 x fill. A fill of 0.5 gives 0.8, 6 seconds and 109.5.
    float top, rise_seconds, bar_scale;
};

class WinningFinale : public SequenceTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinningFinale, TappingToFullRaisesTheBarsSendsCoinsAndOpensTheWonPanel) {
    const WinCase& c = GetParam();
    r.control->levelScore = 3;
    r.score->currentStageMoney = 4;
    const double total = r.score->totalMoney;
    r.start_play();
    r.frames(1);
    const auto objects = r.engine.object_count() + 1;  // the "Win" line
    const double t0 = win_at(c.fill);

    run_to(t0 + 0.55);
    EXPECT_NEAR(r.cameraTarget->transform().local_position().x, 0.632f, 1e-5f);
    run_to(t0 + 2.45);
    EXPECT_TRUE(r.model->active_self());
    EXPECT_FALSE(r.control->startEndTaping);
    run_to(t0 + 2.55);
    EXPECT_FALSE(r.model->active_self());
    EXPECT_TRUE(r.bonusBar->child(0)->active_self());
    EXPECT_TRUE(r.bonusBar->child(2)->active_self());
    EXPECT_TRUE(r.control->startEndTaping);
    EXPECT_EQ(r.control->honey_bar(), r.honeyBar);

    // The winning path waits for the tapping to finish, so the later steps are timed from here and
    // no longer from the contact.
    const double full = tap_until_full();
    EXPECT_GT(r.bonusAnimator->trigger_count("Solid"), 3);
    EXPECT_TRUE(r.engine.log().contains(c.move_top));
    EXPECT_FALSE(r.progress->game_object().active_self());

    // Checks at times after the bar was full, run in time order.
    std::vector<std::pair<double, std::function<void()>>> checks{
        {0.5, [&] { EXPECT_EQ(r.clip_plays("honey"), 0); }},
        {0.7, [&] { EXPECT_EQ(r.clip_plays("honey"), 1); }},
        {3.8,
         [&] {
             EXPECT_LT(r.honeyBar->transform().local_scale().y, c.bar_scale);
             EXPECT_EQ(root_named(r, "confetti"), nullptr);
         }},
        {3.95, [&] { EXPECT_NEAR(r.honeyBar->transform().local_scale().y, c.bar_scale, 1e-3f); }},
        {c.rise_seconds - 0.1,
         [&] { EXPECT_LT(r.cameraTarget->transform().local_position().y, c.top - 1e-4f); }},
        {c.rise_seconds + 0.05,
         [&] { EXPECT_NEAR(r.cameraTarget->transform().local_position().y, c.top, 1e-5f); }},
        {4.55,
         [&] {
             GameObject* confetti = root_named(r, "confetti");
             // The assertion returns from this lambda only, which protects the dereferences below
             // while the later checks still run.
             ASSERT_NE(confetti, nullptr);
             EXPECT_NEAR(confetti->transform().position().x, r.cameraTarget->transform().position().x, 1e-5f);
             // The confetti is turned so that its local up axis points along negative z.
             EXPECT_NEAR((confetti->transform().rotation() * glm::vec3(0, 1, 0)).z, -1.0f, 1e-5f);
             EXPECT_FALSE(r.shown->active_self());
             EXPECT_EQ(active_coins(r), 0);
         }},
        {5.05,
         [&] {
             EXPECT_TRUE(r.shown->active_self());
             EXPECT_TRUE(r.engine.log().contains("Score: 3"));
             EXPECT_EQ(active_coins(r), 3);
             EXPECT_FALSE(r.wonPanel->active_self());
         }},
        {7.05,
         [&] {
             EXPECT_TRUE(r.wonPanel->active_self());
             EXPECT_EQ(r.score->totalMoney, total + 4.0) << "the stage money is credited";
             EXPECT_EQ(r.control->honey_bar(), nullptr);
             // Coins leave about 5 seconds after the bar is full and fly for at most 2, so all of
             // them are back by 7.05.
             EXPECT_EQ(active_coins(r), 0) << "every coin landed and went back to the pool";
             EXPECT_EQ(r.control->coinsQueue.size(), 10u);
             EXPECT_EQ(r.engine.object_count(), objects + 1) << "only the confetti was spawned";
             EXPECT_FALSE(r.lostPanel->active_self());
         }},
    };
    // The position of the two rise checks depends on the case: with rise_seconds 3 they fall at
    // 2.9 and 3.05, before the bar checks, and with 6 at 5.9 and 6.05, after the coins. Unsorted,
    // run_to would be asked to go back in time.
    std::stable_sort(checks.begin(), checks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [at, check] : checks) {
        run_to(full + at);
        SCOPED_TRACE(at);
        check();
    }
    EXPECT_FALSE(r.gc->isGameOver);
}

INSTANTIATE_TEST_SUITE_P(Fills, WinningFinale,
                         ::testing::Values(WinCase{0.5f, "Move Top: 0.385", 0.8f, 6.0f, 0.5f * 219.0f},
                                           WinCase{1.0f, "Move Top: 0.75", 1.6f, 3.0f, 219.0f}));

// One row per unusual input. The coin count is the whole part of the level score held between 0
// and the pool size of 10: 7.9 sends 7, -4 and NaN send none, and 3e9, which does not fit a 32-bit
// int, sends 10. The logged score keeps its unrounded value.
struct OddFinale {
    double levelScore;
    float topFill;  // the gauge when the tapping is full
    int coins;
    const char* scoreLine;
};

class OddWinningFinale : public SequenceTest, public ::testing::WithParamInterface<OddFinale> {};

// An emptied gauge (the rise would take 3 / 0 seconds) or an odd level score still end on the won panel.
TEST_P(OddWinningFinale, StillEndsOnTheWonPanel) {
    const OddFinale& c = GetParam();
    r.control->levelScore = c.levelScore;
    r.start_play();
    r.frames(1);
    r.engine.log().clear();  // the rig's own warnings
    const double t0 = win_at(0.8f);
    run_to(t0 + 2.55);
    ASSERT_TRUE(r.control->startEndTaping);
    // Changed after the contact at 0.8 has already chosen the winning path, so only the rise sees
    // this value.
    r.brainScale->set_fill_amount(c.topFill);
    const float cameraY = r.cameraTarget->transform().local_position().y;
    const double full = tap_until_full();
    run_to(full + 5.05);
    EXPECT_TRUE(r.engine.log().contains(c.scoreLine));
    EXPECT_EQ(active_coins(r), c.coins);
    run_to(full + 7.05);
    EXPECT_TRUE(r.wonPanel->active_self());
    EXPECT_FALSE(r.lostPanel->active_self());
    // Covers 1e-39 as well as 0: 3 / 1e-39 is 3e39, beyond the float range. The exact comparison
    // would also fail on a NaN position.
    if (c.topFill < 1e-30f) {
        EXPECT_EQ(r.cameraTarget->transform().local_position().y, cameraY) << "an empty gauge raises nothing";
    }
    for (const auto& line : r.engine.log().lines()) {
        EXPECT_EQ(line.text.find("Tweens:"), std::string::npos) << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OddWinningFinale,
                         ::testing::Values(OddFinale{100000.0, 0.0f, 10, "Score: 100000"},
                                           OddFinale{3.0, 1e-39f, 3, "Score: 3"},
                                           OddFinale{std::nan(""), 0.5f, 0, "Score: NaN"},
                                           OddFinale{3e9, 1.0f, 10, "Score: 3000000000"},
                                           OddFinale{-4.0, 1.0f, 0, "Score: -4"},
                                           OddFinale{7.9, 1.0f, 7, "Score: 7.9"}));

TEST_F(SequenceTest, AnEmptyTapProgressLosesTheFinaleOnceAndForGood) {
    const double total = r.score->totalMoney;
    r.start_play();
    const double t0 = win_at(0.8f);
    run_to(t0 + 2.55);
    ASSERT_TRUE(r.control->startEndTaping);
    // No taps: 0.5 drains at 0.2 per second to 0.01 in about 2.45 seconds.
    run_to(t0 + 2.5 + 2.4);
    EXPECT_TRUE(r.control->startEndTaping);
    // Tapping opens about 2.5 seconds after the contact and the drain takes 2.45, so the loss
    // falls between the two checks at 2.4 and 2.5.
    run_to(t0 + 2.5 + 2.5);
    EXPECT_FALSE(r.control->startEndTaping);
    EXPECT_TRUE(r.control->tapping_lost());
    const double lost = r.engine.time();

    for (int i = 0; i < 20; ++i) {  // tapping after the loss changes nothing
        r.tap();
        r.frames(1);
    }
    EXPECT_LE(r.progress->fill_amount(), 0.01f);
    // The recorded time trails the real loss by up to 0.1 seconds, so the 3-second delay is
    // checked with a margin on both sides.
    run_to(lost + 2.9);
    EXPECT_FALSE(r.gc->isGameOver);
    run_to(lost + 3.1);
    EXPECT_TRUE(r.gc->isGameOver);
    EXPECT_TRUE(r.lostPanel->active_self());
    run_to(lost + 15);
    EXPECT_EQ(r.bonusAnimator->trigger_count("Fluid"), 1) << "exactly one lost-tapping sequence";
    EXPECT_FALSE(r.wonPanel->active_self());
    EXPECT_EQ(r.score->totalMoney, total);
    EXPECT_FALSE(r.engine.log().contains("Score: 0"));
    EXPECT_EQ(r.control->honey_bar(), nullptr);
}

TEST(CoinPool, ASceneFileMayNotAskForAnAbsurdPool) {
    Engine engine;
    engine.log().set_echo(false);
    engine.types().add<CharacterControl>();
    const auto result = load_objects_from_string(
        engine, R"({"objects": [{"name": "Runner", "components": [{"type": "CharacterControl",
            "maxCoins": 2000000000}]}]})");
    // Stops the test here if loading succeeded, since the message is only of interest for a failed
    // load.
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.message().find("/Runner: CharacterControl.maxCoins: expected a count of at most 1000, "
                                    "got number 2000000000"),
              std::string::npos)
        << result.message();
}

TEST(CoinPool, IsFilledOnceAndSendsAtMostItsSize) {
    PlayerRig r(2);
    ASSERT_EQ(r.control->coinsQueue.size(), 2u);
    for (auto& coin : r.control->coinsQueue) {
        EXPECT_EQ(coin->parent(), r.coinTarget);
        EXPECT_FALSE(coin->active_self());
        EXPECT_EQ(coin->get_component<RectTransform>()->anchored_position(), glm::vec2(250, -350));
        EXPECT_EQ(coin->transform().local_scale(), glm::vec3(1));
    }
    const auto objects = r.engine.object_count();
    // Asking for 7 coins from a pool of 2 sends 2 and creates none. The queue holds idle coins
    // only, so it is empty until the flights end.
    r.control->AnimateCoins(7);
    EXPECT_EQ(active_coins(r), 2);
    EXPECT_TRUE(r.control->coinsQueue.empty());
    for (auto* coin : r.coinTarget->children()) {
        // Coins scatter from the resting place (250, -350) by -250 to 249 on each axis, which
        // gives x from 0 to 499 and y from -600 to -101.
        const glm::vec2 p = coin->get_component<RectTransform>()->anchored_position();
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 499.0f);
        EXPECT_GE(p.y, -600.0f);
        EXPECT_LE(p.y, -101.0f);
    }
    r.run(1.65);
    EXPECT_EQ(active_coins(r), 2) << "a flight lasts 1.7 to 2 seconds";
    r.run(0.4);
    EXPECT_EQ(active_coins(r), 0);
    EXPECT_EQ(r.control->coinsQueue.size(), 2u);
    EXPECT_NEAR(r.coinTarget->child(0)->transform().position().x, r.coinTarget->transform().position().x,
                1e-4f);
    // Zero and negative requests must leave the pool untouched.
    r.control->AnimateCoins(0);
    r.control->AnimateCoins(-3);
    EXPECT_EQ(active_coins(r), 0);
    EXPECT_EQ(r.engine.object_count(), objects);
}

}  // namespace
}  // namespace fr::test
