/*
 * Adds the path components to the given registry, PathFollowerBase included although game types
 * may extend it.
 */
#include "engine/path/types.hpp"

#include "engine/path/path_builder.hpp"
#include "engine/path/path_follower.hpp"

namespace fr {

void register_platform_path_types(TypeRegistry& registry) {
    registry.add<PathComponent>();
    registry.add<PathBuilder>();
    registry.add<PathFollowerBase>();
}

}  // namespace fr
