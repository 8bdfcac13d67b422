// World-space collision shapes and the exact queries between them: bounds, overlap, ray casts and the
// minimum translation that separates two overlapping shapes.
//
// Choices:
// - Shapes are closed sets: two shapes that only touch overlap, and a ray that grazes a shape hits it.
// - A ray that starts inside (or on) a shape hits it at distance 0, at the ray's origin, with the normal
//   facing back along the ray (-direction). Callers that want "first surface ahead" semantics can skip
//   distance-0 hits.
// - Ray directions must be unit length; max_distance may be infinity.
// - A capsule is a segment swept by a sphere; a capsule whose ends coincide is a sphere.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <optional>
#include <variant>

namespace fr::physics {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    bool contains(const Aabb& o) const {
        return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x &&
               o.max.y <= max.y && o.max.z <= max.z;
    }
    Aabb merged(const Aabb& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
    Aabb expanded(float margin) const { return {min - glm::vec3(margin), max + glm::vec3(margin)}; }
    // Half the surface area: the insertion cost of the broad phase's tree.
    float half_area() const {
        const glm::vec3 d = max - min;
        return d.x * d.y + d.y * d.z + d.z * d.x;
    }
};

// Oriented box: half_extents along the rotated local axes.
struct Box {
    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.5f};
    glm::quat rotation{1, 0, 0, 0};
};

struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

struct Capsule {
    glm::vec3 a{0.0f};  // segment ends (the centres of the two caps)
    glm::vec3 b{0.0f};
    float radius = 0.5f;
};

using Shape = std::variant<Box, Sphere, Capsule>;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};  // unit length
};

struct RayHit {
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit, facing the ray's origin side of the surface
};

// How to separate two overlapping shapes: move the first by normal * depth.
struct Contact {
    glm::vec3 normal{0, 1, 0};  // unit, from the second shape towards the first
    float depth = 0.0f;         // >= 0; 0 when the shapes only touch
};

Aabb bounds(const Box& s);
Aabb bounds(const Sphere& s);
Aabb bounds(const Capsule& s);
Aabb bounds(const Shape& s);

// The same kind of shape with the same fields, bit for bit: a shape that changed only in the sign of a
// zero is taken as changed.
bool same_bits(const Shape& a, const Shape& b);

bool overlap(const Box& a, const Box& b);
bool overlap(const Box& a, const Sphere& b);
bool overlap(const Box& a, const Capsule& b);
bool overlap(const Sphere& a, const Sphere& b);
bool overlap(const Sphere& a, const Capsule& b);
bool overlap(const Capsule& a, const Capsule& b);
inline bool overlap(const Sphere& a, const Box& b) {
    return overlap(b, a);
}
inline bool overlap(const Capsule& a, const Box& b) {
    return overlap(b, a);
}
inline bool overlap(const Capsule& a, const Sphere& b) {
    return overlap(b, a);
}
bool overlap(const Shape& a, const Shape& b);

std::optional<RayHit> raycast(const Ray& ray, const Box& s, float max_distance = kInfinity);
std::optional<RayHit> raycast(const Ray& ray, const Sphere& s, float max_distance = kInfinity);
std::optional<RayHit> raycast(const Ray& ray, const Capsule& s, float max_distance = kInfinity);
std::optional<RayHit> raycast(const Ray& ray, const Shape& s, float max_distance = kInfinity);
// Whether raycast() with the same arguments hits, without working out where.
bool ray_hits(const Ray& ray, const Shape& s, float max_distance = kInfinity);
// Slab test against a box; the entry distance (0 from inside), or nothing. For the broad phase.
std::optional<float> raycast(const Ray& ray, const Aabb& box, float max_distance = kInfinity);

// Separation of `moving` from `fixed`; nothing when they do not overlap. A shape whose centre sits exactly
// on the other's leaves by +y.
std::optional<Contact> penetration(const Shape& moving, const Shape& fixed);

// Closest-point helpers, exposed for tests and for the contact code.
glm::vec3 closest_point_on_segment(glm::vec3 p, glm::vec3 a, glm::vec3 b);
glm::vec3 closest_point_on_box(glm::vec3 p, const Box& box);
struct SegmentPoints {
    glm::vec3 on_first{0.0f};
    glm::vec3 on_second{0.0f};
};
SegmentPoints closest_points_segments(glm::vec3 a0, glm::vec3 a1, glm::vec3 b0, glm::vec3 b1);
// The point of segment [a, b] nearest the box and that nearest box point (equal when they intersect).
SegmentPoints closest_points_segment_box(glm::vec3 a, glm::vec3 b, const Box& box);

}  // namespace fr::physics
