// The interface's feedback that only looks: the money counter's count and punch as flying coins land,
// a panel's way in on unscaled time, and the camera's moments.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/camera.hpp"
#include "engine/ui/button.hpp"
#include "game/economy/number_text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/camera_feel.hpp"
#include "game/ui/money_counter.hpp"
#include "game/ui/panel_intro.hpp"
#include "interface_scene.hpp"

namespace fr::test {
namespace {

// Adds no SetUp, so each test calls Load() itself before it uses ui or store().
class FeedbackTest : public InterfaceTest {};

TEST_F(FeedbackTest, TheCounterCountsUpCoinByCoinWhileTheCaptionKeepsTheTotal) {
    Load();
    // Written straight to the store before the counter exists, so that the counter starts from a
    // known total of 100 with 40 of stage pay to come.
    store().totalMoney = 100.0;
    store().currentStageMoney = 40.0;
    GameObject& holder = engine.create_object("Holder");
    GameObject& target = engine.create_object("Target", &holder);
    std::vector<GameObject*> coins;
    for (int i = 0; i < 4; ++i) {
        coins.push_back(&engine.create_object("Coin", &target));
        // An inactive coin is one not in flight. Switching it on is the take-off and switching it
        // off again is the landing.
        coins.back()->set_active(false);
    }
    auto& counter = holder.add_component<MoneyCounter>();
    counter.caption = ui->money;
    counter.count = &engine.create_object("Count", &holder).add_component<Text>();
    counter.coinTarget = &target;
    Run(0.1f);
    EXPECT_EQ(counter.shown(), 100.0);

    for (GameObject* c : coins) c->set_active(true);  // take off
    Run(0.1f);
    coins[0]->set_active(false);
    coins[1]->set_active(false);  // two of four land
    // The punch is checked 0.04 s after the landing, while the holder is still enlarged. By the
    // end of the next 0.6 s its scale is back at 1.
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_GT(holder.transform().local_scale().x, 1.0f) << "a landing punches the counter";
    Run(0.6f);
    // Two of four coins bring in half of the 40, so 100 + 20 = 120.
    EXPECT_DOUBLE_EQ(counter.shown(), 120.0) << "half the coins, half the pay";
    EXPECT_EQ(counter.count->text, money_caption_text(120.0));
    EXPECT_EQ(ui->money->text, money_caption_text(100.0)) << "the caption keeps the total";
    EXPECT_FLOAT_EQ(holder.transform().local_scale().x, 1.0f) << "the punch is over";

    coins[2]->set_active(false);
    coins[3]->set_active(false);
    Run(0.6f);
    EXPECT_DOUBLE_EQ(counter.shown(), 140.0);
    // The new total equals what the coins have already counted up to, so the number must not move.
    // The stage money is left at 40, and adding it again would show 180.
    store().totalMoney = 140.0;  // the finale pays the stage money
    Run(0.1f);
    EXPECT_DOUBLE_EQ(counter.shown(), 140.0);
    EXPECT_EQ(counter.count->color.a, 0.0f) << "the count hands back to the caption";
    EXPECT_GT(ui->money->color.a, 0.0f);

    store().totalMoney = 300.0;  // a later rise counts up too
    // One frame is enough to see the count under way, between the old and the new total.
    engine.frame(kFrame);
    EXPECT_GT(counter.shown(), 140.0);
    EXPECT_LT(counter.shown(), 300.0);
    Run(0.5f);
    EXPECT_DOUBLE_EQ(counter.shown(), 300.0);
}

TEST_F(FeedbackTest, APanelGrowsInOnUnscaledTimeWithItsButtonsInTurn) {
    Load();
    GameObject& panel = engine.create_object("Panel");
    // An alpha other than 1, so the last checks can tell restoring the scene's value from fading
    // to fully opaque.
    panel.add_component<Image>().color.a = 0.7f;
    GameObject& title = engine.create_object("Title", &panel);
    title.add_component<Text>().color.a = 1.0f;
    GameObject& first = engine.create_object("First", &panel);
    first.add_component<Button>();
    GameObject& second = engine.create_object("Second", &panel);
    second.add_component<Button>();
    // Hidden before the intro is added, so the panel next becomes active at set_active(true)
    // below, when time is already stopped.
    panel.set_active(false);
    panel.add_component<PanelIntro>();
    engine.set_time_scale(0.0f);  // a paused game: the intro still runs

    panel.set_active(true);
    // Three frames in, the parts are at different stages: the title is largest, then the first
    // button, then the second, which is no smaller than 0.85.
    Run(0.06f);
    EXPECT_LT(panel.get_component<Image>()->color.a, 0.7f) << "the dimmer fades in";
    const float t = title.transform().local_scale().x, a = first.transform().local_scale().x,
                b = second.transform().local_scale().x;
    EXPECT_GT(t, a) << "the title leads";
    EXPECT_GT(a, b) << "the buttons follow one after another";
    EXPECT_GE(b, 0.85f);
    Run(0.5f);
    for (GameObject* o : {&title, &first, &second}) EXPECT_FLOAT_EQ(o->transform().local_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(panel.get_component<Image>()->color.a, 0.7f) << "back to what the scene set";
    EXPECT_FLOAT_EQ(title.get_component<Text>()->color.a, 1.0f);
}

TEST(CameraFeel, KickAndShakeArePulsesThatEnd) {
    const float kick = 0.4f, shake = 0.25f;
    EXPECT_FLOAT_EQ(CameraFeel::KickAt(0.0f, kick), 0.0f);
    // 0.1 s is a quarter of the 0.4 s kick, where the pulse peaks. At 0.4 s and outside the span
    // it is 0.
    EXPECT_FLOAT_EQ(CameraFeel::KickAt(0.1f, kick), 1.0f) << "full kick a quarter in";
    EXPECT_GT(CameraFeel::KickAt(0.3f, kick), 0.0f);
    for (float t : {-0.1f, 0.4f, 1.0f}) EXPECT_FLOAT_EQ(CameraFeel::KickAt(t, kick), 0.0f) << t;
    // Samples the shake every 5 ms and keeps the longest offset. It must be clearly visible, above
    // 0.03, yet stay within 0.15 for an asked size of 0.1.
    float largest = 0.0f;
    for (float t = 0.0f; t < shake; t += 0.005f)
        largest = std::max(largest, glm::length(CameraFeel::ShakeAt(t, shake, 0.1f)));
    EXPECT_GT(largest, 0.03f);
    EXPECT_LE(largest, 0.1f * 1.5f) << "about the asked size";
    // Exactly zero at the end, so the shake leaves no offset on the camera.
    EXPECT_EQ(CameraFeel::ShakeAt(shake, shake, 0.1f), glm::vec3(0.0f));
    EXPECT_EQ(CameraFeel::ShakeAt(0.1f, shake, 0.1f), CameraFeel::ShakeAt(0.1f, shake, 0.1f))
        << "no random draws";
}

TEST(CameraFeel, StandingOnFireIsOneHitNotOneEveryFlash) {
    struct Case {
        const char* what;
        float flash_every, flash_for;  // seconds
        int shakes;
    };
    // The dark gaps between flashes are 0.5 - 0.3 = 0.2 s and 1.5 - 0.3 = 1.2 s, on either side of
    // the 1.0 s passed to step. The short gap joins the flashes into one hit, the long one
    // separates them.
    const Case cases[] = {
        {"on fire for 3 s: a flash every 0.5 s", 0.5f, 0.3f, 1},
        {"two hits 1.5 s apart", 1.5f, 0.3f, 2},
    };
    const float dt = 1.0f / 60;
    for (const Case& c : cases) {
        // The watch carries state from step to step, so each case needs a new one.
        CameraFeel::HitWatch watch;
        int shakes = 0;
        // 180 frames at 1/60 s make 3 s, ending just before a third hit would start at 3.0 s in
        // the second case.
        for (int f = 0; f < 180; ++f) {
            const float t = static_cast<float>(f) * dt;
            if (watch.step(std::fmod(t, c.flash_every) < c.flash_for, dt, 1.0f)) ++shakes;
        }
        EXPECT_EQ(shakes, c.shakes) << c.what;
    }
}

TEST(CameraFeel, PushesInAtTheLevelsPaceWhileTheFallsSlowMotionSlowsTheWorld) {
    Engine engine;
    engine.log().set_echo(false);
    GameObject& game = engine.create_object("Game");
    GameController& controller = game.add_component<GameController>();
    GameObject& ragdoll = engine.create_object("Ragdoll");
    ragdoll.set_active(false);
    controller.ragdoll = &ragdoll;
    GameObject& eye = engine.create_object("Main Camera");
    Camera& camera = eye.add_component<Camera>();
    // Kept to read the tuning values, so the expectations below follow them when they are changed.
    const CameraFeel& feel = eye.add_component<CameraFeel>();
    // Runs a frame of normal play first, so the game over below is a change the camera can notice.
    engine.frame(1.0f / 60);

    controller.isGameOver = true;
    const double t0 = engine.time();
    float zoom = 0.0f;
    // The first frame at which the push is complete. -1 means not yet, and the small margin in the
    // loop allows for float rounding.
    int pushed = -1;
    for (int f = 0; f < 120; ++f) {
        engine.frame(1.0f / 60);
        zoom = std::min(zoom, camera.feel.fov_kick);
        if (pushed < 0 && camera.feel.push >= feel.pushMetres - 1e-4f) pushed = f;
    }
    // Frames are fixed at 1/60 s, so 60 times pushSeconds is the expected frame number if slow
    // motion does not stretch the push.
    EXPECT_NEAR(pushed, 60.0f * feel.pushSeconds, 3.0f) << "in unslowed seconds";
    // 120 frames are 2 s unslowed, and the engine's own clock must have lost more than 0.3 s of
    // that.
    EXPECT_LT(engine.time() - t0, 2.0 - 0.3) << "while the world ran slower";
    EXPECT_NEAR(zoom, -feel.slowZoom, 1e-4f) << "narrowest in the slow motion's hold";
    EXPECT_EQ(camera.feel.fov_kick, 0.0f) << "and back once it is over";
}

}  // namespace
}  // namespace fr::test
