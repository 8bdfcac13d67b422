/*
 * Registers SafeArea by name alone, since it has no fields.
 */
#include "engine/ui/safe_area.hpp"

#include "engine/core/reflect.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SafeArea) {
    type.name("SafeArea").order(0);
}

}  // namespace fr
