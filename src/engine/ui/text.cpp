/*
 * Registers Text with the type system, binding each of its five fields to a name for reflection.
 */
#include "engine/ui/text.hpp"

#include "engine/core/reflect.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Text) {
    type.name("Text").order(0);
    type.field("text", &Text::text);
    type.field("font", &Text::font);
    type.field("fontSize", &Text::fontSize);
    type.field("color", &Text::color);
    type.field("alignment", &Text::alignment);
}

}  // namespace fr
