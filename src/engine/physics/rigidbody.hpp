// Rigidbody: makes its object (and the colliders on it and on children without a body of their own) a
// moving body of the PhysicsWorld.
//
// Each physics step a body that is not kinematic gains gravity (when useGravity), loses `drag` per second
// of its velocity, moves by its velocity and is pushed out of the static colliders it sinks into, losing
// the velocity into them and some of the velocity along them (friction), so falling bodies come to rest.
// A kinematic body is never moved by the world: its object is moved by code, and it still takes part in
// trigger contacts.
//
// Choices: bodies move without turning (no angular motion), and bodies do not push each other; only
// static colliders (no body) stop them. `mass` is kept for scenes and forces and does not change how a body
// falls or stops.
#pragma once

#include "engine/core/component.hpp"

namespace fr {

class PhysicsWorld;

class Rigidbody : public Component {
    FR_COMPONENT(Rigidbody)
public:
    glm::vec3 velocity{0.0f};
    float mass = 1.0f;
    float drag = 0.0f;
    bool useGravity = true;
    bool isKinematic = false;

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int index_ = -1;  // in the world's body list
};

}  // namespace fr
