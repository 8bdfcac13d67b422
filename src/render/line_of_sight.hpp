// Line of sight: whether a drawn shape stands between the eye and the point the camera is about, so the
// scene pass can leave it out (an arch beam across the finale, a pickup filling a corner of the start
// shot). Shapes are tested by their local box, which is what a player reads as "in the way".
#pragma once

#include <glm/glm.hpp>

#include "engine/media/renderer.hpp"

namespace fr {

// True when the segment from `eye` toward `focus`, stopped `keep_radius` short of the focus, passes
// through the shape's box under `model`. Planes and quads never block (floors, flat particles).
bool blocks_view(const glm::mat4& model, MeshShape shape, glm::vec3 eye, glm::vec3 focus, float keep_radius);

// World distance from `point` to the shape's box under `model` (0 inside); infinity for planes and quads.
float distance_to_shape(const glm::mat4& model, MeshShape shape, glm::vec3 point,
                        glm::vec3* nearest = nullptr);

}  // namespace fr
