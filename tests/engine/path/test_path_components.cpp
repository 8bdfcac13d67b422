/*
 * Tests the components that carry a path inside the engine: one stores the built path and tells
 * listeners when it is replaced, one builds it from waypoint objects, and one moves its object
 * along it. Points go through build_path into the stored path, which then answers queries and
 * drives followers. A follower subscribes during a frame, so the tests run one before they build.
 * A failed build keeps the previous path.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/path/path_builder.hpp"
#include "engine/path/path_follower.hpp"
#include "engine/path/types.hpp"

namespace fr {
namespace {

const std::vector<glm::vec3> kTrack{{0, 0, 0}, {0, 0, 10}, {6, 0, 18}, {6, 0, 30}};
// Straight for its first 6 units, then turning.
const std::vector<glm::vec3> kStraightStart{{0, 0, 0}, {0, 0, 6}, {0, 0, 12}, {6, 0, 20}};

class PathComponents : public ::testing::Test {
protected:
    PathComponents() { engine.log().set_echo(false); }

    PathComponent& make_path(const char* name = "Path") {
        return engine.create_object(name).add_component<PathComponent>();
    }

    Engine engine;
};

TEST_F(PathComponents, BuildSetsThePathAndTellsListenersEachTime) {
    PathComponent& path = make_path();
    int first = 0, second = 0;
    auto id = path.add_path_changed_listener([&] { ++first; });
    path.add_path_changed_listener([&] { ++second; });

    // One point makes no path: the call returns false, leaves a warning as the last log line and
    // calls no listener.
    EXPECT_FALSE(path.build_path(std::vector<glm::vec3>{{1, 2, 3}}));
    EXPECT_FALSE(path.has_path());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(engine.log().lines().back().level, LogLevel::Warning);

    ASSERT_TRUE(path.build_path(kTrack));
    // Building from the same points again still counts as a change, so the listener is expected to
    // have run twice.
    ASSERT_TRUE(path.build_path(kTrack));
    EXPECT_EQ(first, 2);
    path.remove_path_changed_listener(id);
    ASSERT_TRUE(path.build_path(kTrack));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);

    // A failed build keeps the path there was.
    EXPECT_FALSE(path.build_path(std::vector<glm::vec3>{}));
    ASSERT_TRUE(path.has_path());
    EXPECT_EQ(path.point_at_distance(path.length()), kTrack.back());
}

TEST_F(PathComponents, QueriesAnswerFromThePathWithTheComponentsNormalAngle) {
    PathComponent& path = make_path();
    path.set_global_normal_angle(90.0f);
    ASSERT_TRUE(path.build_path(kTrack));
    const VertexPath& raw = *path.path();
    // The angle was set before there was a path, so the component has to keep it and hand it to
    // the path it builds later.
    EXPECT_EQ(raw.global_normal_angle(), 90.0f);
    for (float d : {0.0f, 7.5f, 21.0f}) {
        EXPECT_EQ(path.point_at_distance(d), raw.point_at_distance(d));
        // Turns a distance into a point and back again, so the two queries are checked as inverses
        // of each other.
        EXPECT_NEAR(path.closest_distance(raw.point_at_distance(d)), d, 1e-3f);
        glm::quat q = path.rotation_at_distance(d);
        // On a flat track an angle of 90 makes the normal vertical. The rotation is then pure yaw,
        // which leaves the quaternion's x and z at zero.
        EXPECT_NEAR(q.x, 0.0f, 1e-5f);
        EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    }
    // Changing the angle later turns the path that is already there.
    path.set_global_normal_angle(0.0f);
    // At angle 0 the normal lies horizontal, at a right angle to world up. The ends of two
    // perpendicular unit vectors are sqrt(2) apart, which is the expected length.
    EXPECT_NEAR(glm::length(path.rotation_at_distance(7.5f) * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)),
                glm::sqrt(2.0f), 1e-4f);
}

TEST_F(PathComponents, BuilderBuildsThroughWaypointWorldPositionsSkippingDestroyedOnes) {
    GameObject& holder = engine.create_object("Track");
    PathComponent& path = holder.add_component<PathComponent>();
    PathBuilder& builder = holder.add_component<PathBuilder>();  // no reference: uses its own object's path
    GameObject& piece = engine.create_object("Piece");
    piece.transform().set_position({100, 0, 0});
    std::vector<GameObject*> points;
    for (glm::vec3 p : kTrack) {
        GameObject& waypoint = engine.create_object("Waypoint", &piece);
        // The points are local to a parent at x = 100, so a builder that read local positions
        // would miss the expected ends: (6, 0, 30) has to come out as (106, 0, 30).
        waypoint.transform().set_local_position(p);
        builder.waypoints.push_back(Ref<GameObject>(waypoint));
        points.push_back(&waypoint);
    }
    engine.destroy(*points[1]);
    // The frame lets the destruction take effect before the builder looks at its waypoints.
    engine.frame(0.02f);

    ASSERT_TRUE(builder.build());
    ASSERT_TRUE(path.has_path());
    EXPECT_TRUE(engine.log().contains("PathBuilder on 'Track': waypoint 1 is missing and is left out"));
    EXPECT_EQ(path.point_at_distance(0.0f), glm::vec3(100, 0, 0));
    EXPECT_EQ(path.point_at_distance(path.length()), glm::vec3(106, 0, 30));
    // (100, 0, 10) is where the destroyed waypoint stood. The nearest point of the path must be
    // clearly away from it, or the waypoint was still used.
    EXPECT_GT(
        glm::distance(path.point_at_distance(path.closest_distance({100, 0, 10})), glm::vec3(100, 0, 10)),
        0.1f);

    // Too few waypoints leave the path as it was.
    builder.waypoints.resize(1);
    EXPECT_FALSE(builder.build());
    EXPECT_EQ(path.point_at_distance(path.length()), glm::vec3(106, 0, 30));
}

TEST_F(PathComponents, FollowerPicksUpNewPathsWhereItStandsThenRunsAlongThem) {
    PathComponent& path = make_path();
    GameObject& mover = engine.create_object("Platform");
    PathFollowerBase& follower = mover.add_component<PathFollowerBase>();
    follower.path = Ref<PathComponent>(path);
    follower.speed = 2.0f;
    engine.frame(0.1f);  // starts and subscribes; nothing to follow yet
    EXPECT_EQ(mover.transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(follower.distanceTravelled, 0.0f);

    // Stands beside the first straight stretch: 0.3 to the side and 4 units along, so the closest
    // distance on the coming path is 4.
    mover.transform().set_position({0.3f, 0.0f, 4.0f});
    path.set_global_normal_angle(90.0f);
    ASSERT_TRUE(path.build_path(kStraightStart));
    // No frame has run since the build, so this value can only come from the listener call inside
    // build_path.
    EXPECT_NEAR(follower.distanceTravelled, 4.0f, 1e-3f);

    engine.frame(0.25f);
    // 4 units plus a speed of 2 for 0.25 seconds gives 4.5. The sideways offset of 0.3 is gone,
    // because the position is now taken from the path.
    EXPECT_NEAR(follower.distanceTravelled, 4.5f, 1e-4f);
    EXPECT_LT(glm::distance(mover.transform().position(), glm::vec3(0, 0, 4.5f)), 1e-3f);
    EXPECT_LT(glm::distance(mover.transform().forward(), glm::vec3(0, 0, 1)), 1e-3f);

    // Stop holds it at the end.
    follower.distanceTravelled = path.length() + 5.0f;
    engine.frame(0.1f);
    EXPECT_LT(glm::distance(mover.transform().position(), kStraightStart.back()), 1e-4f);
}

TEST_F(PathComponents, DestroyedFollowerIsNeverCalledBackAndNoPathMeansNoMove) {
    PathComponent& path = make_path();
    GameObject& gone = engine.create_object("Gone");
    gone.add_component<PathFollowerBase>().path = Ref<PathComponent>(path);
    GameObject& idle = engine.create_object("Idle");
    idle.transform().set_position({1, 2, 3});
    idle.add_component<PathFollowerBase>().speed = 4.0f;  // no path reference
    engine.frame(0.1f);
    // The follower subscribed during the frame above. Its subscription has to end with it, or the
    // build below would call into a destroyed component.
    engine.destroy(gone);
    engine.frame(0.1f);

    ASSERT_TRUE(path.build_path(kTrack));
    engine.frame(0.1f);
    EXPECT_EQ(idle.transform().position(), glm::vec3(1, 2, 3));
    // Without a path the distance must not grow either, although the speed is 4; otherwise a path
    // assigned later would be entered too far along.
    EXPECT_EQ(idle.get_component<PathFollowerBase>()->distanceTravelled, 0.0f);
}

TEST_F(PathComponents, CopiesCarryTheSettingsAndTheTypesAreRegistered) {
    GameObject& root = engine.create_object("Root");
    PathComponent& path = root.add_component<PathComponent>();
    path.set_global_normal_angle(90.0f);
    GameObject& waypoint = engine.create_object("Waypoint", &root);
    PathBuilder& builder = root.add_component<PathBuilder>();
    builder.waypoints = {Ref<GameObject>(waypoint)};
    builder.path = Ref<PathComponent>(path);
    PathFollowerBase& follower = root.add_component<PathFollowerBase>();
    follower.path = Ref<PathComponent>(path);
    follower.endOfPath = EndOfPath::Reverse;
    follower.speed = 7.0f;
    follower.distanceTravelled = 3.0f;

    GameObject& copy = engine.instantiate(root);
    auto* path_copy = copy.get_component<PathComponent>();
    auto* builder_copy = copy.get_component<PathBuilder>();
    auto* follower_copy = copy.get_component<PathFollowerBase>();
    ASSERT_TRUE(path_copy && builder_copy && follower_copy);
    EXPECT_EQ(path_copy->global_normal_angle(), 90.0f);
    ASSERT_EQ(builder_copy->waypoints.size(), 1u);
    // The references point inside the copied hierarchy, so they must lead to the counterparts in
    // the copy and not back to root. The waypoint is root's only child, hence child 0.
    EXPECT_EQ(builder_copy->waypoints[0].get(), copy.child(0));
    EXPECT_EQ(builder_copy->path.get(), path_copy);
    EXPECT_EQ(follower_copy->path.get(), path_copy);
    EXPECT_EQ(follower_copy->endOfPath, EndOfPath::Reverse);
    EXPECT_EQ(follower_copy->speed, 7.0f);
    // Progress along the path is copied like a setting, so a copy carries on from where its source
    // stood.
    EXPECT_EQ(follower_copy->distanceTravelled, 3.0f);

    TypeRegistry registry;
    register_platform_path_types(registry);
    // Lookup is by these exact strings, so renaming a type in the registration breaks whatever
    // finds it by name.
    for (const char* name : {"PathComponent", "PathBuilder", "PathFollowerBase"}) {
        EXPECT_NE(registry.find(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace fr
