#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <utility>

#include "engine/core/engine.hpp"

namespace fr {
namespace {

bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

TEST(Euler, AppliesZThenXThenYAndReadsBackInRange) {
    // Rotating +z by yaw 90 gives +x; pitch 90 tips +z to -y; roll 90 takes +x to +y.
    EXPECT_TRUE(near(euler_to_quat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}));
    EXPECT_TRUE(near(euler_to_quat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}));
    EXPECT_TRUE(near(euler_to_quat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0}));
    // z first, then x, then y: (x=90, y=90) takes +x (untouched by x) to -z by the yaw.
    EXPECT_TRUE(near(euler_to_quat({90, 90, 0}) * glm::vec3(1, 0, 0), {0, 0, -1}));
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {-15, 0, 0}, {0, 0, -82.5f}, {45, 350, 5}};
    for (glm::vec3 c : cases) {
        const glm::vec3 back = quat_to_euler(euler_to_quat(c));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(near(euler_to_quat(back) * glm::vec3(1, 2, 3), euler_to_quat(c) * glm::vec3(1, 2, 3)));
    }
    EXPECT_TRUE(near(quat_to_euler(euler_to_quat({0, 0, -82.5f})), {0, 0, 277.5f}));
}

TEST(Transform, WorldAndLocalStayConsistentThroughReparenting) {
    Engine engine;
    auto& parent = engine.create_object("p");
    parent.transform().set_position({1, 0, 0});
    parent.transform().set_local_euler_angles({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});
    auto& child = engine.create_object("c", &parent);
    child.transform().set_local_position({0, 0, 1});
    EXPECT_TRUE(near(child.transform().position(), {3, 0, 0}));

    child.transform().set_parent(nullptr, true);  // keeps the world pose
    EXPECT_TRUE(near(child.transform().position(), {3, 0, 0}));
    EXPECT_TRUE(near(child.transform().lossy_scale(), {2, 2, 2}));
    EXPECT_EQ(child.parent(), nullptr);

    child.transform().set_parent(&parent.transform(), false);  // keeps the local pose
    EXPECT_TRUE(near(child.transform().local_position(), {3, 0, 0}));
    parent.transform().set_position({0, 0, 0});  // moving the parent moves the child
    EXPECT_TRUE(near(child.transform().position(), {0, 0, -6}));

    child.transform().set_position({5, 5, 5});
    EXPECT_TRUE(near(child.transform().position(), {5, 5, 5}));
    EXPECT_EQ(parent.transform().find("c"), &child.transform());
    EXPECT_EQ(parent.transform().find("C"), nullptr);  // exact names only
}

TEST(Transform, MatricesKeepTheBitsOfTheMatrixProduct) {
    // The world matrix is parent * translate * rotate * scale as glm multiplies it, to the bit, also for
    // signed zeros, huge, tiny and non-finite parts: a replay must not drift by one rounding.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
        {{-0.0f, 0.0f, -0.0f}, {1, -0.0f, 0, -0.0f}, {-1, 1, -0.0f}},
        {{1.5f, -2.25f, 3e7f}, glm::normalize(glm::quat(0.3f, -0.4f, 0.5f, 0.6f)), {2, 0.5f, -3}},
        {{1e-40f, -1e38f, 7}, glm::normalize(glm::quat(-0.9f, 0.1f, 0.2f, -0.3f)), {1e-30f, 1e30f, 1}},
        {{inf, 0, 1}, {1, 0, 0, 0}, {1, 1, 1}},
        {{0, 2, 0}, glm::normalize(glm::quat(0.7f, 0, 0.7f, 0)), {nan, 1, 1}},
    };
    // Which NaN comes out of an operation on two NaNs depends on the operand order the compiler picks, so
    // any NaN matches any NaN; every other value must match bit for bit.
    auto bits_equal = [](const glm::mat4& a, const glm::mat4& b) {
        for (int i = 0; i < 16; ++i) {
            const float x = (&a[0][0])[i], y = (&b[0][0])[i];
            if (std::isnan(x) && std::isnan(y)) continue;
            if (std::memcmp(&x, &y, sizeof x) != 0) return false;
        }
        return true;
    };
    auto column_equal = [&](glm::vec3 position, const glm::mat4& m) {
        glm::mat4 only(m);
        only[3] = glm::vec4(position, m[3][3]);
        return bits_equal(only, m);
    };
    Engine engine;
    for (const Pose& parent_pose : poses) {
        for (const Pose& child_pose : poses) {
            auto& parent = engine.create_object("p");
            auto& child = engine.create_object("c", &parent);
            for (auto [object, pose] : {std::pair{&parent, parent_pose}, std::pair{&child, child_pose}}) {
                object->transform().set_local_position(pose.position);
                object->transform().set_local_rotation(pose.rotation);
                object->transform().set_local_scale(pose.scale);
            }
            auto local = [](const Transform& t) {
                return glm::translate(glm::mat4(1.0f), t.local_position()) *
                       glm::mat4_cast(t.local_rotation()) * glm::scale(glm::mat4(1.0f), t.local_scale());
            };
            const glm::mat4 expected = local(parent.transform()) * local(child.transform());
            // Asked before any matrix, a world position or rotation alone comes a short way, to the same bits.
            EXPECT_TRUE(column_equal(parent.transform().position(), local(parent.transform())));
            const glm::quat turned = child.transform().rotation();
            EXPECT_TRUE(column_equal(child.transform().position(), expected));
            EXPECT_TRUE(bits_equal(child.transform().local_to_world(), expected));
            const glm::quat worked_out = child.transform().rotation();  // now from the whole refresh
            EXPECT_EQ(std::memcmp(&turned, &worked_out, sizeof turned), 0);
            EXPECT_TRUE(bits_equal(parent.transform().local_to_world(), local(parent.transform())));
            engine.destroy(parent);
        }
    }
}

