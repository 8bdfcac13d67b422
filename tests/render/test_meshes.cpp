// The primitive meshes at every level of detail: sizes the scene files rely on, outward normals and the
// winding the renderer's back-face culling expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/meshes.hpp"

namespace fr {
namespace {

// The first two tests run each primitive through this list, so a level left out of it would go
// unchecked. The last test instead goes through mesh_detail_for, which turns a size in pixels into
// one of these levels.
constexpr MeshDetail kDetails[] = {MeshDetail::Fine, MeshDetail::Medium, MeshDetail::Coarse};

TEST(Meshes, PrimitivesHaveTheirUsualSizes) {
    struct Case {
        MeshShape shape;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {MeshShape::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshShape::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshShape::Plane, {-5, 0, -5}, {5, 0, 5}},
        {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        for (MeshDetail detail : kDetails) {
            const MeshData m = make_mesh(c.shape, detail);
            ASSERT_FALSE(m.indices.empty());
            // Starting lo far above and hi far below any expected coordinate lets the first vertex
            // replace both.
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const auto& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            // Both ends are compared per axis, so a mesh that is shifted or short on one side
            // fails even if its total size is right. Coarse meshes must still have vertices at the
            // extremes.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(lo[k], c.min[k], 1e-3f) << static_cast<int>(c.shape) << " axis " << k;
                EXPECT_NEAR(hi[k], c.max[k], 1e-3f) << static_cast<int>(c.shape) << " axis " << k;
            }
            // The radius is measured from the origin and must reach the farthest corner, not just
            // a face: for the unit box that is sqrt(0.75), about 0.866, rather than 0.5.
            for (const auto& v : m.vertices) EXPECT_LE(glm::length(v.position), m.bounding_radius + 1e-5f);
        }
    }
    EXPECT_TRUE(make_mesh(MeshShape::None).indices.empty());
    EXPECT_EQ(make_mesh(MeshShape::Named).vertices.size(), make_mesh(MeshShape::Capsule).vertices.size());
}

TEST(Meshes, TrianglesFaceOutwardWithOneWinding) {
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule,
                            MeshShape::Plane, MeshShape::Quad}) {
        for (MeshDetail detail : kDetails) {
            const MeshData m = make_mesh(shape, detail);
            // Fatal, because the loop below reads i + 1 and i + 2 and would run past the end on a
            // leftover index.
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (std::size_t i = 0; i < m.indices.size(); i += 3) {
                const auto& a = m.vertices[m.indices[i]];
                const auto& b = m.vertices[m.indices[i + 1]];
                const auto& c = m.vertices[m.indices[i + 2]];
                // The cross product points to the side from which a, b, c run counter-clockwise,
                // and its length is twice the triangle's area.
                const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
                ASSERT_GT(glm::length(face), 1e-7f)
                    << "degenerate triangle in shape " << static_cast<int>(shape);
                // The sum is left unnormalised because only the sign of the dot products below
                // matters.
                const glm::vec3 n = a.normal + b.normal + c.normal;
                EXPECT_GT(glm::dot(face, n), 0.0f)
                    << "winding against the normals, shape " << static_cast<int>(shape);
                // Closed shapes around the origin: normals point away from it.
                if (shape != MeshShape::Plane && shape != MeshShape::Quad) {
                    // From the origin, the triangle's middle serves as the outward direction.
                    // Plane and Quad are left out since they contain the origin, which would make
                    // the product zero.
                    const glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
                    EXPECT_GT(glm::dot(n, centre), 0.0f)
                        << "inward normal, shape " << static_cast<int>(shape);
                }
            }
            for (const auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
    }
}

TEST(Meshes, DetailFallsWithSizeOnScreen) {
    // Fewer triangles for smaller shapes, never more; NaN (no size) takes the least.
    std::size_t last = SIZE_MAX;
    // The sizes must stay in falling order, because each count is compared with the one before it.
    for (float px : {500.0f, 64.0f, 63.0f, 20.0f, 19.0f, 1.0f, 0.0f}) {
        const std::size_t n = make_mesh(MeshShape::Sphere, mesh_detail_for(px)).indices.size();
        EXPECT_LE(n, last) << px;
        last = n;
    }
    EXPECT_EQ(mesh_detail_for(64.0f), MeshDetail::Fine);
    EXPECT_EQ(mesh_detail_for(19.0f), MeshDetail::Coarse);
    // Ordered comparisons with NaN are false, so the level choice has to end at Coarse when none
    // of them holds.
    EXPECT_EQ(mesh_detail_for(std::nanf("")), MeshDetail::Coarse);
    EXPECT_LT(make_mesh(MeshShape::Capsule, MeshDetail::Coarse).indices.size(),
              make_mesh(MeshShape::Capsule, MeshDetail::Fine).indices.size() / 4);
}

}  // namespace
}  // namespace fr
