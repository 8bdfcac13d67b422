#include "autopilot/probe_touch.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace fr {

namespace {

constexpr float kTinyDirection = 1e-12f;  // below this a segment does not move along an axis
constexpr float kInside = 1e-3f;          // how far inside a face a point must be to count as in

// Whether some t in [0, 1] has p + d t within `bound` of the centre on every axis.
bool segment_within(glm::vec3 p, glm::vec3 d, glm::vec3 bound) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        if (bound[k] < 0.0f) return false;
        if (std::abs(d[k]) <= kTinyDirection) {
            if (std::abs(p[k]) > bound[k]) return false;
            continue;
        }
        float a = (-bound[k] - p[k]) / d[k], b = (bound[k] - p[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool probe_touches_box(const physics::Capsule& probe, const physics::Box& box) {
    const glm::quat back = glm::conjugate(box.rotation);
    const glm::vec3 p = back * (probe.a - box.center);
    const glm::vec3 d = back * (probe.b - probe.a);
    const glm::vec3 q = p + d;
    const glm::vec3 h = box.half_extents;
    const float r = probe.radius;

    // Sure miss: on one axis every point of the segment is out past the face by more than the radius.
    const float miss = r * 1.001f + 1e-4f;
    for (int k = 0; k < 3; ++k) {
        if (std::min(p[k], q[k]) - h[k] > miss || -h[k] - std::max(p[k], q[k]) > miss) return false;
    }
    // Sure touch: a point of the segment inside the box, or out across one face by less than the radius.
    const float touch = r / 1.001f - 1e-4f;
    const glm::vec3 in = h - glm::vec3(kInside);
    if (touch > 0.0f) {
        for (int k = 0; k < 3; ++k) {
            glm::vec3 bound = in;
            bound[k] = h[k] + touch;
            if (segment_within(p, d, bound)) return true;
        }
    } else if (segment_within(p, d, in)) {
        return true;
    }
    return physics::overlap(box, probe);
}

}  // namespace

bool sweep_misses(const physics::Capsule& first, const physics::Capsule& last, const physics::Shape& shape) {
    const auto* box = std::get_if<physics::Box>(&shape);
    if (!box) return false;
    const glm::quat back = glm::conjugate(box->rotation);
    const glm::vec3 ends[4] = {back * (first.a - box->center), back * (first.b - box->center),
                               back * (last.a - box->center), back * (last.b - box->center)};
    // Far above the rounding of coordinates this far from the origin, in this test and in the probes'.
    const glm::vec3 c = glm::abs(box->center);
    const float margin = 1e-2f + 1e-4f * (c.x + c.y + c.z);
    const float clear = std::max(first.radius, last.radius) + margin;
    for (int k = 0; k < 3; ++k) {
        float lo = ends[0][k], hi = ends[0][k];
        for (const glm::vec3& e : ends) {
            lo = std::min(lo, e[k]);
            hi = std::max(hi, e[k]);
        }
        // The slide sweeps the hull of the four ends, which lies within [lo, hi] on this axis.
        if (lo - box->half_extents[k] > clear || -box->half_extents[k] - hi > clear) return true;
    }
    return false;
}

bool probe_touches(const physics::Capsule& probe, const physics::Shape& shape) {
    if (const auto* box = std::get_if<physics::Box>(&shape)) return probe_touches_box(probe, *box);
    if (const auto* sphere = std::get_if<physics::Sphere>(&shape)) return physics::overlap(probe, *sphere);
    return physics::overlap(probe, std::get<physics::Capsule>(shape));
}

}  // namespace fr
