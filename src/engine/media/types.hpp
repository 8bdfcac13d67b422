// Makes the media and scene stand-ins known to the scene loader by their type names.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

void register_media_types(TypeRegistry& registry);

}  // namespace fr
