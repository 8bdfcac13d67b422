/*
 * Registers the body's settings by name with the component type, and joins or leaves the engine's
 * PhysicsWorld as the component is enabled or disabled.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Rigidbody) {
    type.name("Rigidbody");
    type.field("velocity", &Rigidbody::velocity);
    type.field("mass", &Rigidbody::mass);
    type.field("drag", &Rigidbody::drag);
    type.field("useGravity", &Rigidbody::useGravity);
    type.field("isKinematic", &Rigidbody::isKinematic);
}

void Rigidbody::on_enable() {
    engine().service<PhysicsWorld>().add(*this);
}

void Rigidbody::on_disable() {
    // world_ starts null; while it is, disabling does nothing.
    if (world_) world_->remove(*this);
}

}  // namespace fr
