// Text: a label drawn in its element's rectangle.
//
// Choices: the font is a named handle the renderer resolves (empty: its default font); labels never catch
// pointer taps, so a caption over a button lets the tap through to the button's image.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/material.hpp"

namespace fr {

enum class TextAlignment : int {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Component {
    FR_COMPONENT(Text)
public:
    std::string text;
    std::string font;
    float fontSize = 36.0f;
    Color color;
    TextAlignment alignment = TextAlignment::MiddleCenter;
};

}  // namespace fr
