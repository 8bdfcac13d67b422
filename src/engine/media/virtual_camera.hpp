// VirtualCamera: one candidate view for the main camera. Among the virtual cameras that are enabled and
// active in the hierarchy, the one of highest `priority` is live; on equal priority the one activated
// (enabled) most recently wins. CameraBrain applies the live one to the main camera.
//
// The view: with `follow` set, the camera sits at the follow target plus `followOffset`, the offset
// turned with the target's heading (its turn about world up) so the view swings round with the runner;
// without it, at its own position. With `lookAt` set it faces that target plus `lookAtOffset` with world
// up kept up; without it, it keeps its own rotation. Changes of view are cuts (no blending).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/reflect.hpp"

namespace fr {

class VirtualCamera : public Component {
    FR_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    glm::vec3 followOffset{0.0f};
    glm::vec3 lookAtOffset{0.0f};
    float fieldOfView = 60.0f;

    bool is_live() const;
    glm::vec3 view_position() const;
    glm::quat view_rotation() const;
    // Orders activations: larger means enabled more recently; 0 before the first enable.
    std::uint64_t activation_serial() const { return activation_serial_; }

    void on_enable() override;

private:
    // Process-wide, so it only ever grows; only its order matters.
    static inline std::uint64_t activations_ = 0;
    std::uint64_t activation_serial_ = 0;
};

// The live virtual camera of the engine's scene, or nullptr when none is enabled and active.
VirtualCamera* live_virtual_camera(const Engine& engine);

}  // namespace fr
