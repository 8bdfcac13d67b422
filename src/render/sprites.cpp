/*
 * Turns an image name into a shape, tint and caption. sprite_style() cuts the name into lower-case
 * words, tint_of() looks for a colour, and shape_of() is told whether one was found. That order
 * matters, as the flag decides both the shapes' own tints and the pill fallback. Both write to the
 * same SpriteStyle, and what neither sets keeps the struct's defaults. wheel_band() stands apart
 * and depends only on its argument.
 */
#include "render/sprites.hpp"

#include <cctype>
#include <string>
#include <vector>

namespace fr {

namespace {

// Words of a name: split at anything but letters and digits and where a lower-case letter meets an
// upper-case one ("greenImage" -> green, image); a trailing plural 's' is dropped.
std::vector<std::string> words(std::string_view name) {
    // One empty word to begin with keeps out.back() valid throughout the loop; the check after it
    // drops the last word if it is still empty, as for an empty name or a trailing separator.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            if (!out.back().empty()) out.emplace_back();
            continue;
        }
        // A run of capitals stays together, and so does a capital after a digit: "HUDIcon" gives
        // hudicon and "x2Big" gives x2big.
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])) &&
            !out.back().empty())
            out.emplace_back();
        out.back() += static_cast<char>(std::tolower(c));
    }
    if (out.back().empty()) out.pop_back();
    for (auto& w : out) {
        // "settings" becomes setting and "rays" becomes ray, so the tests below must use the
        // shortened forms; a longer entry ending in a single 's' would never match.
        if (w.size() > 3 && w.back() == 's') w.pop_back();
    }
    return out;
}

bool has(const std::vector<std::string>& ws, std::string_view word) {
    for (const auto& w : ws) {
        if (w == word) return true;
    }
    return false;
}

// The tint a colour word (or a button's kind) names; false when the name has none.
bool tint_of(const std::vector<std::string>& lower, SpriteStyle& s) {
    bool tinted = true;
    // Colours are tested before roles, so "green_button" is green. The order of the tests decides,
    // not the order in the name: "blue_red" is red.
    if (has(lower, "green")) {
        s.tint = {0.30f, 0.82f, 0.42f};
    } else if (has(lower, "purple")) {
        s.tint = {0.58f, 0.40f, 0.86f};
    } else if (has(lower, "red")) {
        s.tint = {0.95f, 0.30f, 0.28f};
    } else if (has(lower, "blue")) {
        s.tint = {0.25f, 0.52f, 0.98f};
    } else if (has(lower, "gold") || has(lower, "yellow")) {
        s.tint = {1.0f, 0.80f, 0.18f};
    } else if (has(lower, "orange")) {
        s.tint = {1.0f, 0.55f, 0.15f};
    } else if (has(lower, "gray") || has(lower, "grey")) {
        s.tint = {0.6f, 0.62f, 0.66f};
    } else if (has(lower, "black") || has(lower, "dark")) {
        s.tint = {0.12f, 0.13f, 0.16f};
    } else if (has(lower, "cyan")) {
        s.tint = {0.55f, 0.85f, 1.0f};
    } else if (has(lower, "ad")) {
        s.tint = {0.62f, 0.42f, 0.95f};
    } else if (has(lower, "rate")) {
        s.tint = {1.0f, 0.62f, 0.2f};
    } else if (has(lower, "button") || has(lower, "home")) {
        s.tint = {0.25f, 0.55f, 0.98f};
    } else {
        tinted = false;
    }
    return tinted;
}

// The shape a word names; some shapes bring their own tint when the name gave none.
void shape_of(const std::vector<std::string>& lower, bool tinted, SpriteStyle& s) {
    // Here too the first test that holds wins: "white_circle" is an ellipse, because white is
    // tested later.
    if (has(lower, "needle")) {
        s.shape = SpriteShape::NeedleUp;
    } else if (has(lower, "arrow")) {
        s.shape = SpriteShape::ArrowUp;
    } else if (has(lower, "wheel")) {
        s.shape = SpriteShape::Wheel;
    } else if (has(lower, "star")) {
        s.shape = SpriteShape::Star;
    } else if (has(lower, "gear") || has(lower, "setting")) {
        s.shape = SpriteShape::Gear;
    } else if (has(lower, "video")) {
        s.shape = SpriteShape::Video;
    } else if (has(lower, "play")) {
        s.shape = SpriteShape::Play;
    } else if (has(lower, "coin")) {
        s.shape = SpriteShape::Coin;
    } else if (has(lower, "ring") || has(lower, "hand")) {
        s.shape = SpriteShape::Ring;
    } else if (has(lower, "circle") || has(lower, "dot") || has(lower, "knob") || has(lower, "disc")) {
        s.shape = SpriteShape::Ellipse;
    } else if (has(lower, "pill") || has(lower, "switch") || has(lower, "toggle")) {
        s.shape = SpriteShape::Pill;
    } else if (has(lower, "ray")) {
        s.shape = SpriteShape::Rays;
    } else if (has(lower, "close")) {
        s.shape = SpriteShape::Cross;
    } else if (has(lower, "fire") || has(lower, "flame")) {
        s.shape = SpriteShape::Flame;
        // A tint from a role counts as given, so "fire_button" is a flame in the button's blue.
        if (!tinted) s.tint = {1.0f, 0.45f, 0.1f};
    } else if (has(lower, "ice") || has(lower, "snow")) {
        s.shape = SpriteShape::Snowflake;
        if (!tinted) s.tint = {0.6f, 0.88f, 1.0f};
    } else if (has(lower, "badge") || has(lower, "turbo")) {
        s.shape = SpriteShape::Burst;
        if (!tinted) s.tint = {1.0f, 0.78f, 0.12f};
    } else if (has(lower, "facebook")) {
        // Replaces the whole style, including a tint found earlier, so "green_facebook" still gets
        // this colour.
        s = {SpriteShape::Ellipse, {0.23f, 0.35f, 0.62f}, "f"};
    } else if (has(lower, "instagram")) {
        s = {SpriteShape::Rounded, {0.84f, 0.28f, 0.55f}, "ig"};
    } else if (has(lower, "twitter")) {
        s = {SpriteShape::Ellipse, {0.11f, 0.63f, 0.95f}, "t"};
    } else if (has(lower, "square") || has(lower, "rect") || has(lower, "solid") || has(lower, "white")) {
        s.shape = SpriteShape::Rect;
    } else if (has(lower, "vignette")) {
        s.shape = SpriteShape::Vignette;
    } else if (tinted) {
        s.shape = SpriteShape::Pill;
    }
}

}  // namespace

SpriteStyle sprite_style(std::string_view name) {
    const std::vector<std::string> lower = words(name);
    SpriteStyle s;
    const bool tinted = tint_of(lower, s);
    shape_of(lower, tinted, s);
    return s;
}

int wheel_band(float a) {
    // The bands meet without gaps because a bound left open in one test is closed in the next:
    // 17.5 gives 3, 6.5 gives 5, -6 gives 3 and -16.7 gives 2. The outer ends are open, so 28 and
    // -28 give 0.
    if ((a > 17.5f && a < 28.0f) || (a > -28.0f && a <= -16.7f)) return 2;
    if ((a > 6.5f && a <= 17.5f) || (a > -16.7f && a <= -6.0f)) return 3;
    if (a > -6.0f && a <= 6.5f) return 5;
    return 0;
}

}  // namespace fr
