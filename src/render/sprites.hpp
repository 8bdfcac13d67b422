// Sprites: the interface's images are named handles (Image::sprite); the renderer draws each name as a
// resolution-free shape with a tint, so the game needs no image files.
//
// Names are matched by whole words (split at '_', '-', spaces and camel case; plural 's' ignored),
// case-insensitive, first match wins:
//   "needle" a thin triangle pointing up, "arrow" a triangle pointing up, "wheel" the luck wheel's fan
//   of bands (x2, x3, x5), "star", "gear" / "settings", "play", "video" (a moving picture), "coin", "ring"
//   / "hand" (a tap hint), "circle" / "dot" / "knob" / "disc", "pill" / "switch" / "toggle", "rays" (a
//   sunburst), "close" (a cross), "fire" / "flame", "ice" / "snow" (a snowflake), "badge" / "turbo" (a
//   burst), "facebook" / "instagram" / "twitter" (a round badge with a letter), "square" / "rect" /
//   "solid" / "white", "vignette"; anything else (the empty name too) is a rounded rectangle.
// Colour words in the name tint the shape before the image's own colour multiplies it: "green",
// "purple", "red", "blue", "gold" / "yellow", "orange", "gray" / "grey", "black", "dark", "cyan".
// Without a colour word, buttons get one by their role so light captions stay readable on them: "ad"
// violet, "rate" orange, "button" / "home" blue. A name with a colour (or role) and no shape word (a
// switch's "greenImage", "button_ad") is drawn as a pill.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

namespace fr {

enum class SpriteShape : int {
    Rect = 0,
    Rounded = 1,
    Ellipse = 2,
    Glyph = 3,
    Wheel = 4,
    ArrowDown = 5,
    NeedleUp = 6,
    Star = 7,
    Gear = 8,
    Play = 9,
    Coin = 10,
    Video = 11,
    Ring = 12,
    Vignette = 13,
    Pill = 14,
    Rays = 15,
    Cross = 16,
    Flame = 17,
    Snowflake = 18,
    Burst = 19,
    ArrowUp = 20,
};

struct SpriteStyle {
    SpriteShape shape = SpriteShape::Rounded;
    glm::vec3 tint{1.0f};
    const char* caption = "";  // drawn over the shape (the social links' letters)
};

SpriteStyle sprite_style(std::string_view name);

// The luck wheel's bands by the signed angle (degrees, positive anticlockwise) that the wheel's controller
// reads back: 2, 3 or 5, or 0 outside every band. Mirrors the game's band table.
int wheel_band(float signed_angle);

}  // namespace fr
