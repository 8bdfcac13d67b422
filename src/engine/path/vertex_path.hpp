// VertexPath: a BezierPath sampled into evenly spaced vertices, with the distance along the path, the
// tangent and the normal at each vertex; answers every "where / which way at distance d" query.
//
// Choices made here:
// - Vertices lie on the curve at equal arc length (the spacing is rounded so the last gap is as long as
//   the others); distances are measured along the polyline through them, so moving at a steady rate in
//   distance moves at a steady speed in the world. A closed path repeats its first vertex at the end.
// - Normals are rotation-minimising frames (double reflection), started from the horizontal normal
//   cross(world up, first tangent) and turned about the tangent by the global normal angle; at 90
//   degrees a flat path's normal is world up. A closed path spreads the frame's mismatch at the seam
//   evenly along its length so the normal is continuous there.
// - Rotations look along the path (local +z forward) with the normal as up (local +y).
// - Directions are the path's own tangent, also when a Reverse end makes the distance run backwards.
#pragma once

#include <cstddef>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/path/bezier_path.hpp"

namespace fr {

// What lies beyond the ends of a path: Loop wraps round, Reverse runs back (ping-pong), Stop clamps.
enum class EndOfPath { Loop, Reverse, Stop };

class VertexPath {
public:
    // Queries interpolate between vertices, so a tenth of a unit is smooth for a runner moving ~0.15 units a
    // frame, and halves the build cost of a long level path against 0.05.
    static constexpr float kDefaultSpacing = 0.1f;
    // Bounds memory for huge paths: the spacing grows so that no path holds more vertices.
    static constexpr std::size_t kMaxVertices = std::size_t{1} << 18;

    // A spacing that is not a positive finite number falls back to the default.
    explicit VertexPath(const BezierPath& path, float spacing = kDefaultSpacing,
                        float global_normal_angle = 0.0f);

    float length() const { return distances_.back(); }
    bool closed() const { return closed_; }
    float global_normal_angle() const { return normal_angle_; }
    void set_global_normal_angle(float degrees);

    std::size_t vertex_count() const { return vertices_.size(); }
    const std::vector<float>& distances() const { return distances_; }
    // Copies of the vertices, unit tangents and unit normals, for a look at the sampling.
    std::vector<glm::vec3> vertices() const { return xyz_of(vertices_); }
    std::vector<glm::vec3> tangents() const { return xyz_of(tangents_); }
    std::vector<glm::vec3> normals() const { return xyz_of(normals_); }

    // The distance in [0, length()] that a distance anywhere on the number line stands for.
    float resolve_distance(float d, EndOfPath end) const;

    glm::vec3 point_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;
    glm::vec3 direction_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;
    glm::vec3 normal_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;
    glm::quat rotation_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;

    // Where and which way at distance d in one look-up: the point_at_distance and rotation_at_distance
    // of d.
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    Pose pose_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;
    // The point, direction and rotation at distance d in one look-up, for a look down the track.
    struct Frame {
        glm::vec3 position;
        glm::vec3 direction;
        glm::quat rotation;
    };
    Frame frame_at_distance(float d, EndOfPath end = EndOfPath::Stop) const;

    // Distance along the path of the point on it nearest to world_point.
    float closest_distance(glm::vec3 world_point) const;

private:
    // Four boxes, each around some vertices and a little larger than they need, coordinate by
    // coordinate; an unused place holds an empty box (lo +infinity, hi -infinity).
    struct BoxBlock {
        float lo_x[4], lo_y[4], lo_z[4], hi_x[4], hi_y[4], hi_z[4];
    };
    struct Span {
        std::size_t index;  // vertex at the start of the span
        float t;            // 0..1 towards the next vertex
    };

    Span locate(float resolved_distance) const;
    glm::vec3 point_at(Span at) const;
    glm::quat rotation_at(Span at) const;
    void compute_normals();
    static std::vector<glm::vec3> xyz_of(const std::vector<glm::vec4>& values);

    // Per vertex, with a 0 after x, y and z so that each is one four-lane load.
    std::vector<glm::vec4> vertices_;
    std::vector<float> distances_;
    std::vector<glm::vec4> tangents_;
    std::vector<glm::vec4> normals_;
    // Boxes around runs of segments (chunks), and around runs of those (groups), four to a block, so
    // closest_distance can skip most of a long path.
    std::vector<BoxBlock> chunk_boxes_;
    std::vector<BoxBlock> group_boxes_;
    std::size_t chunk_count_ = 0;
    std::size_t group_count_ = 0;
    // The vertices' x, y and z and their distances once more, each list padded at its end, so that
    // closest_distance takes four neighbouring segments in one go.
    std::vector<float> xs_, ys_, zs_, ds_;
    // (vertex count - 1) / length, where locate guesses a distance's vertex from; 0 for an empty length.
    float vertices_per_length_ = 0.0f;
    bool closed_ = false;
    float normal_angle_ = 0.0f;
};

}  // namespace fr
