// Primitive meshes the scene's renderers name: box, sphere, cylinder, capsule, plane and quad, built on
// the CPU (testable without GL) with outward normals.
//
// Sizes follow the usual engine primitives, so scene files scale them the way a designer expects: box a
// unit cube, sphere a diameter of 1, cylinder and capsule 1 across and 2 tall (along y), plane 10 x 10 on
// x-z facing +y, quad 1 x 1 on x-y facing -z; all centred on the origin. The world is left-handed (x
// right, y up, z forward), so triangles whose normal faces the eye are clockwise on screen.
//
// Round shapes come in three levels of detail, picked by their radius about the axis on screen: 24 sides
// and 12 rings from 64 pixels (a close fire ball or coin keeps a round outline), 12 and 6 from 20 pixels
// (the runner's head and body at play distance), 8 and 4 below that (limbs, eyes, far coins). A software
// rasteriser sets up every triangle on the CPU, so a fine mesh on a mitten costs what it costs on a
// shape filling the screen. Boxes, planes and quads have one level. A named mesh that is not a primitive
// draws as a capsule (the character's stand-in).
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

enum class MeshDetail { Fine, Medium, Coarse };
constexpr int kMeshDetails = 3;

// The level for a shape whose bounding sphere is this many pixels in radius on screen.
MeshDetail mesh_detail_for(float radius_px);

MeshData make_mesh(MeshShape shape, MeshDetail detail = MeshDetail::Fine);

}  // namespace fr
