// Makes the path package's component types known to the scene loader.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

void register_platform_path_types(TypeRegistry& registry);

}  // namespace fr
