// Image: a sprite drawn over its element's rectangle, optionally filled only in part (bars, gauges).
//
// The fill amount is clamped to 0..1 on every write, NaN becoming 0; reading clamps too, so a value that a
// scene file wrote straight into the field reads as clamped. The sprite is a named handle the renderer
// resolves. An image with `raycastTarget` catches pointer taps for the event system.
//
// Choices: fill origin is an index whose meaning depends on the method (horizontal: 0 left, 1 right;
// vertical: 0 bottom, 1 top; radial 360: 0 bottom, 1 right, 2 top, 3 left), and radial fills run clockwise
// unless `fillClockwise` is false.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/material.hpp"

namespace fr {

enum class ImageType : int { Simple = 0, Filled = 1 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image : public Component {
    FR_COMPONENT(Image)
public:
    std::string sprite;
    Color color;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;

    float fill_amount() const { return clamp_fill(fillAmount); }
    void set_fill_amount(float amount) { fillAmount = clamp_fill(amount); }

    // For the tween service's float getter/setter tween; both do nothing once the image is gone.
    std::function<float()> fill_amount_getter();
    std::function<void(float)> fill_amount_setter();

    static float clamp_fill(float amount);

private:
    float fillAmount = 1.0f;
};

}  // namespace fr
