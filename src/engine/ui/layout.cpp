/*
 * Works out where a canvas's elements fall on the screen and lists them in hierarchy order. layout
 * fits the canvas to the screen, then Walk descends depth first and appends a UiElement for each
 * active object that has a RectTransform. The inverse matrix stored there lets contains test a
 * pixel, as the event system's raycast does. shown_controls filters the same list down to buttons,
 * visible captions and panels.
 */
#include "engine/ui/layout.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/safe_area.hpp"

namespace fr {

namespace {

struct Walk {
    const Canvas& canvas;
    glm::vec2 screen;
    float scale;
    glm::mat4 canvas_from_world;
    std::vector<UiElement>& out;

    // 2D affine: element local -> screen pixels.
    glm::mat3 screen_from_local(const GameObject& object) const {
        const glm::mat4 m = canvas_from_world * object.transform().local_to_world();
        // Columns 0, 1 and 3 hold the x axis, the y axis and the origin; the z axis is dropped.
        const glm::mat3 canvas_from_local(glm::vec3(m[0].x, m[0].y, 0.0f), glm::vec3(m[1].x, m[1].y, 0.0f),
                                          glm::vec3(m[3].x, m[3].y, 1.0f));
        // Must agree with Canvas::reference_to_screen: at scale 2 on 1440 x 2560, canvas point
        // (10, 20) becomes pixel (740, 1240).
        const glm::mat3 screen_from_canvas(glm::vec3(scale, 0.0f, 0.0f), glm::vec3(0.0f, -scale, 0.0f),
                                           glm::vec3(0.5f * screen.x, 0.5f * screen.y, 1.0f));
        return screen_from_canvas * canvas_from_local;
    }

    void element(GameObject& object, RectTransform& rect, glm::vec2 parent_size, glm::vec2& own_size) {
        const LocalRect r = rect.rect_in(parent_size);
        own_size = r.size;
        UiElement e;
        e.object = &object;
        e.rect = &rect;
        e.local_min = r.min;
        e.local_max = r.min + r.size;
        const glm::mat3 m = screen_from_local(object);
        const glm::vec2 local[4] = {
            e.local_min, {e.local_min.x, e.local_max.y}, e.local_max, {e.local_max.x, e.local_min.y}};
        for (int i = 0; i < 4; ++i) e.corners[i] = glm::vec2(m * glm::vec3(local[i], 1.0f));
        e.screen_min = e.screen_max = e.corners[0];
        // With rotation a different corner can be the extreme on each side, so the bounds take in
        // all four.
        for (const auto& c : e.corners) {
            e.screen_min = glm::min(e.screen_min, c);
            e.screen_max = glm::max(e.screen_max, c);
        }
        const float det = glm::determinant(m);
        // An element scaled to zero on one axis has determinant 0 and no inverse; contains then
        // rejects every pixel.
        e.invertible = std::isfinite(det) && std::abs(det) > 1e-12f;
        if (e.invertible) e.local_from_screen = glm::inverse(m);
        out.push_back(e);
    }

    void children(const GameObject& parent, glm::vec2 parent_size) {
        for (GameObject* child : parent.children()) {
            if (!child->active_in_hierarchy()) continue;
            // Stays zero for an object without a RectTransform, so its children are laid out
            // against an empty parent.
            glm::vec2 size{0.0f};
            if (auto* rect = child->get_component<RectTransform>()) {
                // SafeArea has an effect only on direct children of the canvas.
                const bool safe = &parent == &canvas.game_object() && child->get_component<SafeArea>();
                element(*child, *rect, safe ? canvas.safe_rect().size : parent_size, size);
            }
            // Descending right after the append puts a parent before its children and ahead of
            // later siblings, the order raycast relies on.
            children(*child, size);
        }
    }
};

}  // namespace

bool UiElement::contains(glm::vec2 pixel) const {
    if (!invertible) return false;
    // Testing in local space keeps a rotated element to its real outline, where the screen bounds
    // would include the empty corners.
    const glm::vec2 p = glm::vec2(local_from_screen * glm::vec3(pixel, 1.0f));
    return p.x >= local_min.x && p.x <= local_max.x && p.y >= local_min.y && p.y <= local_max.y;
}

std::vector<UiElement> layout(Canvas& canvas, glm::vec2 screen) {
    canvas.set_screen_size(screen);
    std::vector<UiElement> out;
    if (!canvas.game_object().active_in_hierarchy()) return out;
    // Read back rather than taken from the argument, because the canvas may have cleaned the
    // value.
    const glm::vec2 s = canvas.screen_size();
    Walk walk{canvas, s, canvas.scale_factor(s), canvas.transform().world_to_local(), out};
    walk.children(canvas.game_object(), canvas.size());
    return out;
}

namespace {

bool stretched(const RectTransform& rect) {
    return rect.anchorMin == glm::vec2(0.0f) && rect.anchorMax == glm::vec2(1.0f);
}

}  // namespace

std::vector<UiElement> shown_controls(Canvas& canvas, glm::vec2 screen) {
    std::vector<UiElement> out;
    for (const UiElement& e : layout(canvas, screen)) {
        const GameObject& object = *e.object;
        const auto* image = object.get_component<Image>();
        if (stretched(*e.rect)) {
            if (image && image->color.a > 0.0f) {
                // A full-screen panel: everything drawn before it is backdrop now.
                out.clear();
            }
            // A stretched element is not listed itself, even if it has a Button; a transparent one
            // leaves the earlier entries in place.
            continue;
        }
        const auto* text = object.get_component<Text>();
        // A caption faded out to nothing (one another label stands in for) is not read by anyone.
        const bool caption = text && !text->text.empty() && text->color.a > 0.0f;
        // An image directly under the canvas counts as a panel; a deeper one needs a Button or a
        // visible caption to be listed.
        const bool panel = image && object.parent() == &canvas.game_object();
        if (object.get_component<Button>() || caption || panel) out.push_back(e);
    }
    return out;
}

}  // namespace fr
