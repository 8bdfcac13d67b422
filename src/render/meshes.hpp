// Primitive meshes the scene's renderers name: box, sphere, cylinder, capsule, plane and quad, built on
// the CPU (testable without GL) with outward normals.
//
// Sizes follow the usual engine primitives, so scene files scale them the way a designer expects: box a
// unit cube, sphere a diameter of 1, cylinder and capsule 1 across and 2 tall (along y), plane 10 x 10 on
// x-z facing +y, quad 1 x 1 on x-y facing -z; all centred on the origin. The world is left-handed (x
// right, y up, z forward), so triangles whose normal faces the eye are clockwise on screen.
//
// Choices: 24 sides and 12 rings, enough for a round outline where a sphere is large on screen (the fire
// ball) and still cheap to rasterise in software; a named mesh that is not a primitive draws as a capsule (the character's stand-in).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/media/renderer.hpp"

namespace fr {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles
    float bounding_radius = 0;           // of the vertices around the origin
};

MeshData make_mesh(MeshShape shape);

}  // namespace fr
