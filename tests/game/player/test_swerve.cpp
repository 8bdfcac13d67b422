/*
 * Checks how a drag becomes sideways movement and a turn of the model, how the platform follows
 * its path, and when a missing floor ends the game. Pointer events go through the input reader,
 * which turns them into a drag amount per frame. Tests of the later stages switch the reader off
 * and write that amount themselves, because a running reader would replace it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "player_rig.hpp"

namespace fr::test {
namespace {

// Turns the forward axis +z and measures its heading in the ground plane: 0 along +z and 90 along
// +x.
float yaw_of(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

InputEvent pointer(InputEvent::Kind kind, float x) {
    return {.kind = kind, .x = x, .y = 300, .name = ""};
}

TEST(SwerveInput, DragIsThePerFrameMovementOfAHeldPointer) {
    Engine engine;
    engine.log().set_echo(false);
    auto& reader = engine.create_object("platform").add_component<SwerveInputSystem>();
    reader._moveFactorX = 7.0f;
    using K = InputEvent::Kind;
    struct Step {
        std::vector<InputEvent> events;
        float factor, last;
    };
    // The drag is the current x minus the last one: 130 - 100 = 30, then 110 - 130 = -20. A frame
    // with no movement falls to 0 but keeps the last x.
    const std::vector<Step> steps{
        {{pointer(K::Down, 100)}, 7.0f, 100.0f},  // the press measures nothing yet
        {{pointer(K::Move, 130)}, 30.0f, 130.0f},
        {{}, 0.0f, 130.0f},  // held still
        {{pointer(K::Move, 110)}, -20.0f, 110.0f},
        {{pointer(K::Up, 110)}, 0.0f, 110.0f},
        {{}, 0.0f, 110.0f},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (auto& e : steps[i].events) engine.queue_input(e);
        engine.frame(0.02f);
        EXPECT_EQ(reader.MoveFactorX(), steps[i].factor) << "step " << i;
        EXPECT_EQ(reader._lastFrameFingerPositionX, steps[i].last) << "step " << i;
    }
    reader._moveFactorX = 5.0f;  // nothing pressed: nothing changes
    engine.frame(0.02f);
    EXPECT_EQ(reader.MoveFactorX(), 5.0f);
}

class SwerveTest : public ::testing::Test {
protected:
    PlayerRig r;
};

TEST_F(SwerveTest, PlatformAdvancesOnlyWhilePlayRunsAndTurnsAboutUpOnly) {
    // The path climbs 10 over 40, so its own rotation has a pitch, which the platform must drop
    // when it takes over the heading.
    const std::vector<glm::vec3> climb{{0, 0, 0}, {0, 5, 20}, {0, 10, 40}};
    r.path->build_path(climb);
    r.start_play();
    EXPECT_EQ(r.follower->speed, 9.0f);
    EXPECT_EQ(r.follower->swerveInputSystem.get(), r.drag);
    r.run(1.0);
    EXPECT_EQ(r.follower->distanceTravelled, 0.0f);

    r.gc->isGameStarted = true;
    r.run(1.0);
    EXPECT_NEAR(r.follower->distanceTravelled, 9.0f, 1e-3f);
    const glm::vec3 on_path = r.path->point_at_distance(r.follower->distanceTravelled);
    EXPECT_NEAR(glm::distance(r.platform->transform().position(), on_path), 0.0f, 1e-4f);
    const glm::quat q = r.platform->transform().rotation();
    EXPECT_NE(r.path->rotation_at_distance(r.follower->distanceTravelled).x, 0.0f)
        << "the path itself pitches";
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    r.gc->isGameStarted = false;
    const float stopped = r.follower->distanceTravelled;
    r.run(0.5);
    EXPECT_EQ(r.follower->distanceTravelled, stopped);
}

TEST_F(SwerveTest, DragMovesTheCharacterBeyondTheDeadZoneWithinTheLimits) {
    struct Case {
        float drag;
        int frames;
        float x;
    };
    r.start_play();
    r.drag->set_enabled(false);  // the drag amount stays as set
    r.drag->_moveFactorX = 1000.0f;
    r.frames(3);
    EXPECT_EQ(r.character->transform().local_position().x, 0.0f) << "nothing before play runs";

    r.gc->isGameStarted = true;
    // A drag of exactly 2.5 still counts as inside the dead zone, while 3 moves 0.03 a frame, so
    // ten frames give 0.3. The huge drags end on the limits, which differ: 3.4 to the right and
    // 2.5 to the left.
    for (Case c : {Case{2.0f, 10, 0.0f}, Case{2.5f, 10, 0.0f}, Case{-2.5f, 10, 0.0f}, Case{3.0f, 10, 0.3f},
                   Case{-3.0f, 10, -0.3f}, Case{1000.0f, 3, 3.4f}, Case{-1000.0f, 3, -2.5f}}) {
        r.character->transform().set_local_position({0, 0.25f, 0.5f});
        r.drag->_moveFactorX = c.drag;
        r.frames(c.frames);
        const glm::vec3 p = r.character->transform().local_position();
        EXPECT_NEAR(p.x, c.x, 1e-5f) << "drag " << c.drag;
        EXPECT_EQ(p.y, 0.25f);
        EXPECT_EQ(p.z, 0.5f);
    }
}

TEST_F(SwerveTest, WithoutCanRotateThePlatformFacesNinetyDegrees) {
    r.frames(1);
    EXPECT_NEAR(yaw_of(r.platform->transform().rotation()), 0.0f, 1e-4f);  // the path runs along +z
    r.control->canRotate = false;
    r.frames(1);
    EXPECT_NEAR(yaw_of(r.platform->transform().rotation()), 90.0f, 1e-4f);
    const glm::quat q = r.platform->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(q, euler_to_quat({0, 90, 0}))), 1.0f, 1e-6f);
}

// first is the yaw expected one 0.15 s frame after the frame that starts the turn, and then is the
// yaw two such frames later.
struct TurnCase {
    float drag;
    bool released;
    float first, then;
};

class ModelTurn : public SwerveTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ModelTurn, ModelTurnsTowardTheDragAndBackWhenReleasedOrStill) {
    const TurnCase& c = GetParam();
    r.drag->set_enabled(false);
    if (c.released) {
        // A press and a release, with an extra frame after them, leave an Ended touch, which must
        // keep the model at 90 even though the drag is 3.
        r.engine.queue_input(pointer(InputEvent::Kind::Down, 100));
        r.frames(1);
        r.engine.queue_input(pointer(InputEvent::Kind::Up, 100));
        r.frames(1);
        r.frames(1);
        EXPECT_EQ(r.movement->touch.phase, TouchPhase::Ended) << "the last touch is kept";
    }
    auto& tweens = r.engine.service<Tweens>();
    // Turns started by earlier frames are removed before the yaw is set, or they would go on
    // writing over it.
    tweens.kill_all_of(*r.model);
    r.model->transform().set_local_euler_angles({0, 90, 0});
    r.drag->_moveFactorX = c.drag;
    r.engine.frame(0.15f);  // starts the turn
    r.movement->set_enabled(false);
    r.engine.frame(0.15f);
    EXPECT_NEAR(yaw_of(r.model->transform().local_rotation()), c.first, 1e-3f);
    r.engine.frame(0.15f);
    r.engine.frame(0.15f);
    EXPECT_NEAR(yaw_of(r.model->transform().local_rotation()), c.then, 1e-3f);
    EXPECT_EQ(tweens.count(), 0u);
}

// The split lies at 0.5, not at 0: 0.6 turns to 110 and 0.4 to 70 although both are positive.
// Exactly 0.5 and exactly 0 leave the model at 90.
INSTANTIATE_TEST_SUITE_P(Drags, ModelTurn,
                         ::testing::Values(TurnCase{3.0f, false, 110, 110}, TurnCase{0.6f, false, 110, 110},
                                           TurnCase{0.5f, false, 90, 90}, TurnCase{0.4f, false, 70, 70},
                                           TurnCase{-3.0f, false, 70, 70}, TurnCase{0.0f, false, 90, 90},
                                           TurnCase{3.0f, true, 90, 90}));

constexpr float kFrame60 = 1.0f / 60.0f;

TEST_F(SwerveTest, ModelRestsAtNinetyWhenStillAndHoldsItsTurnWhileSteering) {
    r.drag->set_enabled(false);
    struct Phase {
        float drag;
        float yaw;
    };
    // Each phase follows the one before: the model must reach its yaw within one turn time and stay.
    for (Phase p : {Phase{5.0f, 110}, Phase{0.0f, 90}, Phase{-5.0f, 70}, Phase{0.0f, 90}, Phase{0.3f, 70},
                    Phase{5.0f, 110}, Phase{0.5f, 90}}) {
        r.drag->_moveFactorX = p.drag;
        // One turn time plus a frame, as the turn starts in a frame after the drag changes. The
        // three seconds that follow would expose a yaw that drifts or a turn that starts again.
        r.run(SwerveMovement::kTurnDuration + kFrame60, kFrame60);
        EXPECT_NEAR(yaw_of(r.model->transform().local_rotation()), p.yaw, 1e-3f) << "drag " << p.drag;
        r.run(3.0, kFrame60);
        EXPECT_NEAR(yaw_of(r.model->transform().local_rotation()), p.yaw, 1e-3f) << "drag " << p.drag;
    }
}

TEST_F(SwerveTest, TurnTweensStayFewThroughALongPauseAndAfterIt) {
    r.drag->set_enabled(false);
    auto& tweens = r.engine.service<Tweens>();
    r.drag->_moveFactorX = 5.0f;
    r.run(1.0, kFrame60);
    r.engine.set_time_scale(0.0f);
    std::size_t most = 0;
    for (int i = 0; i < 5 * 60 * 60; ++i) {  // five minutes, the player dragging now and then
        // The drag changes every 90 frames, or 1.5 s, in the order 0, 5, -5. The 18000 frames hold
        // 200 such phases, so one leftover tween per change would go far beyond the limit of two.
        r.drag->_moveFactorX = (i / 90) % 3 == 0 ? 0.0f : (i / 90) % 3 == 1 ? 5.0f : -5.0f;
        r.engine.frame(kFrame60);
        most = std::max(most, tweens.count());
    }
    EXPECT_LE(most, 2u);

    r.engine.set_time_scale(1.0f);
    r.drag->_moveFactorX = 0.0f;
    for (int i = 0; i < 60; ++i) {
        r.engine.frame(kFrame60);
        most = std::max(most, tweens.count());
    }
    EXPECT_LE(most, 2u);
    EXPECT_NEAR(yaw_of(r.model->transform().local_rotation()), 90.0f, 1e-3f);
}

TEST(FloorProbe, CountsFloorLayerCollidersAnyDistanceBelow) {
    struct Case {
        bool started;
        int layer;
        float floor_y;
        bool lost;
    };
    // A floor 5000 below still counts, while a collider on layer 3 does not, however near. Before
    // play a missing floor is no loss.
    for (Case c : {Case{true, kFloorLayer, -1.0f, false}, Case{true, kFloorLayer, -5000.0f, false},
                   Case{true, 3, -1.0f, true}, Case{false, 3, -1.0f, false}}) {
        PlayerRig rig;
        rig.movement->isGameStarted = c.started;
        GameObject* floor = rig.engine.find_object("floor");
        floor->set_layer(c.layer);
        floor->transform().set_position({0, c.floor_y, 50});
        // The floor was moved by its transform, so the colliders are brought up to date before the
        // frame's probe looks for it.
        rig.engine.service<PhysicsWorld>().sync_transforms();
        rig.engine.frame(0.02f);
        EXPECT_EQ(rig.gc->isGameOver, c.lost) << "layer " << c.layer << " at " << c.floor_y;
    }
}

TEST_F(SwerveTest, SideProbesLookForFloorBesideTheCharacter) {
    GameObject* floor = r.engine.find_object("floor");
    floor->transform().set_position({0, -1, 99.7f});  // spans z from -0.3 on
    // The floor now ends at z = -0.3. The right-hand probe lands beyond that edge; the left-hand
    // one and the one under the character do not.
    r.engine.service<PhysicsWorld>().sync_transforms();
    EXPECT_FALSE(r.movement->CanMoveRight());
    EXPECT_TRUE(r.movement->CanMoveLeft());
    EXPECT_FALSE(r.movement->IsPlayerDead());
    EXPECT_FALSE(r.gc->isGameOver);
    floor->set_layer(2);
    // IsPlayerDead does more than answer: when it finds no floor it also sets the controller's
    // isGameOver, which is why that flag is checked after both calls.
    EXPECT_TRUE(r.movement->IsPlayerDead());
    EXPECT_TRUE(r.gc->isGameOver);
}

TEST_F(SwerveTest, ALossStopsThePlatformOnTheNextStepUnlessTheLevelIsWon) {
    r.follower->speed = 5.0f;
    r.engine.frame(0.02f);
    EXPECT_EQ(r.follower->speed, 0.0f) << "held in place before play";

    r.start_play();
    EXPECT_EQ(r.follower->speed, 9.0f);
    r.engine.frame(0.02f);
    EXPECT_EQ(r.follower->speed, 9.0f);

    // With both flags set the win takes precedence and the speed stays 9. Clearing isGameWon alone
    // lets the same loss act on the next frame.
    r.gc->isGameOver = true;
    r.gc->isGameWon = true;
    r.engine.frame(0.02f);
    EXPECT_EQ(r.follower->speed, 9.0f);
    r.gc->isGameWon = false;
    r.engine.frame(0.02f);
    EXPECT_EQ(r.follower->speed, 0.0f);
}

}  // namespace
}  // namespace fr::test
