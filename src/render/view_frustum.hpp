// Whether a sphere reaches into a view: the view's six inward planes (normalised, as the scene pass makes
// them) against the sphere's centre and radius. Without planes everything counts as seen.
#pragma once

#include <glm/glm.hpp>

namespace fr {

inline bool sphere_in_view(const glm::vec4* frustum, glm::vec3 centre, float radius) {
    if (!frustum) return true;
    for (int i = 0; i < 6; ++i) {
        if (glm::dot(glm::vec3(frustum[i]), centre) + frustum[i].w < -radius) return false;
    }
    return true;
}

}  // namespace fr
