/*
 * Adds the interface component types to the caller's registry in one call; a new component type
 * needs its own line here to be included.
 */
#include "engine/ui/types.hpp"

#include "engine/core/reflect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/safe_area.hpp"
#include "engine/ui/text.hpp"

namespace fr {

void register_ui_types(TypeRegistry& registry) {
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<SafeArea>();
}

}  // namespace fr
