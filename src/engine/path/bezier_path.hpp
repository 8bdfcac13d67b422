// BezierPath: a smooth cubic Bezier curve through an ordered list of points, one segment per pair of
// neighbouring points (plus a closing segment when the path is closed).
//
// Control points are placed automatically. Each inner anchor's two controls lie on one line through
// it, along the average of the unit directions from its previous neighbour and to its next one, so the
// curve's tangent is continuous; each control sits at a third of the distance to its neighbour, which
// keeps the curve close to the points and never lets it overshoot a straight run. On an open path the
// end anchors aim at their neighbour's nearer control. Points on a straight line give exactly that
// line.
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fr {

// A built path, or the reason there is none.
template <class T>
struct PathResult {
    std::optional<T> path;
    std::string error;

    explicit operator bool() const { return path.has_value(); }
};

class BezierPath {
public:
    // Distance of a control from its anchor, as a fraction of the distance to the neighbouring anchor.
    static constexpr float kControlFraction = 1.0f / 3.0f;

    // Fails (with a message) for fewer than two points, non-finite coordinates, or points that all
    // coincide.
    static PathResult<BezierPath> through(std::span<const glm::vec3> points, bool closed = false);

    const std::vector<glm::vec3>& anchors() const { return anchors_; }
    bool closed() const { return closed_; }
    std::size_t segment_count() const { return controls_.size(); }

    // Segment i as {start anchor, its control, the end anchor's control, end anchor}.
    std::array<glm::vec3, 4> segment(std::size_t i) const;
    glm::vec3 point(std::size_t segment, float t) const;
    glm::vec3 derivative(std::size_t segment, float t) const;

private:
    BezierPath() = default;

    std::vector<glm::vec3> anchors_;
    // Per segment: the control after its start anchor and the control before its end anchor.
    std::vector<std::array<glm::vec3, 2>> controls_;
    bool closed_ = false;
};

}  // namespace fr
