/*
 * Exposes a body's motion settings as named fields and enters it in the PhysicsWorld when it is
 * enabled.
 */
#include "platform/physics/rigidbody.hpp"

#include "platform/core/engine.hpp"
#include "platform/physics/physics_world.hpp"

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
    // A body with no world set has nothing to leave.
    if (world_) world_->remove(*this);
}

}  // namespace fr
