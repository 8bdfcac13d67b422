/*
 * Registers the canvas, rect transform, image, text and button types with the registry the caller
 * passes in, which it changes in place.
 */
#include "platform/ui/types.hpp"

#include "platform/core/reflect.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace fr {

void register_ui_types(TypeRegistry& registry) {
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
}

}  // namespace fr
