#include "engine/path/bezier_path.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace fr {
namespace {

// Shorter than this, a set of points is treated as a single point.
constexpr float kMinPathLength = 1e-5f;

glm::vec3 unit_or_zero(glm::vec3 v) {
    float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec3(0.0f);
}

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

PathResult<BezierPath> BezierPath::through(std::span<const glm::vec3> points, bool closed) {
    if (points.size() < 2) {
        return {std::nullopt, "a path needs at least 2 points, got " + std::to_string(points.size())};
    }
    float span = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!finite(points[i])) {
            return {std::nullopt, "path point " + std::to_string(i) + " is not a finite position"};
        }
        if (i > 0) span += glm::distance(points[i - 1], points[i]);
    }
    if (span < kMinPathLength) return {std::nullopt, "path points all lie in one place"};

    BezierPath path;
    path.anchors_.assign(points.begin(), points.end());
    path.closed_ = closed;
    const std::size_t n = points.size();
    const std::size_t segments = closed ? n : n - 1;
    auto next_of = [&](std::size_t i) { return (i + 1) % n; };
    auto prev_of = [&](std::size_t i) { return (i + n - 1) % n; };
    auto has_prev = [&](std::size_t i) { return closed || i > 0; };
    auto has_next = [&](std::size_t i) { return closed || i + 1 < n; };
    auto is_inner = [&](std::size_t i) { return has_prev(i) && has_next(i); };

    // Controls before and after each anchor; ends of an open path are filled in afterwards.
    std::vector<glm::vec3> before(n), after(n);
    for (std::size_t i = 0; i < n; ++i) {
        before[i] = after[i] = points[i];
        if (!is_inner(i)) continue;
        glm::vec3 from_prev = points[i] - points[prev_of(i)];
        glm::vec3 to_next = points[next_of(i)] - points[i];
        // An exact reversal cancels out to zero: the controls stay on the anchor and the path has a cusp.
        glm::vec3 dir = unit_or_zero(unit_or_zero(from_prev) + unit_or_zero(to_next));
        before[i] = points[i] - dir * (kControlFraction * glm::length(from_prev));
        after[i] = points[i] + dir * (kControlFraction * glm::length(to_next));
    }
    if (!closed) {
        auto end_control = [&](std::size_t end, std::size_t neighbour, glm::vec3 neighbour_control) {
            glm::vec3 target = is_inner(neighbour) ? neighbour_control : points[neighbour];
            glm::vec3 dir = unit_or_zero(target - points[end]);
            if (dir == glm::vec3(0.0f)) dir = unit_or_zero(points[neighbour] - points[end]);
            return points[end] + dir * (kControlFraction * glm::distance(points[end], points[neighbour]));
        };
        after[0] = end_control(0, 1, before[1]);
        before[n - 1] = end_control(n - 1, n - 2, after[n - 2]);
    }

    path.controls_.resize(segments);
    for (std::size_t s = 0; s < segments; ++s) path.controls_[s] = {after[s], before[next_of(s)]};
    return {std::move(path), {}};
}

std::array<glm::vec3, 4> BezierPath::segment(std::size_t i) const {
    return {anchors_[i], controls_[i][0], controls_[i][1], anchors_[(i + 1) % anchors_.size()]};
}

glm::vec3 BezierPath::point(std::size_t segment_index, float t) const {
    // De Casteljau in the a + t * (b - a) form: equal coordinates stay exactly equal, so a flat path
    // stays exactly flat and the ends are exactly the anchors.
    auto [p0, c0, c1, p1] = segment(segment_index);
    auto lerp = [t](glm::vec3 a, glm::vec3 b) { return a + t * (b - a); };
    glm::vec3 a = lerp(p0, c0), b = lerp(c0, c1), c = lerp(c1, p1);
    glm::vec3 d = lerp(a, b), e = lerp(b, c);
    return t >= 1.0f ? p1 : lerp(d, e);
}

glm::vec3 BezierPath::derivative(std::size_t segment_index, float t) const {
    auto [p0, c0, c1, p1] = segment(segment_index);
    float u = 1.0f - t;
    return (3.0f * u * u) * (c0 - p0) + (6.0f * u * t) * (c1 - c0) + (3.0f * t * t) * (p1 - c1);
}

}  // namespace fr
