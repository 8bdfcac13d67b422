/*
 * Turns a collider's settings and its object's transform into the world-space shape that
 * PhysicsWorld stores and tests. Enabling registers the collider, and the world reads its shape at
 * once; later syncs recompute it only when the transform or params() changed. A field that
 * world_shape() reads must therefore also be in params(), or changing it alone goes unnoticed.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"

namespace fr {

namespace {
float largest(glm::vec3 v) {
    return std::max({v.x, v.y, v.z});
}
}  // namespace

void Collider::on_enable() {
    engine().service<PhysicsWorld>().add(*this);
}

void Collider::on_disable() {
    // Null when the world was destroyed first, as its destructor clears this link.
    if (world_) world_->remove(*this);
}

FR_DEFINE_COMPONENT(BoxCollider) {
    type.name("BoxCollider");
    describe_common(type);
    type.field("size", &BoxCollider::size);
}

physics::Shape BoxCollider::world_shape() const {
    const Transform& t = transform();
    const glm::vec3 half = glm::abs(size) * glm::abs(t.lossy_scale()) * 0.5f;
    return physics::Box{t.transform_point(center), half, t.rotation()};
}

FR_DEFINE_COMPONENT(SphereCollider) {
    type.name("SphereCollider");
    describe_common(type);
    type.field("radius", &SphereCollider::radius);
}

physics::Shape SphereCollider::world_shape() const {
    const Transform& t = transform();
    return physics::Sphere{t.transform_point(center), std::abs(radius) * largest(glm::abs(t.lossy_scale()))};
}

FR_DEFINE_COMPONENT(CapsuleCollider) {
    type.name("CapsuleCollider");
    describe_common(type);
    type.field("radius", &CapsuleCollider::radius);
    type.field("height", &CapsuleCollider::height);
    type.field("direction", &CapsuleCollider::direction);
}

physics::Shape CapsuleCollider::world_shape() const {
    int axis = direction;
    if (axis < 0 || axis > 2) {
        // Shapes are recomputed often, so the flag keeps this to one warning per collider.
        if (!warned_) {
            warned_ = true;
            engine().log().warning("CapsuleCollider on '" + game_object().name() + "' has direction " +
                                   std::to_string(direction) + "; using 1 (y)");
        }
        axis = 1;
    }
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.lossy_scale());
    // The two axes across the capsule: axis 1 gives 2 and 0.
    const float r = std::abs(radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // Half the distance between the cap centres: at scale 1, height 2 and radius 0.5 give 1 - 0.5
    // = 0.5.
    const float half = std::max(0.0f, std::abs(height) * scale[axis] * 0.5f - r);
    glm::vec3 local_axis(0.0f);
    local_axis[axis] = 1.0f;
    const glm::vec3 along = t.rotation() * local_axis * half;
    const glm::vec3 c = t.transform_point(center);
    return physics::Capsule{c - along, c + along, r};
}

}  // namespace fr
