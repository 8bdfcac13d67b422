// RectTransform: the rectangle of one interface element, placed inside its parent's rectangle.
//
// The element's rectangle size is the parent's size times (anchorMax - anchorMin) plus `sizeDelta` (for
// anchors at one point, `sizeDelta` is simply the size). The pivot is the rectangle's origin: the object's
// Transform sits at the pivot. The Transform holds the element's real position, so world-position tweens of
// interface elements and anchored-position writes agree: the local position is the anchor point (in the
// parent's local space) plus the anchored position, where the anchor point is the point of the anchor box
// at the pivot's proportions. Rotation about z is the Transform's local Euler z, scale its local scale.
//
// Choices: the `anchoredPosition` field is the authored value. It is moved into the Transform once, at
// awake or at the first set_anchored_position, and then left as NaN. So a copy of a live element keeps the
// pose it was copied with, while a copy of a template that never woke gets the authored layout (and that
// layout wins over a position passed to instantiate). A parent that is neither a RectTransform nor a root
// Canvas counts as an empty rectangle at its origin.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace fr {

class Canvas;

// A rectangle in some local space: its lower-left corner and its size.
struct LocalRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
};

class RectTransform : public Component {
    FR_COMPONENT(RectTransform)
public:
    glm::vec2 anchoredPosition{0.0f};  // authored value; read positions through anchored_position()
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};

    void awake() override;

    glm::vec2 anchored_position() const;
    void set_anchored_position(glm::vec2 position);

    // Local rotation about z in degrees, read back in [0, 360); setting it zeroes x and y.
    float rotation_z() const;
    void set_rotation_z(float degrees);

    // The rectangle in this element's own local space (pivot at the origin).
    LocalRect rect() const;
    // Same, for a given parent rectangle size (the layout pass hands sizes down).
    LocalRect rect_in(glm::vec2 parent_size) const;
    // The anchor point in the parent's local space.
    glm::vec2 anchor_point() const;
    // The rectangle this element is anchored in: its parent's, or the canvas's safe rectangle for an
    // element with a SafeArea directly under a root canvas.
    LocalRect layout_parent_rect() const;
    // The root canvas this element belongs to, if any.
    Canvas* canvas() const;

    // For the tween service's vec2 getter/setter tween; both do nothing once the element is gone.
    std::function<glm::vec2()> anchored_position_getter();
    std::function<void(glm::vec2)> anchored_position_setter();

private:
    // What this element is anchored in, found by one walk up and kept until the scene's structure
    // changes (Engine::structure_generation): the interface asks for it on every anchored move.
    struct ParentLink {
        enum Kind : std::uint8_t { Empty, ParentRect, CanvasRect, SafeRect };
        std::uint64_t stamp = ~std::uint64_t{0};
        Kind kind = Empty;
        const Component* target = nullptr;  // the parent's RectTransform, or the root canvas
    };
    const ParentLink& parent_link() const;
    bool authored_pending() const;

    mutable ParentLink link_;
};

}  // namespace fr
