/*
 * Works the blob out afresh from the object's position and floor mode on each call.
 */
#include "engine/media/contact_shadow.hpp"

#include <algorithm>
#include <cmath>

namespace fr {

FR_DEFINE_COMPONENT(ContactShadow) {
    type.name("ContactShadow");
    type.field("radius", &ContactShadow::radius);
    type.field("height", &ContactShadow::height);
    type.field("opacity", &ContactShadow::opacity);
}

bool ContactShadow::blob(Blob& out) const {
    // The negated comparisons also turn away NaN.
    if (mode_ == Mode::None || !(radius > 0.0f) || !(opacity > 0.0f)) return false;
    const glm::vec3 origin = transform().position();
    const float floor = mode_ == Mode::At ? floor_y_ : origin.y - height;
    const float above = origin.y - floor;
    // Sunk below the floor: nothing to shade. Risen above where it rests on it: fading.
    const float lift = above - height;
    if (!std::isfinite(lift) || above < -0.25f || lift > kFadeHeight) return false;
    out.centre = {origin.x, floor, origin.z};
    out.radius = radius;
    // With height 0, a floor set at 0 and the origin at 0.75, half of the opacity is left; a
    // slightly sunk object keeps it in full.
    out.opacity = std::min(opacity, 1.0f) * (1.0f - std::clamp(lift, 0.0f, kFadeHeight) / kFadeHeight);
    return out.opacity > 0.0f;
}

}  // namespace fr
