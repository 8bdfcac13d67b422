// SwerveInputSystem: turns the primary pointer's horizontal movement into a per-frame drag amount, in
// screen pixels (positive to the right), not scaled by frame time or screen size. Sits on the platform.
//
// Choice: it runs before the other components of a frame (execution order -5), so the path follower and
// the model turn read this frame's drag amount.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class SwerveInputSystem : public Component {
    FR_COMPONENT(SwerveInputSystem)
public:
    float _lastFrameFingerPositionX = 0.0f;
    float _moveFactorX = 0.0f;

    float MoveFactorX() const { return _moveFactorX; }

    void update() override;
};

}  // namespace fr
