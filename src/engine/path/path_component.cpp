#include "engine/path/path_component.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/reflect.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PathComponent) {
    type.name("PathComponent");
    type.field("globalNormalAngle", &PathComponent::global_normal_angle_);
}

bool PathComponent::build_path(std::span<const glm::vec3> points, bool closed) {
    auto built = BezierPath::through(points, closed);
    if (!built) {
        engine().log().warning("PathComponent on '" + game_object().name() + "': no path built, " +
                               built.error);
        return false;
    }
    set_path(VertexPath(*built.path, VertexPath::kDefaultSpacing, global_normal_angle_));
    return true;
}

void PathComponent::set_path(VertexPath path) {
    if (path.global_normal_angle() != global_normal_angle_)
        path.set_global_normal_angle(global_normal_angle_);
    path_ = std::move(path);
    // A copy, so a listener may add or remove listeners while it runs.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
        if (listener) listener();
    }
}

void PathComponent::set_global_normal_angle(float degrees) {
    global_normal_angle_ = degrees;
    if (path_) path_->set_global_normal_angle(degrees);
}

glm::vec3 PathComponent::point_at_distance(float d, EndOfPath end) const {
    return path_ ? path_->point_at_distance(d, end) : transform().position();
}

glm::quat PathComponent::rotation_at_distance(float d, EndOfPath end) const {
    return path_ ? path_->rotation_at_distance(d, end) : transform().rotation();
}

VertexPath::Pose PathComponent::pose_at_distance(float d, EndOfPath end) const {
    if (path_) return path_->pose_at_distance(d, end);
    return {transform().position(), transform().rotation()};
}

float PathComponent::closest_distance(glm::vec3 world_point) const {
    return path_ ? path_->closest_distance(world_point) : 0.0f;
}

PathComponent::ListenerId PathComponent::add_path_changed_listener(std::function<void()> listener) {
    listeners_.emplace_back(next_listener_, std::move(listener));
    return next_listener_++;
}

void PathComponent::remove_path_changed_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace fr
