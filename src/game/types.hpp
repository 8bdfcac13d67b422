// Makes every component type of the game known to the scene loader.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

void register_game_types(TypeRegistry& registry);

}  // namespace fr
