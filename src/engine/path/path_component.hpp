// PathComponent: holds an object's current path and tells listeners when a new one is set.
//
// Choices made here:
// - The path lives in world space: it is built from world positions and queries answer in world space;
//   moving the holding object does not move the path.
// - Without a path the queries answer with the object's own position, its rotation and distance 0.
// - A failed build (too few points, ...) logs a warning and keeps the previous path.
// - Listeners hear only of new paths; a change of the normal angle turns the rotations in place and the
//   next query sees it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/path/vertex_path.hpp"

namespace fr {

class PathComponent : public Component {
    FR_COMPONENT(PathComponent)
public:
    using ListenerId = std::size_t;

    bool has_path() const { return path_.has_value(); }
    const VertexPath* path() const { return path_ ? &*path_ : nullptr; }
    float length() const { return path_ ? path_->length() : 0.0f; }

    // Builds a smooth path through the world points and sets it; false (path kept) when they make none.
    bool build_path(std::span<const glm::vec3> points, bool closed = false);
    // Takes a ready path; the component's normal angle is applied to it.
    void set_path(VertexPath path);

    float global_normal_angle() const { return global_normal_angle_; }
    void set_global_normal_angle(float degrees);

    // (Inline: followers and the autopilot ask these every frame.)
    glm::vec3 point_at_distance(float d, EndOfPath end = EndOfPath::Stop) const {
        return path_ ? path_->point_at_distance(d, end) : own_position();
    }
    glm::quat rotation_at_distance(float d, EndOfPath end = EndOfPath::Stop) const {
        return path_ ? path_->rotation_at_distance(d, end) : own_rotation();
    }
    // Both of the above in one look-up.
    VertexPath::Pose pose_at_distance(float d, EndOfPath end = EndOfPath::Stop) const {
        return path_ ? path_->pose_at_distance(d, end) : VertexPath::Pose{own_position(), own_rotation()};
    }
    float closest_distance(glm::vec3 world_point) const {
        return path_ ? path_->closest_distance(world_point) : 0.0f;
    }

    // "Path changed": listeners run in the order they were added, each time a new path is set.
    ListenerId add_path_changed_listener(std::function<void()> listener);
    void remove_path_changed_listener(ListenerId id);

private:
    glm::vec3 own_position() const;
    glm::quat own_rotation() const;

    std::optional<VertexPath> path_;
    // Degrees the normals turn about the tangent from horizontal; 90 makes a flat path's up world up.
    float global_normal_angle_ = 0.0f;
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    ListenerId next_listener_ = 1;
};

}  // namespace fr
