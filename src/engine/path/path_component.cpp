/*
 * Turns points into a path, stores it and tells the listeners. build_path() ends in set_path(), so
 * built and ready-made paths share the same angle check and notification. A failed build returns
 * before that, so listeners are not called.
 */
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
    // Setting the angle recomputes all normals, so it is skipped when the path already has the
    // component's angle.
    if (path.global_normal_angle() != global_normal_angle_)
        path.set_global_normal_angle(global_normal_angle_);
    // The new path must be in place before the listeners run: PathFollowerBase queries it from its
    // handler.
    path_ = std::move(path);
    // A copy, so a listener may add or remove listeners while it runs.
    auto listeners = listeners_;
    // A listener removed during this round still runs if its turn is to come, and one added waits
    // for the next path. An empty function is skipped, as calling it would throw.
    for (auto& [id, listener] : listeners) {
        if (listener) listener();
    }
}

void PathComponent::set_global_normal_angle(float degrees) {
    global_normal_angle_ = degrees;
    if (path_) path_->set_global_normal_angle(degrees);
}

glm::vec3 PathComponent::own_position() const {
    return transform().position();
}

glm::quat PathComponent::own_rotation() const {
    return transform().rotation();
}

PathComponent::ListenerId PathComponent::add_path_changed_listener(std::function<void()> listener) {
    listeners_.emplace_back(next_listener_, std::move(listener));
    // Ids start at 1 and count up, so a follower's initial id of 0 matches no entry.
    return next_listener_++;
}

void PathComponent::remove_path_changed_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace fr
