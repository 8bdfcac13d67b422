// What the interface's sprite names draw as, and the luck wheel's bands as the renderer paints them
// against the bands the game reads from the wheel's angle.
#include <gtest/gtest.h>

#include <cmath>

#include "render/sprites.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {
namespace {

TEST(Sprites, NamesPickShapesByWholeWords) {
    const std::pair<const char*, SpriteShape> cases[] = {
        {"", SpriteShape::Rounded},
        {"panel", SpriteShape::Rounded},
        {"background", SpriteShape::Rounded},  // not a "round" shape
        {"button_start", SpriteShape::Pill},   // a button, not a star
        {"button_green", SpriteShape::Pill},
        {"switch_purple", SpriteShape::Pill},
        {"greenImage", SpriteShape::Pill},
        {"switch_knob", SpriteShape::Ellipse},
        {"coin", SpriteShape::Coin},
        {"Coins", SpriteShape::Coin},
        {"gear", SpriteShape::Gear},
        {"wheel_bands", SpriteShape::Wheel},
        {"wheel_needle", SpriteShape::NeedleUp},
        {"wheel_arrow", SpriteShape::ArrowUp},
        {"rays", SpriteShape::Rays},
        {"close", SpriteShape::Cross},
        {"fire_icon", SpriteShape::Flame},
        {"ice_icon", SpriteShape::Snowflake},
        {"turbo_badge", SpriteShape::Burst},
        {"video", SpriteShape::Video},
        {"hand", SpriteShape::Ring},
        {"gauge_fill", SpriteShape::Rounded},
    };
    for (const auto& [name, shape] : cases) EXPECT_EQ(sprite_style(name).shape, shape) << '"' << name << '"';
    EXPECT_GT(sprite_style("switch_green").tint.g, sprite_style("switch_green").tint.r + 0.3f);
    EXPECT_GT(sprite_style("switch_purple").tint.b, sprite_style("switch_purple").tint.g + 0.3f);
    EXPECT_EQ(sprite_style("panel").tint, glm::vec3(1.0f));
    // Plain buttons get a colour by their role, so white captions read on them.
    EXPECT_NE(sprite_style("button_ad").tint, sprite_style("button_home").tint);
    EXPECT_LT(sprite_style("button").tint.r, 0.5f);
    EXPECT_STREQ(sprite_style("facebook").caption, "f");
}

TEST(Sprites, PaintedWheelBandsAgreeWithTheBandsTheGameReads) {
    // Every signed angle the needle can stop at, in 0.01 degree steps; right at a band's edge the read-back
    // angle's rounding decides, so the last thousandth of a degree there is left out.
    const float edges[] = {-28.0f, -16.7f, -6.0f, 6.5f, 17.5f, 28.0f};
    int checked = 0;
    for (int i = -4000; i <= 4000; ++i) {
        const float signed_angle = static_cast<float>(i) * 0.01f;
        bool at_edge = false;
        for (float e : edges) at_edge = at_edge || std::abs(signed_angle - e) < 1e-3f;
        if (at_edge) continue;
        const float read_back = signed_angle < 0 ? signed_angle + 360.0f : signed_angle;
        EXPECT_EQ(wheel_band(signed_angle), UIManager::WheelMultiplier(read_back)) << signed_angle;
        ++checked;
    }
    EXPECT_GT(checked, 7990);
}

}  // namespace
}  // namespace fr
