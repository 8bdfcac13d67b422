// Makes the interface component types known to the scene loader.
#pragma once

namespace fr {

class TypeRegistry;

void register_ui_types(TypeRegistry& registry);

}  // namespace fr
