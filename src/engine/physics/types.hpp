// Makes the physics component types known to the scene loader.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

void register_platform_physics_types(TypeRegistry& registry);

}  // namespace fr
