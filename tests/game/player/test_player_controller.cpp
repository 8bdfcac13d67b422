/*
 * Tests the runner's controller in a small scene with a ground box, a camera looking straight down
 * and a body without gravity. Pointer events are queued at the screen centre and take effect in
 * the next engine frame, where a ray through that point finds the ground position the runner eases
 * towards along z. Tests choose the target by moving the camera, not the pointer. Colour changers
 * are tested by calling the trigger handler directly.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/player/player_controller.hpp"

namespace fr {
namespace {

constexpr int kGround = 6;

class PlayerControllerTest : public ::testing::Test {
protected:
    PlayerControllerTest() {
        engine.log().set_echo(false);
        auto& ground = engine.create_object("ground");
        // Kept inactive until its layer, position and collider size are set, so the ground becomes
        // active in its final state.
        ground.set_active(false);
        ground.set_layer(kGround);
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<BoxCollider>().size = {100, 1, 100};
        ground.set_active(true);

        camera = &engine.create_object("camera");
        camera->set_tag(Camera::kMainCameraTag);
        camera->add_component<Camera>();
        camera->transform().set_euler_angles({90, 0, 0});  // looking straight down
        aim_at(1.5f);

        runner = &engine.create_object("runner");
        runner->transform().set_position({0, 0.5f, 1.0f});
        body = &runner->add_component<Rigidbody>();
        // Without gravity, a velocity change in these tests comes from the controller or from the
        // test itself.
        body->useGravity = false;
        control = &runner->add_component<PlayerController>();
        control->forwardSpeed = 4.0f;
        control->layer = LayerMask::of({kGround});
        control->sideLerpSpeed = 5.0f;
        engine.frame(0.0f);
    }

    // The view is vertical, so the centre ray meets the ground at the camera's own z, whatever the
    // height.
    void aim_at(float z) { camera->transform().set_position({0, 10, z}); }
    glm::vec2 centre() const { return glm::vec2(engine.screen_size()) * 0.5f; }
    // Where the pointer ray meets the ground.
    float pointer_hit_z() {
        const CameraRay ray = Camera::main(engine)->screen_point_to_ray(centre());
        // Uses the controller's own layer mask, so both look for the same ground. The hit is
        // dereferenced unchecked, so the camera must be above the box.
        return engine.service<PhysicsWorld>()
            .raycast(ray.origin, ray.direction, 100.0f, control->layer)
            ->point.z;
    }
    void pointer(InputEvent::Kind kind) {
        engine.queue_input({.kind = kind, .x = centre().x, .y = centre().y, .name = ""});
    }
    float z() const { return runner->transform().position().z; }

    Engine engine;
    GameObject* camera = nullptr;
    GameObject* runner = nullptr;
    Rigidbody* body = nullptr;
    PlayerController* control = nullptr;
};

TEST_F(PlayerControllerTest, IdleUntilTheFirstPressThenDrivenForwardForGood) {
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_FALSE(control->isPlaying);
    EXPECT_EQ(body->velocity, glm::vec3(0));
    EXPECT_EQ(z(), 1.0f);

    const float target = pointer_hit_z();
    pointer(InputEvent::Kind::Down);
    engine.frame(0.02f);
    EXPECT_TRUE(control->isPlaying);
    EXPECT_EQ(body->velocity, glm::vec3(0)) << "the press only starts play";
    // One frame covers sideLerpSpeed x dt = 5 x 0.02 = 0.1 of the distance: from 1.0 towards 1.5
    // that gives 1.05.
    EXPECT_NEAR(z(), 1.0f + (target - 1.0f) * 5.0f * 0.02f, 1e-5f);

    body->velocity = {0, -3, 0};
    engine.frame(0.02f);
    EXPECT_EQ(body->velocity, glm::vec3(4, 0, 0)) << "replaced, vertical part included";

    pointer(InputEvent::Kind::Up);
    engine.frame(0.02f);
    // Read after the release frame, so only frames without a held pointer are compared.
    const float released = z();
    const float x = runner->transform().position().x;
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_EQ(z(), released) << "no easing without the pointer";
    EXPECT_EQ(body->velocity, glm::vec3(4, 0, 0));
    EXPECT_GT(runner->transform().position().x, x) << "the forward drive goes on";
}

TEST_F(PlayerControllerTest, AFastEaseJumpsToThePointerWithinTheLane) {
    control->sideLerpSpeed = 100.0f;  // x 0.02 s >= 1
    struct Case {
        float aim, z;
    };
    // The ease factor 100 x 0.02 = 2 must be capped at 1, or the runner would overshoot. Targets
    // are held between 0.02 and 2.2, so an aim of 5 ends at 2.2 and one of -3 at 0.02.
    for (Case c : {Case{1.5f, 1.5f}, Case{5.0f, 2.2f}, Case{-3.0f, 0.02f}, Case{0.7f, 0.7f}}) {
        aim_at(c.aim);
        pointer(InputEvent::Kind::Down);
        engine.frame(0.02f);
        EXPECT_NEAR(z(), c.z, 1e-4f) << "aim " << c.aim;
        pointer(InputEvent::Kind::Up);
        engine.frame(0.02f);
    }
    control->layer = LayerMask::of({kGround + 1});  // the ray hits nothing: the body stays
    aim_at(1.9f);
    pointer(InputEvent::Kind::Down);
    engine.frame(0.02f);
    // Still at the last case's 0.7, not at the new aim of 1.9.
    EXPECT_NEAR(z(), 0.7f, 1e-4f);
}

TEST_F(PlayerControllerTest, ColourChangersRetagTheRunner) {
    auto changer = [&](const char* tag) -> Collider& {
        auto& o = engine.create_object(tag);
        o.set_tag(tag);
        return o.add_component<BoxCollider>();
    };
    control->on_trigger_enter(changer("Untagged"));
    EXPECT_EQ(runner->tag(), "Untagged");
    control->on_trigger_enter(changer("GreenChanger"));
    EXPECT_EQ(runner->tag(), "GreenPick");
    // Tags are matched with case, so the lower-case spelling leaves the runner green.
    control->on_trigger_enter(changer("bluechanger"));
    EXPECT_EQ(runner->tag(), "GreenPick");
    control->on_trigger_enter(changer("BlueChanger"));
    EXPECT_EQ(runner->tag(), "BluePick");
}

}  // namespace
}  // namespace fr
