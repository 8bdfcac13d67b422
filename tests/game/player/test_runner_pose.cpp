/*
 * Steps a posed runner figure through engine frames and checks how its limbs move while running,
 * frosted, dancing, slumping and falling. FigureRig builds the figure on the player rig and wires
 * it to RunnerPose and the game controller. Tests call running(), change something such as an
 * animator flag or a material value, step more frames and read pose(), snapshot() or the ragdoll's
 * components. Rigs must not overlap, because the game controller is a single instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/media/contact_shadow.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "game/player/runner_pose.hpp"
#include "player_rig.hpp"

namespace fr::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The character rig with the runner's figure under its model: a ragdoll root holding hips, torso, head,
// arms and legs, each pivot with a mesh, posed by RunnerPose; the game controller knows player and
// ragdoll, so a loss runs the real game-over sequence.
struct FigureRig : PlayerRig {
    GameObject* ragdoll = nullptr;
    RunnerPose* pose = nullptr;
    Rigidbody* ragdollBody = nullptr;
    SphereCollider* ragdollCollider = nullptr;
    ContactShadow* shadow = nullptr;
    std::vector<GameObject*> parts;  // the pivots, in RunnerPose's order
    MeshRenderer* jacket = nullptr;
    MaterialRef key;                                          // the frost cover's material
    MaterialRef cloth = std::make_shared<Material>("cloth");  // what the parts wear in the scene

    FigureRig() {
        ragdoll = &make("Ragdoll", model);
        ragdoll->transform().set_local_position({0, 0.8f, 0});
        ragdoll->add_component<Animator>();
        ragdollBody = &ragdoll->add_component<Rigidbody>();
        ragdollBody->isKinematic = true;
        ragdollCollider = &ragdoll->add_component<SphereCollider>();
        ragdollCollider->radius = 0.24f;
        ragdollCollider->set_enabled(false);
        shadow = &ragdoll->add_component<ContactShadow>();
        shadow->height = 0.8f;
        auto& hips = make("Hips", ragdoll);
        auto& torso = make("Torso", &hips);
        auto& head = make("Head", &torso);
        auto& armL = make("ArmL", &torso);
        auto& armR = make("ArmR", &torso);
        auto& legL = make("LegL", &hips);
        auto& legR = make("LegR", &hips);
        armL.transform().set_local_position({0, 0.4f, -0.28f});
        armR.transform().set_local_position({0, 0.4f, 0.28f});
        legL.transform().set_local_position({0, 0, -0.12f});
        legR.transform().set_local_position({0, 0, 0.12f});
        // The tests index this list: 0 is the hips, 1 the torso whose mesh becomes jacket, and 5
        // the left leg. A new part in the middle would shift those.
        parts = {&hips, &torso, &head, &armL, &armR, &legL, &legR};
        for (GameObject* p : parts) {
            // The mesh is named after its pivot, and both the jacket lookup and the fall test find
            // it by that name. It hangs 0.2 below the pivot, so turning the pivot swings the mesh
            // instead of spinning it in place.
            auto& mesh = make(p->name() + "Mesh", p);
            mesh.transform().set_local_position({0, -0.2f, 0});
            auto& r = mesh.add_component<MeshRenderer>();
            r.mesh = "capsule";
            r.set_shared_material(cloth);
        }
        jacket = parts[1]->find_child("TorsoMesh")->get_component<MeshRenderer>();
        pose = &ragdoll->add_component<RunnerPose>();
        pose->animator = animator;
        pose->character = character;
        pose->frostSource = model;
        pose->hips = &hips;
        pose->torso = &torso;
        pose->head = &head;
        pose->armL = &armL;
        pose->armR = &armR;
        pose->legL = &legL;
        pose->legR = &legR;
        pose->floorLayer = LayerMask::of({kFloorLayer});
        gc->player = character;
        gc->ragdoll = ragdoll;
        engine.frame(0.0f);
        key = model->get_component<SkinnedMeshRenderer>()->material();
    }

    // Every part's pose on the figure, to compare frames.
    std::vector<glm::mat4> snapshot() const {
        // Local transforms leave out the runner's own travel, so a held figure compares equal
        // while the runner slides on. Scale is left out too.
        std::vector<glm::mat4> out;
        for (GameObject* p : parts) {
            out.push_back(glm::translate(glm::mat4(1.0f), p->transform().local_position()) *
                          glm::mat4_cast(p->transform().local_rotation()));
        }
        return out;
    }
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Play under way at running speed.
    void running() {
        start_play();
        gc->isGameStarted = true;
        run_frames(30);
    }
};

// How far two poses are apart in their largest channel (degrees, or centimetres for the bob).
float largest_change(const BodyPose& a, const BodyPose& b) {
    // Bob is scaled by 100 so that one limit fits both units: a bob change of 0.05 counts as 5,
    // the same as a limb turning by 5 degrees.
    float d = std::max({std::fabs(a.bob - b.bob) * 100.0f, std::fabs(a.pitch - b.pitch),
                        std::fabs(a.roll - b.roll), std::fabs(a.spin - b.spin), std::fabs(a.twist - b.twist),
                        std::fabs(a.head - b.head), std::fabs(a.scarf - b.scarf)});
    for (int i = 0; i < 2; ++i) {
        d = std::max(
            {d, std::fabs(a.arm_swing[i] - b.arm_swing[i]), std::fabs(a.arm_spread[i] - b.arm_spread[i]),
             std::fabs(a.leg_swing[i] - b.leg_swing[i]), std::fabs(a.leg_spread[i] - b.leg_spread[i])});
    }
    return d;
}

TEST(RunnerPose, RunCycleSwingsLegsAgainstArmsBobsAndKeepsStride) {
    FigureRig r;
    r.running();
    float max_leg = 0, max_bob = 0, min_bob = 1;
    int crossings = 0;
    float last = r.pose->pose().leg_swing[0];
    for (int i = 0; i < 60; ++i) {  // one second at 9 m/s: two strides
        r.run_frames(1);
        const BodyPose& p = r.pose->pose();
        // Opposite signs give a negative product, such as 20 and -15 giving -300. Zero is allowed
        // because a limb passes through it in the middle of a swing.
        EXPECT_LE(p.leg_swing[0] * p.arm_swing[0], 0.0f) << "the left leg and arm swing opposite ways";
        EXPECT_FLOAT_EQ(p.leg_swing[0], -p.leg_swing[1]);
        max_leg = std::max(max_leg, std::fabs(p.leg_swing[0]));
        max_bob = std::max(max_bob, p.bob);
        min_bob = std::min(min_bob, p.bob);
        // A stride takes the leg through zero twice, so two strides in this second make four
        // crossings. One more or less is accepted, since the window can open or close near a
        // crossing.
        if ((last < 0) != (p.leg_swing[0] < 0)) ++crossings;
        last = p.leg_swing[0];
    }
    EXPECT_NEAR(max_leg, poses::kLegSwing, 1.5f);
    EXPECT_NEAR(max_bob, poses::kBob, 0.004f);
    EXPECT_LT(min_bob, 0.01f);
    EXPECT_NEAR(crossings, 4, 1) << "a stride about every half second";
}

TEST(RunnerPose, LeansIntoASwerveAndBack) {
    FigureRig r;
    r.running();
    for (int i = 0; i < 12; ++i) {  // moving right at 6 m/s
        // 6 m/s over a 1/60 s frame is 0.1 per frame, so the twelve frames move the runner 1.2
        // sideways.
        r.character->transform().set_local_position(r.character->transform().local_position() +
                                                    glm::vec3(6.0f * kFrame, 0, 0));
        r.run_frames(1);
    }
    EXPECT_NEAR(r.pose->pose().roll, RunnerPose::kMaxLean, 1.5f);
    r.run_frames(20);
    EXPECT_NEAR(r.pose->pose().roll, 0.0f, 0.5f);
}

// Each state the game sets comes in over a few frames, never in one.
TEST(RunnerPose, PosesBlendOverAFewFramesWhateverTheStateSet) {
    struct Case {
        const char* what;
        void (*set)(FigureRig&);
    };
    const Case cases[] = {
        {"Ice", [](FigureRig& r) { r.animator->set_bool("Ice", true); }},
        {"Fire", [](FigureRig& r) { r.animator->set_bool("Fire", true); }},
        {"Win", [](FigureRig& r) { r.animator->set_bool("Win", true); }},
        {"fall", [](FigureRig& r) { r.gc->isGameOver = true; }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rig that is destroyed before the next one is built, so no state
        // is left over to blend from.
        FigureRig r;
        r.running();
        c.set(r);
        BodyPose before = r.pose->pose();
        float largest = 0;
        for (int i = 0; i < 30; ++i) {
            r.run_frames(1);
            largest = std::max(largest, largest_change(before, r.pose->pose()));
            // Moving the reference on each frame makes largest the biggest single step, not the
            // total distance between the two poses.
            before = r.pose->pose();
        }
        // A cut from one pose to another would move a limb by 50 degrees or more at once.
        EXPECT_LT(largest, 25.0f) << c.what << ": the largest change in one frame";
    }
}

TEST(RunnerPose, FrostHoldsThePoseAndCoversEveryPart) {
    FigureRig r;
    r.running();
    r.key->set_float(CharacterControl::kIceProperty, 0.9f);
    r.run_frames(12);  // the hold comes in over the blend
    const auto held = r.snapshot();
    const glm::vec3 from = r.character->transform().position();
    r.run_frames(20);
    EXPECT_GT(glm::distance(r.character->transform().position(), from), 2.0f) << "the runner slides on";
    const auto still = r.snapshot();
    // Exact equality is the right test for a hold: a pose that was merely slowed down would still
    // differ in some matrix after 20 frames.
    for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], still[i]) << "part " << i;
    // The sum is zero for a figure standing straight with no bob, so a positive value shows that
    // the hold did not reset the pose first.
    EXPECT_GT(r.pose->pose().bob + std::fabs(r.pose->pose().leg_swing[0]), 0.0f) << "held mid-stride";
    // The parts wear their own copy of their material, frosted like the model's.
    EXPECT_NE(r.jacket->shared_material(), r.cloth);
    EXPECT_FLOAT_EQ(r.jacket->shared_material()->get_float(CharacterControl::kIceProperty), 0.9f);
    EXPECT_FALSE(r.cloth->has_float(CharacterControl::kIceProperty));

    r.key->set_float(CharacterControl::kIceProperty, 0.1f);
    r.run_frames(12);
    EXPECT_NE(r.snapshot()[5], still[5]) << "running again once the frost has gone";
}

TEST(RunnerPose, HeadlessTheHoldStillFollowsEveryChangeOfTheFrost) {
    FigureRig r;
    r.engine.set_presenting(false);
    r.running();
    // The steps run in order on one rig. By the third, the first property is already down at 0.1,
    // so the hold must come from ice_level by itself.
    const struct {
        const char* property;
        float value, frozen;
    } steps[] = {
        {CharacterControl::kIceProperty, 0.9f, 1.0f},
        {CharacterControl::kIceProperty, 0.1f, 0.0f},
        {"ice_level", 0.9f, 1.0f},  // the finish's cover holds it as well
        {"ice_level", 0.0f, 0.0f},
    };
    for (const auto& step : steps) {
        r.key->set_float(step.property, step.value);
        r.run_frames(30);
        EXPECT_EQ(r.pose->frozen(), step.frozen) << step.property << " " << step.value;
    }
}

TEST(RunnerPose, SameRunSamePosesAndAPauseHoldsThem) {
    // One rig at a time: the game controller is a single instance.
    auto play = [](bool pause) {
        FigureRig r;
        r.running();
        r.animator->set_bool("Fire", true);
        r.run_frames(17);
        auto poses = r.snapshot();
        if (pause) {
            r.engine.set_time_scale(0.0f);
            r.run_frames(10);
            EXPECT_EQ(r.snapshot(), poses) << "paused";
        }
        // The value returned was taken before the pause, so the final comparison is between two
        // separate runs, while the pause is checked in here.
        return poses;
    };
    EXPECT_EQ(play(false), play(true));
}

TEST(RunnerPose, WinDanceHopsAndSpinsOnceStopped) {
    FigureRig r;
    r.running();
    // A fill of 0.8 leads to the dance; the slump test uses 0.3 with the same Win flag.
    r.brainScale->set_fill_amount(0.8f);
    r.animator->set_bool("Win", true);
    r.gc->isGameStarted = false;  // the finale stops the platform
    float top = 0, spin = 0;
    // 75 frames are 1.25 s. The peaks are kept over the whole time because the hop and the spin
    // need not reach their highest point together.
    for (int i = 0; i < 75; ++i) {
        r.run_frames(1);
        top = std::max(top, r.pose->pose().bob);
        spin = std::max(spin, r.pose->pose().spin);
        // The first sixteen frames only have to stay above -90 while the arms swing up; from i =
        // 16 on they must be above 150.
        EXPECT_GT(r.pose->pose().arm_swing[0], i > 15 ? 150.0f : -90.0f) << "arms up";
    }
    EXPECT_GT(top, 0.2f) << "a hop";
    EXPECT_GT(spin, 300.0f) << "a spin";
}

TEST(RunnerPose, FinishWithTooLittleIceSlumps) {
    FigureRig r;
    r.running();
    r.brainScale->set_fill_amount(0.3f);
    r.animator->set_bool("Win", true);
    r.run_frames(30);
    EXPECT_GT(r.pose->pose().head, 20.0f) << "head down";
    EXPECT_LT(r.pose->pose().arm_swing[0], 10.0f);
}

TEST(RunnerPose, FallHandsTheSamePartsToPhysicsAndTheyTumbleToRest) {
    FigureRig r;
    r.running();
    const std::vector<GameObject*> parts = r.parts;
    const glm::vec3 at = r.ragdoll->transform().position();
    r.gc->isGameOver = true;
    r.run_frames(3);
    // The parent must be gone for the parts to stay visible: the character is switched off as
    // well, and children of an inactive object are inactive too.
    ASSERT_EQ(r.ragdoll->parent(), nullptr) << "the game-over sequence took the ragdoll off the runner";
    EXPECT_FALSE(r.character->active_in_hierarchy());
    EXPECT_NEAR(glm::distance(r.ragdoll->transform().position(), at), 0.0f, 0.2f) << "no jump";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i]->active_in_hierarchy()) << "part " << i << " still shows";
        EXPECT_NE(parts[i]->find_child(parts[i]->name() + "Mesh"), nullptr) << "with its mesh";
    }
    EXPECT_EQ(parts[0]->parent(), r.ragdoll);
    EXPECT_TRUE(r.pose->falling());
    EXPECT_TRUE(r.ragdollBody->isKinematic) << "held while the ragdoll's animator drives it";

    r.run_frames(6);  // past the sequence's hand-over to physics
    EXPECT_TRUE(r.pose->released());
    EXPECT_FALSE(r.ragdollBody->isKinematic);
    EXPECT_TRUE(r.ragdollCollider->enabled());
    r.run_frames(120);
    EXPECT_TRUE(r.pose->landed());
    const glm::vec3 up = r.ragdoll->transform().up();
    // An up axis with a height of less than 0.2 lies within about 12 degrees of horizontal, in
    // whichever direction the figure fell.
    EXPECT_LT(std::fabs(up.y), 0.2f) << "lying down after the tumble";
    ContactShadow::Blob blob;
    ASSERT_TRUE(r.shadow->blob(blob));
    EXPECT_NEAR(blob.centre.y, -0.5f, 1e-3f) << "the shadow on the floor it lies on";
}

TEST(RunnerPose, FallIntoAGapKeepsTumblingWithoutAShadow) {
    FigureRig r;
    r.running();
    r.engine.find_object("floor")->set_active(false);  // the floor probe loses the level
    // The test does not set isGameOver here; the loss comes from the missing floor. Twelve frames
    // cover it and the hand-over, which the fall test sees within nine.
    r.run_frames(12);
    ASSERT_TRUE(r.pose->released());
    const glm::quat a = r.ragdoll->transform().rotation();
    const float y = r.ragdoll->transform().position().y;
    r.run_frames(30);  // the throw's rise, in the fall's slow motion
    EXPECT_LT(r.ragdoll->transform().position().y, y) << "falling";
    // The absolute value is needed because q and -q are the same rotation. A dot product of 0.99
    // is a turn of about 16 degrees, so the figure must have turned further than that.
    EXPECT_LT(std::fabs(glm::dot(a, r.ragdoll->transform().rotation())), 0.99f) << "tumbling";
    ContactShadow::Blob blob;
    EXPECT_FALSE(r.shadow->blob(blob)) << "no floor, no shadow";
}

}  // namespace
}  // namespace fr::test
