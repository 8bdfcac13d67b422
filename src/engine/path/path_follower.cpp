/*
 * Moves an object along its path by distance and finds its place again when the path is replaced.
 * The path must be set before start() for the listener to be added.
 */
#include "engine/path/path_follower.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PathFollowerBase) {
    type.name("PathFollowerBase");
    describe_fields(type);
}

void PathFollowerBase::start() {
    if (!path) return;
    // Kept apart from path, which may be reassigned later, so on_destroy() removes the listener
    // from the component that holds it.
    listened_ = path;
    // The handler holds only a weak reference: a destroyed follower is never called back.
    Ref<PathFollowerBase> self(this);
    listener_ = path->add_path_changed_listener([self] {
        if (self) self->on_path_changed();
    });
}

void PathFollowerBase::on_path_changed() {
    if (path) distanceTravelled = path->closest_distance(transform().position());
}

void PathFollowerBase::update() {
    if (!path || !path->has_path()) return;
    distanceTravelled += speed * engine().delta_time();
    // distanceTravelled itself is not clamped: with Stop on a path 10 long, 12 gives the pose at
    // 10.
    const VertexPath::Pose pose = path->pose_at_distance(distanceTravelled, endOfPath);
    transform().set_position(pose.position);
    transform().set_rotation(pose.rotation);
}

void PathFollowerBase::on_destroy() {
    if (listened_) listened_->remove_path_changed_listener(listener_);
}

}  // namespace fr
