/*
 * Registers the light's colour and intensity as named fields.
 */
#include "engine/media/light.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Light) {
    type.name("Light");
    type.field("color", &Light::color);
    type.field("intensity", &Light::intensity);
}

}  // namespace fr
