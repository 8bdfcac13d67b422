// SwerveMovement: on the character. Starts the platform moving when play begins, turns the visible model
// (child 0) toward the drag each frame, stops the platform once the level is lost, and probes for floor
// below the character each physics step; no floor loses the level.
//
// Model turn, each frame: a 0.3 s local-rotation tween of the model to yaw 110 (drag above 0.5), 70
// (below 0.5, the threshold being +0.5 on both sides) or 90 (exactly 0.5); when the last touch has ended
// or the drag is exactly 0, a second tween back to 90 follows the first. A new pair starts every frame.
//
// Floor probe: a ray from 10 units above the character, along the character's own down, unlimited
// length, against floorLayer only.
#pragma once

#include "engine/core/reflect.hpp"
#include "engine/input/input.hpp"

namespace fr {

class SwerveInputSystem;
class Rigidbody;
class PathFollower;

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
    bool FloorBelow(glm::vec3 from);
    PathFollower* Follower() const;
};

}  // namespace fr
