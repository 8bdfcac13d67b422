/*
 * Answers two questions about a shape by treating it as a box in its own local space: whether a
 * segment crosses it, and how far a point is from it. Both carry the world points through the
 * inverse of the model matrix, so one axis-aligned box per shape serves any rotation or scale.
 * Flat shapes and models with almost no volume leave early, before the inverse is taken.
 */
#include "render/line_of_sight.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fr {

namespace {

glm::vec3 local_half_extent(MeshShape shape) {
    switch (shape) {
        case MeshShape::Cylinder:
        case MeshShape::Capsule:
        case MeshShape::Named:
            return {0.5f, 1.0f, 0.5f};
        default:
            return glm::vec3(0.5f);
    }
}

}  // namespace

bool blocks_view(const glm::mat4& model, MeshShape shape, glm::vec3 eye, glm::vec3 focus, float keep_radius) {
    if (shape == MeshShape::Plane || shape == MeshShape::Quad || shape == MeshShape::None) return false;
    const glm::vec3 to = focus - eye;
    const float length = glm::length(to);
    // Written as a negated comparison so that a NaN length also returns here. It also keeps the
    // division below away from zero.
    if (!(length > keep_radius + 1e-3f)) return false;
    const glm::vec3 end = eye + to * ((length - keep_radius) / length);
    // A degenerate (flattened) model has no inverse worth trusting: it is too thin to hide anything.
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-9f) return false;
    const glm::mat4 inv = glm::inverse(model);
    // An affine transform keeps proportions along a line, so a fraction of a..b is the same
    // fraction of the world segment.
    const glm::vec3 a(inv * glm::vec4(eye, 1.0f));
    const glm::vec3 b(inv * glm::vec4(end, 1.0f));
    const glm::vec3 half = local_half_extent(shape);
    // Slab test of the segment a..b against the box -half..half.
    float t0 = 0.0f, t1 = 1.0f;
    const glm::vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces would divide by almost zero. It either lies
        // between them for its whole length or misses the box.
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        // On one axis, a = -2 and b = 2 with half = 0.5 give d = 4, so the segment is inside from
        // 1.5 / 4 = 0.375 to 2.5 / 4 = 0.625.
        float near_t = (-half[i] - a[i]) / d[i];
        float far_t = (half[i] - a[i]) / d[i];
        if (near_t > far_t) std::swap(near_t, far_t);
        t0 = std::max(t0, near_t);
        t1 = std::min(t1, far_t);
        // The three axes' intervals must overlap; once the common part is empty, no later axis can
        // restore it.
        if (t0 > t1) return false;
    }
    return true;
}

float distance_to_shape(const glm::mat4& model, MeshShape shape, glm::vec3 point, glm::vec3* nearest_out) {
    const float far = std::numeric_limits<float>::infinity();
    // On both infinite results nearest_out is left unwritten, so a caller must check the distance
    // before using it.
    if (shape == MeshShape::Plane || shape == MeshShape::Quad || shape == MeshShape::None) return far;
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-9f) return far;
    const glm::vec3 local(glm::inverse(model) * glm::vec4(point, 1.0f));
    const glm::vec3 half = local_half_extent(shape);
    // A point already inside is unchanged by the clamp, which makes the distance 0 up to rounding.
    const glm::vec3 nearest = glm::clamp(local, -half, half);
    const glm::vec3 world(model * glm::vec4(nearest, 1.0f));
    if (nearest_out) *nearest_out = world;
    return glm::length(world - point);
}

}  // namespace fr
