#include "game/player/swerve_input_system.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SwerveInputSystem) {
    type.name("SwerveInputSystem").order(-5);
    type.field("_lastFrameFingerPositionX", &SwerveInputSystem::_lastFrameFingerPositionX);
    type.field("_moveFactorX", &SwerveInputSystem::_moveFactorX);
}

void SwerveInputSystem::update() {
    const InputState& input = engine().input();
    const float x = input.pointer_position().x;
    if (input.pointer_went_down()) {
        // The press itself gives no drag: the first amount is measured in the next frame.
        _lastFrameFingerPositionX = x;
    } else if (input.pointer_held()) {
        _moveFactorX = x - _lastFrameFingerPositionX;
        _lastFrameFingerPositionX = x;
    } else if (input.pointer_went_up()) {
        _moveFactorX = 0.0f;
    }
}

}  // namespace fr
