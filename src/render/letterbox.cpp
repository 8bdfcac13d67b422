/*
 * Chooses the game screen's size for a window, fits that screen inside the window and converts
 * points between the two. The conversions rely on the scale and offset that fit() sets, and undo
 * each other up to float rounding.
 */
#include "render/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace fr {

glm::ivec2 screen_for_window(glm::ivec2 window, glm::ivec2 reference) {
    window = glm::max(window, glm::ivec2(1));
    reference = glm::max(reference, glm::ivec2(1));
    constexpr double kTallest = 21.0 / 9.0;
    // With a 720 x 1280 reference, a 1080 x 2400 window asks for 720 * 2400 / 1080 = 1600, which
    // lies within 1280..1680 and is kept.
    const double tall = static_cast<double>(reference.x) * window.y / window.x;
    // A reference already taller than 21:9 raises the upper bound to its own height, since clamp
    // needs its bounds in order.
    const double tallest = std::max(static_cast<double>(reference.x) * kTallest, static_cast<double>(reference.y));
    const double height = std::clamp(tall, static_cast<double>(reference.y), tallest);
    return {reference.x, static_cast<int>(std::lround(height))};
}

Letterbox Letterbox::fit(glm::ivec2 window, glm::ivec2 screen) {
    window = glm::max(window, glm::ivec2(1));
    screen = glm::max(screen, glm::ivec2(1));
    Letterbox box;
    box.scale = std::min(static_cast<float>(window.x) / static_cast<float>(screen.x),
                         static_cast<float>(window.y) / static_cast<float>(screen.y));
    box.size = glm::max(glm::ivec2(glm::round(glm::vec2(screen) * box.scale)), glm::ivec2(1));
    box.size = glm::min(box.size, window);
    box.offset = (window - box.size) / 2;
    return box;
}

glm::vec2 Letterbox::to_screen(glm::vec2 window_pixel) const {
    return (window_pixel - glm::vec2(offset)) / scale;
}

glm::vec2 Letterbox::to_window(glm::vec2 screen_pixel) const {
    return screen_pixel * scale + glm::vec2(offset);
}

glm::ivec4 Letterbox::gl_viewport(glm::ivec2 window) const {
    // The offset counts from the top and GL from the bottom, and they differ when the bars are
    // uneven: a 100-pixel screen in a 101-pixel window has offset 0 but y 1.
    return {offset.x, std::max(window.y, 1) - offset.y - size.y, size.x, size.y};
}

}  // namespace fr
