// Canvas: the root of one interface, laid out in reference units and scaled to the real screen.
//
// Canvas space: 1 unit = 1 reference pixel, origin at the canvas centre, y up. It is the canvas object's
// local space (the canvas normally sits at the world origin, so world positions of interface elements are
// canvas positions). The canvas is scaled to the screen by "match width or height": the scale factor is a
// logarithmic blend between width ratio (match 0) and height ratio (match 1), so the canvas covers the
// whole screen and its size in reference units follows the screen's shape. Letterboxing is the window's
// job; the canvas only maps reference units to the pixels it is given.
//
// Choices: match defaults to 0.5; the canvas object's own scale is not touched (pixels are reached through
// reference_to_screen, not through the Transform). Canvases draw in ascending `sortingOrder`, ties in
// creation order; a Canvas below another Canvas is not a root and lays out as a plain element.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/rect_transform.hpp"

namespace fr {

class Canvas : public Component {
    FR_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{720.0f, 1280.0f};
    float matchWidthOrHeight = 0.5f;  // 0 = match width, 1 = match height
    int sortingOrder = 0;

    // Screen pixels per reference unit for a screen of this size (pixels).
    float scale_factor(glm::vec2 screen) const;
    // The canvas rectangle's size in reference units on that screen.
    glm::vec2 size_for(glm::vec2 screen) const;
    // Canvas space (reference units, centre origin, y up) <-> screen pixels (top-left origin, y down).
    glm::vec2 reference_to_screen(glm::vec2 point, glm::vec2 screen) const;
    glm::vec2 screen_to_reference(glm::vec2 pixel, glm::vec2 screen) const;

    // The screen the elements are currently laid out for (the event system's screen until set).
    glm::vec2 screen_size() const;
    // Lays the canvas out for another screen, with the event system's current safe insets; every element
    // keeps its anchored position (so one anchored to an edge of the safe rectangle follows that edge).
    void set_screen_size(glm::vec2 screen);
    // The same with the insets given (the event system passes its own, every frame).
    void set_screen_size(glm::vec2 screen, glm::vec4 insets) {
        if (asked_ && screen == asked_screen_ && insets == asked_insets_) return;
        lay_out_for(screen, insets);
    }
    glm::vec2 size() const { return size_for(screen_size()); }
    // The part of the canvas rectangle (canvas space) that the safe insets leave free.
    LocalRect safe_rect() const;

    // No Canvas above this one.
    bool is_root() const;

    void on_enable() override;
    void on_disable() override;

private:
    glm::vec2 safe_reference() const;
    float safe_match() const;
    void lay_out_for(glm::vec2 screen, glm::vec4 insets);  // set_screen_size with a new request

    mutable glm::vec2 screen_{0.0f};  // 0 until first needed
    glm::vec4 insets_{0.0f};          // screen pixels: top, right, bottom, left
    mutable bool warned_ = false;
    // The last screen and insets asked for, as given: the event system asks every frame, nearly always
    // for the same, and the same request finds nothing to do.
    bool asked_ = false;
    glm::vec2 asked_screen_{0.0f};
    glm::vec4 asked_insets_{0.0f};
};

}  // namespace fr
