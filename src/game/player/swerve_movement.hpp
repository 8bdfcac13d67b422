// SwerveMovement: on the character. Starts the platform moving when play begins, turns the visible model
// (child 0) toward the drag each frame, stops the platform once the level is lost, and probes for floor
// below the character each physics step; no floor loses the level.
//
// Model turn, each frame: the model's target yaw is 90 while the player holds still (a drag of exactly 0)
// or once the last touch has ended; otherwise 110 for a drag above 0.5 and 70 below it (the threshold is
// +0.5 on both sides, and exactly 0.5 gives 90). A new target starts one 0.3 s local-rotation tween from
// wherever the model is, replacing the one under way, so the model settles on its target within 0.3 s.
// No tween starts while one is already carrying the model to the same target: a turn started every
// frame would pull the model back toward 70 before it could come to rest at 90, and while the game is
// paused the unfinished tweens would pile up by the thousand.
//
// Floor probe: a ray from 10 units above the character, along the character's own down, unlimited
// length, against floorLayer only.
#pragma once

#include "engine/core/reflect.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tweens.hpp"

namespace fr {

class SwerveInputSystem;
class Rigidbody;
class PathFollower;
class PhysicsWorld;

class SwerveMovement : public Component {
    FR_COMPONENT(SwerveMovement)
public:
    static constexpr float kTurnDuration = 0.3f;
    static constexpr float kTurnThreshold = 0.5f;
    static constexpr float kProbeHeight = 10.0f;
    static constexpr float kSideProbeOffset = 0.6f;

    Ref<SwerveInputSystem> _swerveInputSystem;
    Ref<Rigidbody> _rb;  // no operation reads it
    float forwardSpeed = 9.0f;
    float swerveSpeed = 0.5f;      // no operation reads it
    float maxSwerveAmount = 0.1f;  // no operation reads it
    LayerMask floorLayer;
    Ref<GameObject> lookTargetLeft;     // no operation reads it
    Ref<GameObject> lookTargetRight;    // no operation reads it
    Ref<GameObject> lookTargetForward;  // no operation reads it
    Ref<GameObject> joystick;           // no operation reads it
    float currentVelocity = 22.0f;      // no operation reads it
    float smoothRotationTime = 0.5f;    // no operation reads it
    bool isGameStarted = false;
    glm::quat qTo{1, 0, 0, 0};                // no operation reads it
    glm::quat originalQuaterion{1, 0, 0, 0};  // no operation reads it
    glm::vec2 inputVector{0.0f};              // no operation reads it
    Touch touch;                              // the last touch 0 seen; runtime only
    Tween turn;                               // the model's turn under way; runtime only
    float turnYaw = 90.0f;                    // its target yaw

    void awake() override;
    void start() override;
    void update() override;
    void fixed_update() override;

    void GameStarted();
    // True (and the level lost) when no floor lies below the character.
    bool IsPlayerDead();
    bool CanMoveRight();
    bool CanMoveLeft();

private:
    float TargetYaw(float drag) const;
    bool FloorBelow(glm::vec3 from);
    PathFollower* Follower() const;

    PhysicsWorld* physics_ = nullptr;  // the floor probe's world, looked up once
};

}  // namespace fr