TEST(Transform, WorldPositionsFollowEveryMoveOfTheParent) {
    // The parent's inverse is kept between moves; each move must invalidate it.
    Engine engine;
    auto& grand = engine.create_object("g");
    auto& parent = engine.create_object("p", &grand);
    auto& child = engine.create_object("c", &parent);
    const glm::vec3 target{5, -1, 2};
    for (const glm::vec3 parent_at : {glm::vec3(0, 0, 0), glm::vec3(1, 2, 3), glm::vec3(-4, 0, 9)}) {
        for (Transform* moved : {&parent.transform(), &grand.transform()}) {
            moved->set_local_position(parent_at);
            moved->set_local_euler_angles(parent_at * 10.0f);
            child.transform().set_position(target);
            EXPECT_TRUE(near(child.transform().position(), target, 1e-3f));
            const glm::mat4 inverse = glm::inverse(parent.transform().local_to_world());
            const glm::mat4 kept = parent.transform().world_to_local();
            EXPECT_EQ(std::memcmp(&inverse, &kept, sizeof inverse), 0);
        }
    }
}

TEST(Transform, PositionsAndRotationsAskedAloneFollowEveryMove) {
    // Each move is followed by one question about the grandchild; a twin chain built fresh with the same
    // local poses says what every answer must be, to the bit.
    Engine engine;
    auto chain = [&](const char* name) {
        auto& g = engine.create_object(name);
        auto& p = engine.create_object(name, &g);
        auto& c = engine.create_object(name, &p);
        return std::array<Transform*, 3>{&g.transform(), &p.transform(), &c.transform()};
    };
    const auto kept = chain("kept");
    int step = 0;
    for (int moved : {0, 1, 2, 1, 0, 0, 2, 1}) {
        for (bool ask_position : {false, false, true, true}) {
            ++step;
            kept[moved]->set_local_position(glm::vec3(step, -step * 0.5f, 3));
            kept[moved]->set_local_euler_angles(glm::vec3(step * 7.0f, step * 11.0f, 5));
            const auto twin = chain("twin");
            for (int i = 0; i < 3; ++i) {
                twin[i]->set_local_position(kept[i]->local_position());
                twin[i]->set_local_rotation(kept[i]->local_rotation());
            }
            const glm::mat4 matrix = twin[2]->local_to_world();
            if (ask_position) {
                const glm::vec3 got = kept[2]->position(), want(matrix[3]);
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "step " << step;
            } else {
                const glm::quat got = kept[2]->rotation(), want = twin[2]->rotation();
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "step " << step;
            }
            engine.destroy(twin[0]->game_object());
        }
    }
}

TEST(Transform, ZeroRotationFallsBackToIdentity) {
    Engine engine;
    auto& o = engine.create_object("o");
    o.transform().set_rotation(glm::quat(0, 0, 0, 0));
    EXPECT_TRUE(near(o.transform().forward(), {0, 0, 1}));
    // An unnormalised yaw-only rotation (w, 0, y, 0 parts kept) is normalised on the way in.
    o.transform().set_rotation(glm::quat(0.5f, 0, 0.5f, 0));
    EXPECT_TRUE(near(o.transform().forward(), {1, 0, 0}));
}

TEST(Objects, FindByNameSeesOnlyActiveObjects) {
    Engine engine;
    auto& a = engine.create_object("BonusBar");
    a.set_active(false);
    auto& holder = engine.create_object("holder");
    auto& b = engine.create_object("BonusBar", &holder);
    EXPECT_EQ(engine.find_object("BonusBar"), &b);
    holder.set_active(false);
    EXPECT_EQ(engine.find_object("BonusBar"), nullptr);
    a.set_active(true);
    EXPECT_EQ(engine.find_object("BonusBar"), &a);
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

TEST(MoveWatching, ListsWatchedObjectsWhoseWorldPoseMayHaveChanged) {
    Engine engine;
    auto& parent = engine.create_object("parent");
    auto& child = engine.create_object("child", &parent);
    auto& other = engine.create_object("other");
    engine.watch_moves(child);
    std::vector<GameObject*> moved;
    engine.take_moved(moved);
    EXPECT_EQ(moved, std::vector<GameObject*>{&child});  // listed once when first watched

    child.transform().position();  // clean again
    engine.take_moved(moved);
    EXPECT_TRUE(moved.empty());
    other.transform().set_position({1, 0, 0});  // not watched
    parent.transform().set_position({0, 2, 0});  // moves the watched child
    parent.transform().set_position({0, 3, 0});  // still one entry
    engine.take_moved(moved);
    EXPECT_EQ(moved, std::vector<GameObject*>{&child});

    child.transform().position();
    child.transform().set_local_scale({2, 2, 2});
    engine.destroy(parent);
    engine.frame(0.02f);  // freed objects leave the list
    engine.take_moved(moved);
    EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace fr
