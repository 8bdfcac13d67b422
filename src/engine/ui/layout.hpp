// Layout: where each interface element of a canvas lands on the screen, in drawing order.
//
// Walks the canvas from its root down (active objects only, children in order), so later siblings and
// children come later in the list and draw on top. Each element's rectangle comes from its parent's
// rectangle, its anchors, pivot and size; its position, rotation and scale come from the Transform chain
// (which the RectTransform keeps in step with the anchored position). Hit tests use the exact rotated and
// scaled rectangle, projected along the canvas's z axis (rotations about x and y are flattened).
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace fr {

class Canvas;
class GameObject;
class RectTransform;

struct UiElement {
    GameObject* object = nullptr;  // valid until the end of the frame
    RectTransform* rect = nullptr;
    // Screen pixels (origin top-left, y down) of the local corners min, (min.x, max.y), max, (max.x, min.y).
    std::array<glm::vec2, 4> corners{};
    glm::vec2 screen_min{0.0f}, screen_max{0.0f};  // axis-aligned bounds of the corners

    bool contains(glm::vec2 pixel) const;

    // Screen pixel -> element local space (2D affine), and the local rectangle.
    glm::mat3 local_from_screen{1.0f};
    bool invertible = false;
    glm::vec2 local_min{0.0f}, local_max{0.0f};
};

// Lays the canvas out for this screen (see Canvas::set_screen_size) and lists its elements.
std::vector<UiElement> layout(Canvas& canvas, glm::vec2 screen);

// What a player reads or presses on the canvas now, in drawing order: buttons, visible captions with text,
// and the canvas's own panels (its direct children with an image). Left out: stretched elements (backdrops
// and containers), and whatever a stretched panel with a visible backdrop covers, i.e. everything drawn
// before it. The layout checks compare these for overlaps and against the screen's edges.
std::vector<UiElement> shown_controls(Canvas& canvas, glm::vec2 screen);

}  // namespace fr
