/*
 * Converts between an element's anchors and its Transform. Reads start at parent_link, which finds
 * what the element is anchored in; layout_parent_rect turns that into a rectangle, and rect and
 * anchor_point work from it. For nested elements this recurses through each parent's rect. Writes
 * go through set_anchored_position, which puts the position in the Transform and leaves NaN in the
 * field.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/safe_area.hpp"

namespace fr {

FR_DEFINE_COMPONENT(RectTransform) {
    type.name("RectTransform").order(0);
    type.field("anchoredPosition", &RectTransform::anchoredPosition);
    type.field("sizeDelta", &RectTransform::sizeDelta);
    type.field("anchorMin", &RectTransform::anchorMin);
    type.field("anchorMax", &RectTransform::anchorMax);
    type.field("pivot", &RectTransform::pivot);
}

// NaN in x alone marks the authored value as already moved into the Transform; y is not looked at.
bool RectTransform::authored_pending() const {
    return !std::isnan(anchoredPosition.x);
}

void RectTransform::awake() {
    if (authored_pending()) set_anchored_position(anchoredPosition);
}

// With a 200x100 parent, anchors (0,0) to (1,1), sizeDelta (-20,-10) and a centred pivot, the size
// is 180x90 and min is (-90,-45).
LocalRect RectTransform::rect_in(glm::vec2 parent_size) const {
    const glm::vec2 size = parent_size * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot * size, size};
}

const RectTransform::ParentLink& RectTransform::parent_link() const {
    const std::uint64_t now = engine().structure_generation();
    // The default stamp is all ones, so the first call does the lookup. The raw target pointer is
    // reused only while the structure generation is unchanged.
    if (link_.stamp == now) return link_;
    link_ = ParentLink{};
    link_.stamp = now;
    const GameObject* parent = game_object().parent();
    if (!parent) return link_;
    const Canvas* canvas = parent->get_component<Canvas>();
    // A canvas that is not a root is passed over, so the parent's RectTransform is used instead.
    if (canvas && !canvas->is_root()) canvas = nullptr;
    if (canvas) {
        link_.kind = game_object().get_component<SafeArea>() ? ParentLink::SafeRect : ParentLink::CanvasRect;
        link_.target = canvas;
    } else if (const auto* rect = parent->get_component<RectTransform>()) {
        link_.kind = ParentLink::ParentRect;
        link_.target = rect;
    }
    return link_;
}

LocalRect RectTransform::layout_parent_rect() const {
    const ParentLink& link = parent_link();
    switch (link.kind) {
        case ParentLink::SafeRect: return static_cast<const Canvas*>(link.target)->safe_rect();
        case ParentLink::CanvasRect: {
            const glm::vec2 size = static_cast<const Canvas*>(link.target)->size();
            return {-0.5f * size, size};
        }
        case ParentLink::ParentRect: return static_cast<const RectTransform*>(link.target)->rect();
        case ParentLink::Empty: break;
    }
    return {};
}

LocalRect RectTransform::rect() const {
    return rect_in(layout_parent_rect().size);
}

glm::vec2 RectTransform::anchor_point() const {
    const LocalRect parent = layout_parent_rect();
    // With parent min.x -100, width 200, anchors 0 to 1 and pivot 0.25, x is -100 + 200 * 0.25 =
    // -50.
    return parent.min + parent.size * glm::mix(anchorMin, anchorMax, pivot);
}

glm::vec2 RectTransform::anchored_position() const {
    if (authored_pending()) return anchoredPosition;
    return glm::vec2(transform().local_position()) - anchor_point();
}

void RectTransform::set_anchored_position(glm::vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        engine().log().warning("RectTransform \"" + game_object().name() +
                               "\": anchored position must be finite; keeping the old one");
        // While the authored value is pending it may be the very value refused here (awake passes
        // it in), so the fallback is zero.
        position = authored_pending() ? glm::vec2(0.0f) : anchored_position();
    }
    const glm::vec2 local = anchor_point() + position;
    const float z = transform().local_position().z;
    transform().set_local_position({local.x, local.y, z});
    anchoredPosition = glm::vec2(std::numeric_limits<float>::quiet_NaN());
}

float RectTransform::rotation_z() const {
    return transform().local_euler_angles().z;
}

void RectTransform::set_rotation_z(float degrees) {
    transform().set_local_euler_angles({0.0f, 0.0f, degrees});
}

Canvas* RectTransform::canvas() const {
    // Starts at the parent, so a canvas on this element itself is not considered.
    for (GameObject* o = game_object().parent(); o; o = o->parent()) {
        if (auto* c = o->get_component<Canvas>(); c && c->is_root()) return c;
    }
    return nullptr;
}

std::function<glm::vec2()> RectTransform::anchored_position_getter() {
    // Captures a Ref instead of `this`, because the function may outlive the element; it is tested
    // on each call.
    return [self = Ref<RectTransform>(this)] { return self ? self->anchored_position() : glm::vec2(0.0f); };
}

std::function<void(glm::vec2)> RectTransform::anchored_position_setter() {
    return [self = Ref<RectTransform>(this)](glm::vec2 p) {
        if (self) self->set_anchored_position(p);
    };
}

}  // namespace fr
