// PathFollower: the game's path follower on the platform. It carries the platform along the level path
// while play runs, shifts the character (the platform's child 0) sideways by the drag amount, and keeps
// the platform turned about the vertical axis only.
//
// Each frame, while the path reference is set:
//   1. while the game controller's isGameStarted holds, distanceTravelled grows by speed x frame time;
//   2. the platform stands on the path at distanceTravelled (endOfPath decides what lies beyond the end);
//   3. its world rotation keeps only the y and w parts of the path's rotation there (yaw only);
//   4. while play runs, a drag of more than kDeadZone pixels moves the character's local x by drag / 100,
//      clamped to kMinSide ... kMaxSide (the range is not symmetric);
//   5. while the character's canRotate is false, the platform faces (0, 90, 0) instead.
//
// Choices: a path component that holds no path yet is treated like an empty reference (the platform
// stays put); the engine normalises every rotation it is given, so the yaw-only rotation is stored
// normalised; a path rotation with no yaw part at all (y and w both 0) leaves the heading as it was
// rather than turning the platform into an invalid rotation.
#pragma once

#include "engine/input/input.hpp"
#include "engine/path/path_follower.hpp"

namespace fr {

class CharacterControl;
class SwerveInputSystem;

class PathFollower : public PathFollowerBase {
    FR_COMPONENT(PathFollower)
public:
    static constexpr float kDeadZone = 2.5f;
    static constexpr float kMinSide = -2.5f;
    static constexpr float kMaxSide = 3.4f;
    static constexpr float kPixelsPerUnit = 100.0f;

    Ref<GameObject> joystick;           // no operation reads it
    float maxSideMovementLimit = 3.4f;  // no operation reads it
    float SideMovementSpeed = 1.4f;     // no operation reads it
    float previousPos = 0.0f;           // no operation reads it
    Touch touch;                        // no operation reads it; runtime only
    Ref<SwerveInputSystem> swerveInputSystem;
    float newXPos = 0.0f;  // no operation reads it

    void start() override;
    void update() override;

private:
    // The runner's CharacterControl, looked up again only when the runner changes.
    Ref<GameObject> controlled_;
    Ref<CharacterControl> control_;
};

}  // namespace fr
