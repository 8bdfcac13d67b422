// Colliders: box, sphere and capsule volumes attached to a GameObject and simulated by the PhysicsWorld.
//
// The collider's shape follows its object's transform: `center` is in the object's local space, sizes are
// scaled by the object's world scale (a sphere by its largest axis, a capsule's radius by the largest of
// the two axes across it), and the object's layer (0-31) is the collider's layer. A trigger (`isTrigger`)
// reports contacts but never pushes anything.
//
// Choices:
// - A collider belongs to the Rigidbody on its own object or, failing that, on the nearest parent that
//   has one. The link is worked out when a collider or a body is enabled or disabled; re-parenting an
//   enabled collider under another body is noticed once either is re-enabled.
// - Negative sizes count by their magnitude; a capsule direction outside 0..2 is read as y, with a warning.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/shapes.hpp"

namespace fr {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};

    // The shape in world space for the transform as it is now.
    virtual physics::Shape world_shape() const = 0;
    physics::Aabb bounds() const { return physics::bounds(world_shape()); }
    int layer() const { return game_object().layer(); }
    bool compare_tag(std::string_view t) const { return game_object().compare_tag(t); }
    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attached_rigidbody() const { return body_; }

    void on_enable() override;
    void on_disable() override;

    // The local settings that decide the shape, for change detection.
    using Params = std::array<float, 7>;
    virtual Params params() const = 0;

protected:
    template <class T>
    static void describe_common(TypeBuilder<T>& type);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int entry_ = -1;
    Rigidbody* body_ = nullptr;
};

class BoxCollider : public Collider {
    FR_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};

    physics::Shape world_shape() const override;
    Params params() const override { return {center.x, center.y, center.z, size.x, size.y, size.z, 0}; }
};

class SphereCollider : public Collider {
    FR_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    physics::Shape world_shape() const override;
    Params params() const override { return {center.x, center.y, center.z, radius, 0, 0, 0}; }
};

// Capsule of total length `height` (caps included) along local axis `direction` (0 x, 1 y, 2 z); a height
// below twice the radius makes it a sphere.
class CapsuleCollider : public Collider {
    FR_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    physics::Shape world_shape() const override;
    Params params() const override {
        return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0};
    }

private:
    mutable bool warned_ = false;
};

template <class T>
void Collider::describe_common(TypeBuilder<T>& type) {
    type.field("isTrigger", &Collider::isTrigger);
    type.field("center", &Collider::center);
}

}  // namespace fr
