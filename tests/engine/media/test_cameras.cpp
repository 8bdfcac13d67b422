/*
 * Covers the choice of view and the maths of the camera that shows it. Among virtual cameras that
 * are active and enabled, the highest priority is live, and a tie goes to the latest activation;
 * CameraBrain then moves the main Camera to the live view. The second fixture tests Camera alone:
 * how the main one is picked, and how pixels become world rays and back.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/camera_brain.hpp"
#include "engine/media/virtual_camera.hpp"

namespace fr {
namespace {

class VirtualCameraTest : public ::testing::Test {
protected:
    VirtualCameraTest() { engine.log().set_echo(false); }

    // Sets the object's state before adding the component, so a camera asked for as inactive does
    // not count as activated on creation. Ties depend on that order.
    VirtualCamera& vcam(const std::string& name, int priority, bool active = true) {
        auto& o = engine.create_object(name);
        o.set_active(active);
        auto& c = o.add_component<VirtualCamera>();
        c.priority = priority;
        return c;
    }
    // Looks the answer up afresh on each call, so a change of priority or state shows without
    // running an engine frame.
    std::string live() const {
        auto* c = live_virtual_camera(engine);
        return c ? c->game_object().name() : "none";
    }

    Engine engine;
};

TEST_F(VirtualCameraTest, HighestPriorityAmongActiveAndEnabledIsLive) {
    EXPECT_EQ(live(), "none");
    auto& intro = vcam("intro", 20);
    vcam("gameplay", 10);
    auto& finale = vcam("finale", 5, false);
    EXPECT_EQ(live(), "intro");

    // The intro drops out the way the game does it: priority 0, then deactivated.
    intro.priority = 0;
    // The intro is still active here but has fallen below gameplay's 10.
    EXPECT_EQ(live(), "gameplay");
    intro.game_object().set_active(false);
    EXPECT_EQ(live(), "gameplay");

    finale.game_object().set_active(true);
    // Active at priority 5 it would still lose to gameplay's 10; 25 puts it on top.
    finale.priority = 25;
    EXPECT_EQ(live(), "finale");
    EXPECT_TRUE(finale.is_live());

    // Switching off the component is enough; its object stays active.
    finale.set_enabled(false);
    EXPECT_EQ(live(), "gameplay");
}

TEST_F(VirtualCameraTest, TiesGoToTheMostRecentlyActivated) {
    auto& a = vcam("a", 10);
    auto& b = vcam("b", 10);
    // Equal priorities, and b was added last.
    EXPECT_EQ(live(), "b");

    a.game_object().set_active(false);
    a.game_object().set_active(true);
    EXPECT_EQ(live(), "a");

    b.set_enabled(false);
    b.set_enabled(true);
    EXPECT_EQ(live(), "b");

    // A priority change alone does not count as an activation.
    b.priority = 9;
    b.priority = 10;
    EXPECT_EQ(live(), "b");

    // A parent's activation re-activates the cameras below it.
    auto& rig = engine.create_object("rig");
    auto& child = engine.create_object("child", &rig).add_component<VirtualCamera>();
    child.priority = 10;
    // The newest camera wins the three-way tie at 10.
    EXPECT_EQ(live(), "child");
    b.game_object().set_active(false);
    b.game_object().set_active(true);
    EXPECT_EQ(live(), "b");
    // The rig is toggled, not the child, yet the child moves ahead of b.
    rig.set_active(false);
    rig.set_active(true);
    EXPECT_EQ(live(), "child");

    engine.destroy(rig);
    // The frame gives the destruction time to take effect; b is then the latest activation among
    // the cameras left.
    engine.frame(0.02f);
    EXPECT_EQ(live(), "b");
}

TEST_F(VirtualCameraTest, BrainPutsTheMainCameraAtTheLiveView) {
    auto& cam_object = engine.create_object("Main Camera");
    cam_object.set_tag("MainCamera");
    auto& camera = cam_object.add_component<Camera>();

    auto& target = engine.create_object("target");
    target.transform().set_position({0, 0, 10});
    target.transform().set_euler_angles({0, 90, 0});  // facing +x
    auto& view = vcam("follow", 10);
    view.follow = &target;
    view.lookAt = &target;
    view.followOffset = {0, 2, -5};  // behind and above, in the target's heading
    view.fieldOfView = 40;

    // Called directly, so the result does not depend on when a frame would run the brain.
    engine.service<CameraBrain>().apply();
    // The target faces +x, so 5 behind it is -5 on x and the 2 stays on y: (0, 0, 10) becomes (-5,
    // 2, 10). Taken in world axes, the offset would give (0, 2, 5) instead.
    const glm::vec3 p = camera.transform().position();
    EXPECT_NEAR(p.x, -5.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    const glm::vec3 toward = glm::normalize(glm::vec3(0, 0, 10) - p);
    // A dot product above 0.9999 between unit vectors means the camera points within about 0.8
    // degrees of the target.
    EXPECT_GT(glm::dot(camera.transform().forward(), toward), 0.9999f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);
}

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { engine.log().set_echo(false); }
    Camera& camera_at(glm::vec3 position, glm::vec3 euler) {
        auto& o = engine.create_object("cam");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        return o.add_component<Camera>();
    }
    Engine engine;
};

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheFirst) {
    EXPECT_EQ(Camera::main(engine), nullptr);
    auto& first = engine.create_object("first").add_component<Camera>();
    auto& tagged_object = engine.create_object("tagged");
    tagged_object.set_tag("MainCamera");
    // The tagged object has no Camera yet, so the tag alone must not win.
    EXPECT_EQ(Camera::main(engine), &first);
    auto& tagged = tagged_object.add_component<Camera>();
    EXPECT_EQ(Camera::main(engine), &tagged);
    tagged_object.set_active(false);
    // An inactive camera is passed over even when tagged.
    EXPECT_EQ(Camera::main(engine), &first);
}

TEST_F(CameraTest, ScreenPointRaysUseTopLeftOriginWithYDown) {
    Camera& cam = camera_at({1, 2, 3}, {0, 90, 0});  // looking along +x
    cam.fieldOfView = 90;
    const glm::ivec2 screen{200, 100};

    const CameraRay centre = cam.screen_point_to_ray({100, 50}, screen);
    EXPECT_NEAR(glm::distance(centre.direction, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // The camera's x of 1 plus a near distance of 0.3.
    EXPECT_NEAR(glm::distance(centre.origin, glm::vec3(1.3f, 2, 3)), 0.0f, 1e-5f);  // on the near plane

    // Top-left pixel: up and to the left; with a 90 degree vertical view the top edge is 45 degrees up.
    const CameraRay corner = cam.screen_point_to_ray({0, 0}, screen);
    // Left and right are judged against the camera's own axis, since it is turned by 90 degrees
    // and world x now points forward.
    const glm::vec3 right = cam.transform().right();
    EXPECT_LT(glm::dot(corner.direction, right), 0.0f);
    EXPECT_GT(corner.direction.y, 0.0f);
    const CameraRay top = cam.screen_point_to_ray({100, 0}, screen);
    // The upward part of a unit vector raised by 45 degrees is sin 45, the square root of 0.5,
    // about 0.707.
    EXPECT_NEAR(top.direction.y, std::sqrt(0.5f), 1e-5f);

    // Pixel -> ray -> world point -> pixel comes back where it started.
    for (glm::vec2 pixel : {glm::vec2(0, 0), glm::vec2(37, 81), glm::vec2(199, 99)}) {
        const glm::vec3 world = cam.screen_point_to_ray(pixel, screen).point(12.5f);
        const auto back = cam.world_to_screen_point(world, screen);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->x, pixel.x, 1e-2f);
        EXPECT_NEAR(back->y, pixel.y, 1e-2f);
    }
    // The camera stands at x = 1 and looks along +x, so x = -10 lies 11 units behind it and has no
    // pixel.
    EXPECT_FALSE(cam.world_to_screen_point({-10, 2, 3}, screen).has_value());  // behind
}

TEST_F(CameraTest, BadSettingsAndScreenSizesStillGiveUnitRays) {
    Camera& cam = camera_at({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = std::nanf("");
    cam.nearClipPlane = -1;
    // A height of zero would divide by zero in the aspect ratio, and a NaN field of view would
    // spread into the ray, so bad values must be replaced before the maths.
    for (glm::ivec2 screen : {glm::ivec2(0, 0), glm::ivec2(-5, 3), glm::ivec2(720, 1280)}) {
        const CameraRay ray = cam.screen_point_to_ray({10, 10}, screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // A NaN direction already fails the length check, but the origin needs a check of its own.
        EXPECT_FALSE(std::isnan(ray.origin.x));
    }
}

}  // namespace
}  // namespace fr
