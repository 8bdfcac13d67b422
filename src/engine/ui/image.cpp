/*
 * Registers the image's scene fields and supplies the clamped fill amount, directly or through
 * functions that a tween can hold.
 */
#include "engine/ui/image.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Image) {
    type.name("Image").order(0);
    type.field("sprite", &Image::sprite);
    type.field("color", &Image::color);
    // "type" names the component itself in scene files, so the fill type goes by another name there.
    type.field("imageType", &Image::type);
    type.field("fillMethod", &Image::fillMethod);
    type.field("fillOrigin", &Image::fillOrigin);
    type.field("fillClockwise", &Image::fillClockwise);
    type.field("fillAmount", &Image::fillAmount);
    type.field("raycastTarget", &Image::raycastTarget);
}

float Image::clamp_fill(float amount) {
    // NaN fails both comparisons below and would otherwise come back unchanged.
    if (std::isnan(amount)) return 0.0f;
    return amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

std::function<float()> Image::fill_amount_getter() {
    // Captures a Ref instead of a bare pointer, so a function that outlives the image finds null
    // and returns 0.
    return [self = Ref<Image>(this)] { return self ? self->fill_amount() : 0.0f; };
}

std::function<void(float)> Image::fill_amount_setter() {
    return [self = Ref<Image>(this)](float v) {
        if (self) self->set_fill_amount(v);
    };
}

}  // namespace fr
