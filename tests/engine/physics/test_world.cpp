#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/types.hpp"

namespace fr {
namespace {

// Records trigger hooks as "<own object> <hook> <other object>:<other tag>".
class TriggerLog : public Component {
    FR_COMPONENT(TriggerLog)
public:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    std::function<void(Collider&)> on_enter;  // an action after recording, if set

    void on_trigger_enter(Collider& o) override {
        record("enter", o);
        if (on_enter) on_enter(o);
    }
    void on_trigger_stay(Collider& o) override { record("stay", o); }
    void on_trigger_exit(Collider& o) override { record("exit", o); }

private:
    void record(const char* hook, Collider& o) {
        lines().push_back(game_object().name() + " " + hook + " " + o.game_object().name() + ":" + o.tag());
    }
};

FR_DEFINE_COMPONENT(TriggerLog) {
    type.name("TriggerLog");
}

using Lines = std::vector<std::string>;

class PhysicsWorldTest : public ::testing::Test {
protected:
    Engine engine;
    PhysicsWorld& world = engine.service<PhysicsWorld>();

    PhysicsWorldTest() {
        engine.log().set_echo(false);
        TriggerLog::lines().clear();
    }

    GameObject& object(const std::string& name, glm::vec3 pos, GameObject* parent = nullptr) {
        GameObject& o = engine.create_object(name, parent);
        o.transform().set_position(pos);
        return o;
    }
    BoxCollider& box(GameObject& o, glm::vec3 size, bool trigger = false) {
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // A trigger zone with a log, and a kinematic runner with a sphere, a body and a log.
    GameObject& zone(const std::string& name, glm::vec3 pos) {
        GameObject& z = object(name, pos);
        z.set_tag("Zone");
        box(z, glm::vec3(2), true);
        z.add_component<TriggerLog>();
        return z;
    }
    GameObject& runner(glm::vec3 pos, bool body = true) {
        GameObject& r = object("runner", pos);
        r.add_component<SphereCollider>().radius = 0.5f;
        if (body) r.add_component<Rigidbody>().isKinematic = true;
        r.add_component<TriggerLog>();
        return r;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(Engine::kFixedStep);
    }
    Lines take() {
        Lines l;
        l.swap(TriggerLog::lines());
        return l;
    }
};

TEST_F(PhysicsWorldTest, TriggerEnterStayExitOverSteps) {
    GameObject& z = zone("zone", {0, 0, 0});
    GameObject& r = runner({-3, 0, 0});
    steps(1);
    EXPECT_TRUE(take().empty());

    r.transform().set_position({-1.2f, 0, 0});  // reaches 0.3 into the zone
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone enter runner:Untagged", "runner enter zone:Zone"}));
    steps(2);
    EXPECT_EQ(take(), (Lines{"zone stay runner:Untagged", "runner stay zone:Zone",
                             "zone stay runner:Untagged", "runner stay zone:Zone"}));

    z.set_tag("Other");  // tags are read when the hook runs
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone stay runner:Untagged", "runner stay zone:Other"}));

    r.transform().set_position({3, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone exit runner:Untagged", "runner exit zone:Other"}));
    steps(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.pair_count(), 0u);
}

// Pairs of a body that creeps along or stands still, while zones around it are made, moved and removed.
TEST_F(PhysicsWorldTest, PairsFollowSmallStepsAndZonesChangingAroundAStillBody) {
    for (float x : {0.0f, 4.0f, 8.0f}) zone("zone", {x, 0, 0});
    GameObject& r = runner({-3, 0, 0});
    for (int i = 0; i <= 56; ++i) {
        const float x = -3.0f + 0.25f * static_cast<float>(i);
        r.transform().set_position({x, 0, 0});
        steps(1);
        std::size_t expected = 0;
        for (float zx : {0.0f, 4.0f, 8.0f}) expected += std::abs(x - zx) <= 1.5f ? 1 : 0;
        ASSERT_EQ(world.pair_count(), expected) << "runner at " << x;
    }
    take();

    r.transform().set_position({20, 0, 0});
    steps(1);
    take();
    GameObject& late = zone("late", {21, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"runner enter late:Zone", "late enter runner:Untagged"}));
    late.transform().set_position({30, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"runner exit late:Zone", "late exit runner:Untagged"}));
    late.transform().set_position({19.5f, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (Lines{"runner enter late:Zone", "late enter runner:Untagged"}));
    engine.destroy(late);
    steps(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.pair_count(), 0u);
}

TEST_F(PhysicsWorldTest, PairsNeedATriggerAndABodyAndCollidingLayers) {
    // Static trigger and static collider overlapping: nothing.
    zone("zone", {0, 0, 0});
    GameObject& r = runner({0, 0, 0}, /*body=*/false);
    steps(2);
    EXPECT_TRUE(take().empty());

    // A body on the runner makes a pair from the next step on.
    auto& body = r.add_component<Rigidbody>();
    body.isKinematic = true;
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone enter runner:Untagged", "runner enter zone:Zone"}));

    // Switching the layers apart ends the pair like leaving would; back together it starts again.
    r.set_layer(9);
    world.set_layer_collision(0, 9, false);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone exit runner:Untagged", "runner exit zone:Zone"}));
    world.set_layer_collision(9, 0, true);
    steps(1);
    EXPECT_EQ(take(), (Lines{"zone enter runner:Untagged", "runner enter zone:Zone"}));

    // Two solid colliders with a body make no trigger pair.
    take();
    GameObject& solid = object("solid", {10, 0, 0});
    box(solid, glm::vec3(2));
    solid.add_component<TriggerLog>();
    r.transform().set_position({10, 0, 0});
    steps(2);
    EXPECT_EQ(take(), (Lines{"zone exit runner:Untagged", "runner exit zone:Zone"}));
}

TEST_F(PhysicsWorldTest, CollidersOfOneBodyDoNotPairWithEachOther) {
    GameObject& root = object("root", {0, 0, 0});
    auto& body = root.add_component<Rigidbody>();
    body.isKinematic = true;
    box(root, glm::vec3(1), true);
    root.add_component<TriggerLog>();
    GameObject& limb = object("limb", {0, 0.2f, 0}, &root);
    box(limb, glm::vec3(1), true);
    limb.add_component<TriggerLog>();
    steps(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(limb.get_component<BoxCollider>()->attached_rigidbody(), &body);

    // The nearest body up the parents, the first of an object's own bodies, and the next one when the
    // nearest goes.
    GameObject& hand = object("hand", {0, 0.4f, 0}, &limb);
    auto& grip = hand.add_component<Rigidbody>();
    auto& spare = hand.add_component<Rigidbody>();
    BoxCollider& palm = box(hand, glm::vec3(0.2f), true);
    EXPECT_EQ(palm.attached_rigidbody(), &grip);
    grip.set_enabled(false);
    EXPECT_EQ(palm.attached_rigidbody(), &spare);
    spare.set_enabled(false);
    EXPECT_EQ(palm.attached_rigidbody(), &body);
    grip.set_enabled(true);
    EXPECT_EQ(palm.attached_rigidbody(), &grip);
}

TEST_F(PhysicsWorldTest, HooksReachTheBodyObjectOfAChildCollider) {
    zone("zone", {0, 0, 0});
    GameObject& character = object("character", {5, 0, 0});
    character.add_component<Rigidbody>().isKinematic = true;
    character.add_component<TriggerLog>();
    GameObject& feet = object("feet", {5, 0, 0}, &character);
    feet.add_component<SphereCollider>();
    feet.add_component<TriggerLog>();
    steps(1);
    character.transform().set_position({0, 0, 0});
    steps(1);
    EXPECT_EQ(take(),
              (Lines{"zone enter feet:Untagged", "feet enter zone:Zone", "character enter zone:Zone"}));
}

TEST_F(PhysicsWorldTest, DeactivatedDisabledOrDestroyedPairsEndWithoutExit) {
    GameObject& a = zone("a", {0, 0, 0});
    GameObject& b = zone("b", {0, 0, 0});
    GameObject& c = zone("c", {0, 0, 0});
    runner({0, 0, 0});
    steps(1);
    EXPECT_EQ(take().size(), 6u);

    a.set_active(false);
    b.get_component<BoxCollider>()->set_enabled(false);
    engine.destroy(c);  // pending until the frame ends, already out of the pairs
    steps(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.pair_count(), 0u);

    // Back on: a fresh enter, not a stay.
    a.set_active(true);
    b.get_component<BoxCollider>()->set_enabled(true);
    steps(1);
    EXPECT_EQ(take(), (Lines{"a enter runner:Untagged", "runner enter a:Zone", "b enter runner:Untagged",
                             "runner enter b:Zone"}));
}

TEST_F(PhysicsWorldTest, APairDestroyedByAnEarlierHookOfTheSameStepGetsNoMoreHooks) {
    // The runner, created first, runs first in each pair and collects every coin it enters: the coins' own
    // enter never runs, and the coins further down the step's list still come.
    GameObject& r = runner({-5, 0, 0});
    r.get_component<TriggerLog>()->on_enter = [&](Collider& other) {
        if (other.compare_tag("money")) engine.destroy(other.game_object());
    };
    for (int i = 0; i < 3; ++i) zone("coin" + std::to_string(i), {0, 0, 0}).set_tag("money");
    r.transform().set_position({0, 0, 0});
    steps(1);
    EXPECT_EQ(take(),
              (Lines{"runner enter coin0:money", "runner enter coin1:money", "runner enter coin2:money"}));
    steps(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.collider_count(), 1u);
}

TEST_F(PhysicsWorldTest, RaycastFindsTheNearestColliderOnMaskedLayers) {
    GameObject& near_box = object("near", {0, 5, 0});
    box(near_box, glm::vec3(1));
    near_box.set_layer(3);
    GameObject& trigger = object("trigger", {0, 3, 0});
    box(trigger, glm::vec3(1), true);
    trigger.set_layer(4);
    GameObject& floor = object("floor", {0, 0, 0});
    box(floor, {10, 1, 10});
    floor.set_layer(8);

    const glm::vec3 origin(0.1f, 20, 0);
    auto hit = world.raycast(origin, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->game_object(), &near_box);
    EXPECT_FLOAT_EQ(hit->distance, 14.5f);
    EXPECT_FLOAT_EQ(hit->point.y, 5.5f);
    EXPECT_FLOAT_EQ(hit->normal.y, 1.0f);

    hit = world.raycast(origin, {0, -1, 0}, physics::kInfinity, LayerMask::of({4, 8}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->game_object(), &trigger);  // triggers are hit unless asked otherwise
    hit = world.raycast(origin, {0, -1, 0}, physics::kInfinity, LayerMask::of({4, 8}), false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->game_object(), &floor);
    EXPECT_FLOAT_EQ(hit->distance, 19.5f);

    EXPECT_FALSE(world.raycast(origin, {0, -1, 0}, 19.0f, LayerMask::of({8})));
    // A twin of the floor made later loses the tie.
    GameObject& twin = object("twin", {0, 0, 0});
    box(twin, {10, 1, 10});
    twin.set_layer(8);
    EXPECT_EQ(
        &world.raycast(origin, {0, -1, 0}, physics::kInfinity, LayerMask::of({8}))->collider->game_object(),
        &floor);
    engine.destroy(twin);
    EXPECT_FALSE(world.raycast(origin, {0, -1, 0}, physics::kInfinity, LayerMask::of({7})));
    EXPECT_FALSE(world.raycast(origin, {0, 1, 0}));
    // A direction that is not unit length is normalised; a zero one hits nothing, with a warning.
    EXPECT_FLOAT_EQ(world.raycast(origin, {0, -4, 0}, physics::kInfinity, LayerMask::of({8}))->distance,
                    19.5f);
    EXPECT_FALSE(world.raycast(origin, {0, 0, 0}));
    EXPECT_EQ(engine.log().count("Ray cast with a zero or non-finite origin or direction hits nothing"), 1);

    // A collider that stood still is re-checked by the next step; from then on, while it keeps moving,
    // rays see each new place at once.
    floor.transform().set_position({0, -100, 0});
    steps(1);
    EXPECT_FALSE(world.raycast(origin, {0, -1, 0}, 50.0f, LayerMask::of({8})));
    floor.transform().set_position({0, 0, 0});
    EXPECT_TRUE(world.raycast(origin, {0, -1, 0}, 50.0f, LayerMask::of({8})));
    EXPECT_FALSE(floor.get_component<BoxCollider>()->attached_rigidbody());
    // A ray that cannot hit it leaves it as it was; the next one that can sees it where it is.
    floor.transform().set_position({0, -100, 0});
    EXPECT_TRUE(world.raycast(origin, {0, -1, 0}, 50.0f, LayerMask::of({3})));
    EXPECT_FALSE(world.raycast(origin, {0, -1, 0}, 50.0f, LayerMask::of({8})));
    floor.transform().set_position({0, 0, 0});

    // ray_hits answers whether raycast would hit, moving colliders included.
    struct Case {
        glm::vec3 origin, direction;
        float max;
        LayerMask mask;
        bool triggers, hits;
    };
    const Case cases[] = {
        {origin, {0, -1, 0}, physics::kInfinity, LayerMask::all(), true, true},
        {origin, {0, 1, 0}, physics::kInfinity, LayerMask::all(), true, false},
        {origin, {0, -1, 0}, 14.0f, LayerMask::all(), true, false},     // short of the nearest
        {origin, {0, -1, 0}, 17.0f, LayerMask::of({4}), true, true},    // the trigger
        {origin, {0, -1, 0}, 17.0f, LayerMask::of({4}), false, false},  // ... skipped
        {origin, {0, -1, 0}, physics::kInfinity, LayerMask::of({7}), true, false},
        {{0.1f, 0.2f, 0}, {1, 0, 0}, 1.0f, LayerMask::of({8}), true, true},   // from inside
        {{20, 0.2f, 0}, {-1, 0, 0}, 14.0f, LayerMask::of({8}), true, false},  // 15 to the floor's side
        {origin, {0, 0, 0}, physics::kInfinity, LayerMask::all(), true, false},
        {origin, {0, -1, 0}, -1.0f, LayerMask::all(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "origin.x " << c.origin.x << " max " << c.max);
        EXPECT_EQ(world.ray_hits(c.origin, c.direction, c.max, c.mask, c.triggers), c.hits);
        EXPECT_EQ(world.raycast(c.origin, c.direction, c.max, c.mask, c.triggers).has_value(), c.hits);
    }
    // The collider the last hit found is asked first; once it is off, on another layer or elsewhere, the
    // answer is the tree's.
    const LayerMask floor_layer = LayerMask::of({8});
    ASSERT_TRUE(world.ray_hits(origin, {0, -1, 0}, physics::kInfinity, floor_layer));
    auto& floor_box = *floor.get_component<BoxCollider>();
    floor_box.set_enabled(false);
    EXPECT_FALSE(world.ray_hits(origin, {0, -1, 0}, physics::kInfinity, floor_layer));
    floor_box.set_enabled(true);
    EXPECT_TRUE(world.ray_hits(origin, {0, -1, 0}, physics::kInfinity, floor_layer));
    floor.set_layer(7);
    EXPECT_FALSE(world.ray_hits(origin, {0, -1, 0}, physics::kInfinity, floor_layer));
    floor.set_layer(8);
    EXPECT_TRUE(world.ray_hits(origin, {0, -1, 0}, physics::kInfinity, floor_layer));
    floor.transform().set_position({0, -100, 0});
    steps(1);  // a re-enabled collider counts as standing still until a step sees it move
    EXPECT_FALSE(world.ray_hits(origin, {0, -1, 0}, 50.0f, floor_layer));
}

// A moved object re-checks exactly the colliders it holds now: those added, re-enabled or left after
// others were destroyed, among components of other kinds.
TEST_F(PhysicsWorldTest, AMovedObjectCarriesEveryColliderItHoldsNow) {
    GameObject& o = object("o", {0, 0, 0});
    o.add_component<TriggerLog>();
    BoxCollider& first = box(o, glm::vec3(1));
    o.add_component<Rigidbody>().isKinematic = true;
    BoxCollider& second = box(o, glm::vec3(1));
    BoxCollider& third = box(o, glm::vec3(1));
    steps(1);
    second.set_enabled(false);
    second.set_enabled(true);
    engine.destroy(third);
    steps(1);
    EXPECT_EQ(world.collider_count(), 2u);

    // Far enough that a stale shape would still be hit, and later than the ray casts' settle time.
    steps(60);
    o.transform().set_position({0, 0, 50});
    steps(1);
    world.set_auto_sync(false);
    EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}));
    const auto hit = world.raycast({0, 10, 50}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &first);  // the tie goes to the older of the two
    first.set_enabled(false);
    steps(1);
    EXPECT_EQ(world.raycast({0, 10, 50}, {0, -1, 0})->collider, &second);
}

TEST_F(PhysicsWorldTest, TurnsMoveSpheresOffTheirObjectsOriginButNotOneSpinningOnIt) {
    // A spin about the sphere's own centre changes nothing to look at again; a turn of its parent, a sphere
    // off its object's origin turning with it, or a scale that comes with a turn does move the shape.
    GameObject& spinner = object("spinner", {3, 1, 2});
    spinner.add_component<SphereCollider>().radius = 0.5f;
    GameObject& arm = object("arm", {10, 1, 2});
    GameObject& child = object("child", {1, 0, 0}, &arm);
    child.transform().set_local_position({1, 0, 0});
    child.add_component<SphereCollider>().radius = 0.5f;
    GameObject& offset = object("offset", {20, 1, 2});
    auto& off_centre = offset.add_component<SphereCollider>();
    off_centre.radius = 0.5f;
    off_centre.center = {1, 0, 0};
    GameObject& grower = object("grower", {30, 1, 2});
    grower.add_component<SphereCollider>().radius = 0.5f;
    steps(60);  // long enough to leave the ray casts' recent list
    world.set_auto_sync(false);

    const glm::quat half_turn = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    for (int i = 1; i <= 3; ++i) {
        spinner.transform().set_local_rotation(glm::angleAxis(glm::radians(30.0f * i), glm::vec3(0, 1, 0)));
        steps(1);
    }
    arm.transform().set_local_rotation(half_turn);
    offset.transform().set_local_rotation(half_turn);
    grower.transform().set_local_rotation(half_turn);
    grower.transform().set_local_scale(glm::vec3(4));
    steps(1);
    auto hit_name = [&](glm::vec3 at) {
        const auto hit = world.raycast(at + glm::vec3(0, 10, 0), {0, -1, 0});
        return hit ? hit->collider->game_object().name() : std::string("-");
    };
    EXPECT_EQ(hit_name({3, 1, 2}), "spinner");
    EXPECT_EQ(hit_name({9, 1, 2}), "child");
    EXPECT_EQ(hit_name({11, 1, 2}), "-");
    EXPECT_EQ(hit_name({19, 1, 2}), "offset");
    EXPECT_EQ(hit_name({21, 1, 2}), "-");
    EXPECT_EQ(hit_name({31.5f, 1, 2}), "grower");  // radius 2 now
}

// What the moved list cannot tell is found within a second: a box whose size code changed while it stood
// still, and a spinning sphere (whose turns leave its transform unrefreshed) carried off by its parent;
// on a body, at the next step.
TEST_F(PhysicsWorldTest, FieldChangesAndMovesUnderASpinAreSeenWithinASecond) {
    GameObject& still = object("still", {0, 0, 0});
    BoxCollider& grown = box(still, glm::vec3(1));
    GameObject& holder = object("holder", {20, 0, 2});  // no zero coordinate: spins are skipped
    GameObject& coin = object("coin", {0, 0, 0}, &holder);
    coin.transform().set_local_position({0, 0.5f, 0});
    coin.add_component<SphereCollider>().radius = 0.5f;
    auto& laid = object("laid", {80, 0, 0}).add_component<CapsuleCollider>();
    steps(60);  // out of the ray casts' recent list
    world.set_auto_sync(false);

    grown.size = glm::vec3(10);
    laid.direction = 0;
    laid.height = 6.0f;
    for (int i = 1; i <= 3; ++i) {
        coin.transform().set_local_rotation(glm::angleAxis(glm::radians(30.0f * i), glm::vec3(0, 1, 0)));
        steps(1);
    }
    holder.transform().set_position({40, 0, 2});
    auto hits = [&](glm::vec3 at) { return world.raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}).has_value(); };
    steps(50);
    EXPECT_TRUE(hits({4, 0, 0}));
    EXPECT_FALSE(hits({20, 0.5f, 2}));
    EXPECT_TRUE(hits({40, 0.5f, 2}));
    EXPECT_TRUE(hits({82.5f, 0, 0}));

