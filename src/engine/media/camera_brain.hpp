// CameraBrain: the service that puts the main camera where the live virtual camera says, once per frame
// after the tweens have moved the rig (late step). The app creates it; tests may ask live() directly.
//
// Choice: a cut each frame, no blend; with no live virtual camera the main camera keeps its own pose.
// Services step in creation order, so if it is created before the tween service the camera trails the
// rig by one frame; create it after.
#pragma once

#include "engine/core/engine.hpp"
#include "engine/media/virtual_camera.hpp"

namespace fr {

class CameraBrain : public EngineService {
public:
    explicit CameraBrain(Engine& engine) : engine_(engine) {}

    VirtualCamera* live() const { return live_virtual_camera(engine_); }
    void apply();  // moves the main camera to the live view now
    void late_step() override { apply(); }

private:
    Engine& engine_;
};

}  // namespace fr
