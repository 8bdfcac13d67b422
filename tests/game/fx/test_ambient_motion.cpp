/*
 * Runs small motion and effect components on a real Engine and checks the transforms, counters and
 * materials they leave behind. Each test builds objects on the fixture's engine, advances it by
 * chosen frame times and compares the result with values worked out by hand. Start-up happens
 * inside a frame, so some tests spend a zero-length one first to keep it out of the measured time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/fx/ambient_motion.hpp"
#include "game/fx/demo_title_display.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/path/path_builder.hpp"

namespace fr {
namespace {

// Heading about world up, in degrees in (-180, 180], read from where the object faces.
float yaw_of(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    // Facing +z gives 0 and facing +x gives 90; f.y takes no part.
    return glm::degrees(std::atan2(f.x, f.z));
}

class AmbientTest : public ::testing::Test {
protected:
    AmbientTest() { engine.log().set_echo(false); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Both events are queued before a single frame, so one call is one complete key press and no
    // key stays held for the next call.
    void press(const char* key) {
        engine.queue_input({.kind = InputEvent::Kind::KeyDown, .name = key});
        engine.queue_input({.kind = InputEvent::Kind::KeyUp, .name = key});
        engine.frame(0.02f);
    }
    Engine engine;
};

TEST_F(AmbientTest, HoverSwaysWithinItsAngleAndPeaksAtAQuarterSwing) {
    auto& hover = engine.create_object("bee").add_component<HoverAnimation>();
    // About 2.36 s, cut into 100 equal frames. The loop below adds 15 s, longer than a full swing
    // of about 9.42 s, so both extremes are passed.
    const float quarter = std::numbers::pi_v<float> * 1.5f / 2.0f;
    const int steps = 100;
    frames(steps, quarter / steps);
    EXPECT_NEAR(yaw_of(hover.transform().local_rotation()), 30.0f, 0.01f);
    for (int i = 0; i < 300; ++i) {
        engine.frame(0.05f);
        const float yaw = yaw_of(hover.transform().local_rotation());
        ASSERT_LE(std::abs(yaw), 30.0f + 1e-3f);
    }
}

TEST_F(AmbientTest, RaySpinsAboutZOnly) {
    auto& ray = engine.create_object("ray").add_component<RayRotateAnimation>();
    ray.transform().set_local_euler_angles({10, 20, 0});
    // 0.5 * 0.25 s is an eighth of a turn, hence 45 degrees on z.
    ray.rotSpeed = 0.5f;
    engine.frame(0.25f);
    const glm::vec3 e = ray.transform().local_euler_angles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 20.0f, 1e-3f);
    EXPECT_NEAR(e.z, 45.0f, 1e-3f);
}

TEST_F(AmbientTest, RotateSelfRestartsFromZeroAbove360AndWaitsForItsChild) {
    auto& holder = engine.create_object("holder");
    auto& spinner = engine.create_object("spinner").add_component<Rotate_self>();
    auto& child = engine.create_object("child", &holder);
    spinner.child = &child;

    struct Case {
        float num, expected;
    };
    // 0.25 s a frame is 15 degrees.
    for (Case c : {Case{345.0f, 360.0f}, Case{346.0f, 0.0f}, Case{10.0f, 25.0f}}) {
        // 345 + 15 lands on 360 and is kept, while 346 + 15 = 361 becomes 0, not 1. The 10 case
        // must stay last, since the checks after the loop carry on from its 25.
        spinner.num = c.num;
        engine.frame(0.25f);
        EXPECT_EQ(spinner.num, c.expected) << "from " << c.num;
    }
    EXPECT_NEAR(yaw_of(spinner.transform().rotation()), 25.0f, 1e-3f);

    holder.set_active(false);  // the child's own flag is what counts
    engine.frame(0.25f);
    EXPECT_EQ(spinner.num, 40.0f);
    child.set_active(false);
    engine.frame(0.25f);
    EXPECT_EQ(spinner.num, 40.0f);
    EXPECT_NEAR(yaw_of(spinner.transform().rotation()), 40.0f, 1e-3f);
}

TEST_F(AmbientTest, CollectablesTurnOnceEveryTwoSecondsAtAConstantRate) {
    auto& coin = engine.create_object("coin").add_component<RotateCollectables>();
    engine.frame(0.0f);  // start
    for (float expected : {90.0f, 180.0f, -90.0f, 0.0f, 90.0f}) {
        frames(2, 0.25f);
        const float yaw = yaw_of(coin.transform().local_rotation());
        // remainder folds the difference into -180 to 180, so a yaw read as -180 where 180 is
        // expected counts as no error.
        EXPECT_NEAR(std::remainder(yaw - expected, 360.0f), 0.0f, 0.05f) << "expected " << expected;
    }
    EXPECT_TRUE(coin.d.active());
}

TEST_F(AmbientTest, SwitchMaterialWrapsWithTheArrowKeysAndTellsTheTitleDisplay) {
    auto& display = engine.create_object("demo").add_component<DemoTitleDisplay>();
    display.titles = {"Frost", "Ember", "Glass"};
    auto& shown = engine.create_object("ball");
    auto& r = shown.add_component<MeshRenderer>();
    std::vector<MaterialRef> mats{std::make_shared<Material>("m0"), std::make_shared<Material>("m1"),
                                  std::make_shared<Material>("m2")};
    auto& sw = engine.create_object("switcher").add_component<Switch_material>();
    // Set up while inactive so the enable hook sees the settings.
    sw.game_object().set_active(false);
    sw.materials = mats;
    sw.render = &r;
    // Starts at 2 so that the 0 checked below must come from enabling the object, which also
    // updates the display without a button sound.
    sw.index = 2;
    sw.game_object().set_active(true);
    EXPECT_EQ(sw.index, 0);
    EXPECT_EQ(r.shared_material(), mats[0]);
    EXPECT_EQ(display.shown_index(), 0);
    EXPECT_EQ(display.button_sound_count(), 0);

    press("Left");
    EXPECT_EQ(sw.index, 2);
    EXPECT_EQ(r.shared_material(), mats[2]);
    press("Right");
    EXPECT_EQ(sw.index, 0);
    press("Right");
    EXPECT_EQ(sw.index, 1);
    EXPECT_EQ(r.shared_material(), mats[1]);
    EXPECT_EQ(display.shown_index(), 1);
    EXPECT_EQ(display.button_sound_count(), 3);
    engine.frame(0.02f);  // no key: nothing
    EXPECT_EQ(display.button_sound_count(), 3);
}

TEST_F(AmbientTest, FireIceEffectTravelsTheAuthoredPathForEver) {
    auto& holder = engine.create_object("templates");
    holder.set_active(false);
    auto& effect = engine.create_object("sparks", &holder);
    auto& carrier = engine.create_object("carrier");
    auto& builder = carrier.add_component<PathBuilder>();
    for (glm::vec3 p : {glm::vec3(0, 0, 2), glm::vec3(0, 0, 4)}) {
        auto& w = engine.create_object("w", &carrier);
        w.transform().set_position(p);
        builder.waypoints.emplace_back(&w);
    }
    carrier.add_component<FireIceVFX>().fireVfxTemplate = &effect;
    // Waypoints and template hang under other objects, so the one root added by the first frame is
    // the copy, free of the inactive holder.
    const auto before = engine.roots().size();
    engine.frame(0.0f);
    ASSERT_EQ(engine.roots().size(), before + 1);
    GameObject* copy = engine.roots().back();
    EXPECT_EQ(copy->parent(), nullptr);
    engine.frame(0.25f);
    EXPECT_GT(copy->transform().position().z, 2.0f);
    // After 0.45 s in total the copy is close to the last waypoint; at 0.55 s the next pass has
    // begun.
    engine.frame(0.2f);
    EXPECT_NEAR(copy->transform().position().z, 4.0f, 0.05f);
    engine.frame(0.1f);  // the next pass starts over from where the copy was made
    EXPECT_LT(copy->transform().position().z, 1.0f);
}

}  // namespace
}  // namespace fr