    // A body's colliders are looked at on every step, also while no body moves.
    GameObject& r = runner({60, 0, 0});
    steps(60);
    r.get_component<SphereCollider>()->radius = 3.0f;
    steps(1);
    EXPECT_TRUE(hits({62.5f, 0, 0}));
}
TEST_F(PhysicsWorldTest, ColliderShapesFollowRotationAndScale) {
    GameObject& parent = object("parent", {1, 0, 0});
    parent.transform().set_local_scale({2, 1, 1});
    GameObject& o = object("o", {1, 0, 0}, &parent);
    o.transform().set_local_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto& b = o.add_component<BoxCollider>();
    b.size = {1, 2, 3};
    b.center = {0, 1, 0};
    const physics::Aabb bb = b.bounds();
    // The object's world scale is (2, 1, 1), taken along its own axes; the quarter turn lays its z side
    // (3 long) along world x and its x side (1 x 2) along world z.
    const glm::vec3 extent = bb.max - bb.min, mid = (bb.max + bb.min) * 0.5f;
    EXPECT_NEAR(extent.x, 3.0f, 1e-5f);
    EXPECT_NEAR(extent.y, 2.0f, 1e-5f);
    EXPECT_NEAR(extent.z, 2.0f, 1e-5f);
    EXPECT_NEAR(mid.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mid.y, 1.0f, 1e-5f);

    auto& cap = o.add_component<CapsuleCollider>();
    cap.direction = 2;  // along local z, which the turn lays along world x
    cap.radius = 0.5f;
    cap.height = 3.0f;
    auto shape = std::get<physics::Capsule>(cap.world_shape());
    EXPECT_NEAR(shape.radius, 1.0f, 1e-5f);                     // largest scale across the axis: 2
    EXPECT_NEAR(std::abs(shape.a.x - shape.b.x), 1.0f, 1e-5f);  // 3 long, less two radii

    cap.direction = 7;
    shape = std::get<physics::Capsule>(cap.world_shape());
    EXPECT_NEAR(std::abs(shape.a.y - shape.b.y), 1.0f, 1e-5f);
    EXPECT_EQ(engine.log().count("CapsuleCollider on 'o' has direction 7; using 1 (y)"), 1);
}

TEST_F(PhysicsWorldTest, FallingBoxComesToRestOnTheFloor) {
    GameObject& floor = object("floor", {0, -0.5f, 0});
    box(floor, {20, 1, 20});
    GameObject& crate = object("crate", {0, 3, 0});
    box(crate, glm::vec3(1));
    auto& body = crate.add_component<Rigidbody>();
    body.velocity = {4, 0, 0};

    steps(10);
    EXPECT_LT(crate.transform().position().y, 3.0f);  // falling
    steps(200);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 1e-3f);
    EXPECT_LT(glm::length(body.velocity), 1e-4f);
    const float x = crate.transform().position().x;
    EXPECT_GT(x, 1.0f);  // slid before friction stopped it
    steps(50);
    EXPECT_FLOAT_EQ(crate.transform().position().x, x);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 1e-3f);
}

