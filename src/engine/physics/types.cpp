/*
 * Adds the three collider types and then the rigidbody to the registry the caller passes in.
 */
#include "engine/physics/types.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace fr {

void register_platform_physics_types(TypeRegistry& registry) {
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<Rigidbody>();
}

}  // namespace fr
