// Letterbox: where the game's portrait screen sits inside a window of any shape, and how window pixels
// map back to the game's screen pixels (the space pointer events and the interface layout use).
//
// The game screen keeps its aspect; it is scaled to fit the window and centred, with bars on the two
// sides (a wide window) or above and below (a tall one). Choices: a window or screen of zero size counts
// as 1 x 1; a point outside the game screen maps outside its range (callers decide whether to clamp).
#pragma once

#include <glm/glm.hpp>

namespace fr {

// The game screen for a window of this size: `reference` wide, and as tall as the window's shape asks
// between the reference's own aspect and 21:9, so a taller phone gets a taller screen rather than bars.
// A window wider than the reference keeps the reference screen (bars at the sides); one taller than
// 21:9 gets the 21:9 screen (bars above and below). Both hosts size their screen with it.
glm::ivec2 screen_for_window(glm::ivec2 window, glm::ivec2 reference);

struct Letterbox {
    glm::ivec2 offset{0};  // top-left corner of the game screen in the window, pixels (y down)
    glm::ivec2 size{1};    // the game screen's size in the window, pixels
    float scale = 1.0f;    // window pixels per game pixel

    static Letterbox fit(glm::ivec2 window, glm::ivec2 screen);
    glm::vec2 to_screen(glm::vec2 window_pixel) const;
    glm::vec2 to_window(glm::vec2 screen_pixel) const;
    // The GL viewport (x, y from the bottom, width, height) for a drawable of `window` pixels.
    glm::ivec4 gl_viewport(glm::ivec2 window) const;
};

}  // namespace fr