// A ball sunk equally into a floor and a wall that meet below it, mirror images across x = y: it first
// leaves the static collider created first (the push out of one leaves it still in the other), whatever
// order the broad phase finds them in (boxes far off, made in between, shape the tree).
TEST_F(PhysicsWorldTest, EquallyDeepContactsGoToTheStaticColliderCreatedFirst) {
    for (const bool floor_first : {true, false})
        for (int far_off = 0; far_off < 6; ++far_off) {
            SCOPED_TRACE(::testing::Message() << (floor_first ? "floor first, " : "wall first, ") << far_off);
            Engine fresh;
            fresh.log().set_echo(false);
            auto make_box = [&](const char* name, glm::vec3 pos, glm::vec3 size) {
                GameObject& o = fresh.create_object(name);
                o.transform().set_position(pos);
                o.add_component<BoxCollider>().size = size;
            };
            auto floor = [&] { make_box("floor", {-5, -1.4f, 0}, {10, 2, 10}); };  // x <= 0, top at y = -0.4
            auto wall = [&] { make_box("wall", {-1.4f, -5, 0}, {2, 10, 10}); };    // y <= 0, face at x = -0.4
            auto others = [&] {
                for (int i = 0; i < far_off; ++i) make_box("far", {10.0f + 3.0f * i, 0, 0}, glm::vec3(1));
            };
            if (floor_first) {
                floor();
                others();
                wall();
            } else {
                wall();
                others();
                floor();
            }
            GameObject& ball = fresh.create_object("ball");
            ball.add_component<SphereCollider>().radius = 0.5f;
            ball.add_component<Rigidbody>().useGravity = false;
            fresh.frame(Engine::kFixedStep);
            const glm::vec3 p = ball.transform().position();
            EXPECT_GT(floor_first ? p.y - p.x : p.x - p.y, 0.01f) << p.x << " " << p.y;
        }
}

