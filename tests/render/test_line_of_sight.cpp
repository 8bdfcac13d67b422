// Which shapes the scene pass leaves out because they stand between the eye and the camera's focus.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/line_of_sight.hpp"

namespace fr {
namespace {

// Scaling applies first and the move second, so size stays in world units around the centre at.
// The reverse order would scale the position too.
glm::mat4 box_at(glm::vec3 at, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), at), size);
}

TEST(LineOfSight, ShapesOnTheSightLineBlockItAndOthersDoNot) {
    // The sight line falls from y 2 to y 1 over six units, so at z -3 it is at 1.5. The first beam
    // spans 1.4 to 1.8 there and cuts it.
    const glm::vec3 eye(0, 2, -6), focus(0, 1, 0);
    const struct {
        const char* what;
        glm::mat4 model;
        MeshShape shape;
        bool blocks;
    } cases[] = {
        {"a beam across the line", box_at({0, 1.6f, -3}, {4, 0.4f, 0.4f}), MeshShape::Box, true},
        {"a beam off to the side", box_at({3, 1.6f, -3}, {1, 0.4f, 0.4f}), MeshShape::Box, false},
        {"the deck under it", box_at({0, -0.25f, 0}, {8, 0.5f, 40}), MeshShape::Box, false},
        {"a post beyond the focus", box_at({0, 1, 3}, {0.5f, 3, 0.5f}), MeshShape::Box, false},
        {"something inside the kept radius", box_at({0, 1.05f, -0.4f}, {0.3f, 0.3f, 0.3f}), MeshShape::Box,
         false},
        {"a sphere on the line", box_at({0, 1.5f, -3}, glm::vec3(0.6f)), MeshShape::Sphere, true},
        {"a floor plane", box_at({0, 1.5f, -3}, {10, 1, 10}), MeshShape::Plane, false},
        {"a flattened box", box_at({0, 1.5f, -3}, {4, 0, 4}), MeshShape::Box, false},
    };
    // With a radius of 1 around the focus, the small box at z -0.4 is kept although the line, at y
    // 1.07 there, passes through it.
    for (const auto& c : cases)
        EXPECT_EQ(blocks_view(c.model, c.shape, eye, focus, 1.0f), c.blocks) << c.what;
}

TEST(LineOfSight, DistanceToAShapeIsToItsNearestPoint) {
    glm::vec3 nearest{0.0f};
    const glm::mat4 beam = box_at({0, 3, 0}, {4, 0.5f, 0.5f});
    // The beam's underside is at 3 - 0.25 = 2.75, which is 1.75 above the point at y 1.
    EXPECT_NEAR(distance_to_shape(beam, MeshShape::Box, {0, 1, 0}, &nearest), 1.75f, 1e-4f);
    EXPECT_NEAR(nearest.y, 2.75f, 1e-4f);
    EXPECT_FLOAT_EQ(distance_to_shape(beam, MeshShape::Box, {1, 3, 0}), 0.0f) << "inside";
    // Infinity keeps a flat shape from ever counting as near.
    EXPECT_TRUE(std::isinf(distance_to_shape(beam, MeshShape::Quad, {0, 1, 0})));
}

}  // namespace
}  // namespace fr
