/*
 * Picks the live camera and works out where it stands and which way it faces. Nothing is cached:
 * the view methods read the current transforms on each call, and view_rotation() calls
 * view_position() so that it aims from the followed position. on_enable() takes the serial that
 * live_virtual_camera() uses to break ties.
 */
#include "engine/media/virtual_camera.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(VirtualCamera) {
    type.name("VirtualCamera");
    type.field("priority", &VirtualCamera::priority);
    type.field("follow", &VirtualCamera::follow);
    type.field("lookAt", &VirtualCamera::lookAt);
    type.field("followOffset", &VirtualCamera::followOffset);
    type.field("lookAtOffset", &VirtualCamera::lookAtOffset);
    type.field("fieldOfView", &VirtualCamera::fieldOfView);
}

void VirtualCamera::on_enable() {
    // Counting up before the assignment makes the first serial 1, which leaves 0 for a camera not
    // yet enabled.
    activation_serial_ = ++activations_;
}

bool VirtualCamera::is_live() const {
    return live_virtual_camera(engine()) == this;
}

glm::vec3 VirtualCamera::view_position() const {
    if (!follow) return transform().position();
    const Transform& target = follow->transform();
    const glm::vec3 f = target.forward();
    const float heading = std::atan2(f.x, f.z);  // 0 when facing +z; a straight-up target reads as 0
    // With the target facing +x the heading is 90 degrees, so an offset of (0, 0, -5) becomes (-5,
    // 0, 0), still behind the target.
    return target.position() + glm::angleAxis(heading, glm::vec3(0, 1, 0)) * followOffset;
}

glm::quat VirtualCamera::view_rotation() const {
    if (!lookAt) return transform().rotation();
    const glm::vec3 to = lookAt->transform().position() + lookAtOffset - view_position();
    const float length = glm::length(to);
    // Guards the division below when camera and target coincide; the negated test also catches a
    // NaN length.
    if (!(length > 1e-6f)) return transform().rotation();
    const glm::vec3 dir = to / length;
    // Looking straight up or down world up cannot serve; any horizontal axis will do.
    const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::quatLookAtLH(dir, up);
}

VirtualCamera* live_virtual_camera(const Engine& engine) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : engine.find_objects_of_type<VirtualCamera>()) {
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activation_serial() > best->activation_serial())) {
            best = c;
        }
    }
    return best;
}

}  // namespace fr