TEST_F(PhysicsWorldTest, RagdollOfChildBodiesFallsTogetherAndRests) {
    GameObject& floor = object("floor", {0, -0.5f, 0});
    box(floor, {20, 1, 20});
    GameObject& hips = object("hips", {0, 4, 0});
    hips.add_component<CapsuleCollider>().height = 1.0f;
    hips.add_component<Rigidbody>();
    GameObject& arm = object("arm", {1, 4, 0}, &hips);
    arm.add_component<SphereCollider>().radius = 0.25f;
    arm.add_component<Rigidbody>();
    GameObject& head = object("head", {0, 5, 0}, &hips);
    head.add_component<BoxCollider>().size = glm::vec3(0.5f);
    head.add_component<Rigidbody>().isKinematic = true;  // follows its parent

    steps(10);
    // A child body falls on its own, at the same rate as its parent, not twice as fast.
    EXPECT_NEAR(4.0f - arm.transform().position().y, 4.0f - hips.transform().position().y, 1e-4f);
    EXPECT_NEAR(head.transform().position().y - hips.transform().position().y, 1.0f, 1e-4f);
    steps(200);
    EXPECT_NEAR(hips.transform().position().y, 0.5f, 1e-3f);  // capsule of height 1 stands on its cap
    EXPECT_NEAR(arm.transform().position().y, 0.25f, 1e-3f);
    EXPECT_NEAR(arm.transform().position().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, KinematicBodiesAndBodiesWithoutGravityStayPut) {
    GameObject& k = object("k", {0, 5, 0});
    k.add_component<SphereCollider>();
    k.add_component<Rigidbody>().isKinematic = true;
    GameObject& f = object("f", {0, 5, 0});
    f.add_component<SphereCollider>();
    f.add_component<Rigidbody>().useGravity = false;
    steps(20);
    EXPECT_EQ(k.transform().position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(f.transform().position(), glm::vec3(0, 5, 0));
}

TEST_F(PhysicsWorldTest, ANonFiniteVelocityIsReportedAndCleared) {
    GameObject& o = object("lost", {0, 5, 0});
    o.add_component<SphereCollider>();
    auto& body = o.add_component<Rigidbody>();
    body.useGravity = false;
    body.velocity = {std::nanf(""), 0, 0};
    steps(2);
    EXPECT_EQ(o.transform().position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(body.velocity, glm::vec3(0.0f));
    EXPECT_EQ(engine.log().count("Rigidbody on 'lost' had a non-finite velocity; set to zero"), 1);
}

TEST(PhysicsTypes, RegisteredForTheSceneLoader) {
    TypeRegistry registry;
    register_platform_physics_types(registry);
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "Rigidbody"}) {
        EXPECT_NE(registry.find(name), nullptr) << name;
    }
    const ComponentType* box = registry.find("BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->field("isTrigger"), nullptr);
    EXPECT_NE(box->field("size"), nullptr);
    EXPECT_NE(registry.find("Rigidbody")->field("isKinematic"), nullptr);
}

}  // namespace
}  // namespace fr
