/*
 * Converts between reference units and screen pixels, and holds elements at their anchored
 * positions when the screen or insets change. The conversions clean the screen size and go through
 * scale_factor, which takes its inputs from safe_reference and safe_match. lay_out_for stores the
 * accepted screen and insets, which size and safe_rect then read. Enabling the canvas registers it
 * with the EventSystem, and disabling removes it.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Canvas) {
    type.name("Canvas").order(0);
    type.field("referenceResolution", &Canvas::referenceResolution);
    type.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    type.field("sortingOrder", &Canvas::sortingOrder);
}

namespace {
const glm::vec2 kDefaultReference{720.0f, 1280.0f};

glm::vec2 safe_screen(glm::vec2 screen) {
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return kDefaultReference;
    // A 0 x 0 screen becomes 1 x 1, so scale_factor does not take the logarithm of zero.
    return glm::max(screen, glm::vec2(1.0f));
}

void collect_rects(GameObject& object, std::vector<RectTransform*>& out) {
    for (GameObject* child : object.children()) {
        if (auto* rect = child->get_component<RectTransform>()) out.push_back(rect);
        collect_rects(*child, out);
    }
}
}  // namespace

glm::vec2 Canvas::safe_reference() const {
    const glm::vec2 r = referenceResolution;
    if (std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0 && r.y > 0) return r;
    if (!warned_) {
        warned_ = true;
        engine().log().warning("Canvas \"" + game_object().name() +
                               "\": reference resolution must be positive; using 720 x 1280");
    }
    return kDefaultReference;
}

float Canvas::safe_match() const {
    if (std::isnan(matchWidthOrHeight)) return 0.5f;
    return glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
}

float Canvas::scale_factor(glm::vec2 screen) const {
    const glm::vec2 ratio = safe_screen(screen) / safe_reference();
    // For a 1440 x 1280 screen and a 720 x 1280 reference the ratios are 2 and 1; match 0.5 gives
    // the square root of 2, about 1.41, not the plain average 1.5.
    return std::exp2(glm::mix(std::log2(ratio.x), std::log2(ratio.y), safe_match()));
}

glm::vec2 Canvas::size_for(glm::vec2 screen) const {
    return safe_screen(screen) / scale_factor(screen);
}

glm::vec2 Canvas::reference_to_screen(glm::vec2 point, glm::vec2 screen) const {
    const glm::vec2 s = safe_screen(screen);
    const float k = scale_factor(s);
    return {0.5f * s.x + point.x * k, 0.5f * s.y - point.y * k};
}

glm::vec2 Canvas::screen_to_reference(glm::vec2 pixel, glm::vec2 screen) const {
    const glm::vec2 s = safe_screen(screen);
    const float k = scale_factor(s);
    return {(pixel.x - 0.5f * s.x) / k, (0.5f * s.y - pixel.y) / k};
}

glm::vec2 Canvas::screen_size() const {
    // safe_screen returns at least 1 on each axis, so this lookup happens once; afterwards only
    // lay_out_for changes screen_.
    if (screen_.x <= 0) screen_ = safe_screen(engine().service<EventSystem>().screen_size());
    return screen_;
}

void Canvas::set_screen_size(glm::vec2 screen) {
    set_screen_size(screen, engine().service<EventSystem>().safe_insets());
}

void Canvas::lay_out_for(glm::vec2 screen, glm::vec4 insets) {
    asked_ = true;
    // Kept as given, before cleaning, because set_screen_size compares the next raw request with
    // it.
    asked_screen_ = screen;
    asked_insets_ = insets;
    screen = safe_screen(screen);
    for (int i = 0; i < 4; ++i) insets[i] = std::isfinite(insets[i]) ? std::max(insets[i], 0.0f) : 0.0f;
    const glm::vec2 old = screen_size();
    if (screen == old && insets == insets_) return;
    // Going from 720 x 1280 to 1440 x 2560 with the default fields doubles the scale but leaves
    // the size in reference units alone, so no positions need restoring.
    const bool resized = size_for(screen) != size_for(old) || insets != insets_;
    std::vector<std::pair<RectTransform*, glm::vec2>> kept;
    if (resized) {
        std::vector<RectTransform*> rects;
        collect_rects(game_object(), rects);
        kept.reserve(rects.size());
        // Read while the old screen and insets are still stored; the last loop writes the
        // positions back under the new ones, parents before their children.
        for (auto* r : rects) kept.emplace_back(r, r->anchored_position());
    }
    screen_ = screen;
    insets_ = insets;
    for (auto& [rect, position] : kept) rect->set_anchored_position(position);
}

LocalRect Canvas::safe_rect() const {
    const glm::vec2 s = screen_size();
    const glm::vec2 size = size_for(s);
    const float k = scale_factor(s);
    // top, right, bottom, left in screen pixels -> reference units
    const glm::vec2 low = glm::vec2(insets_.w, insets_.z) / k;
    const glm::vec2 high = glm::vec2(insets_.y, insets_.x) / k;
    const glm::vec2 free = glm::max(size - low - high, glm::vec2(0.0f));
    // At scale 1 on 720 x 1280, insets of 100 at the top and 40 at the bottom give a corner of
    // (-360, -600) and a size of 720 x 1140.
    return {-0.5f * size + glm::min(low, size), free};
}

bool Canvas::is_root() const {
    const GameObject* parent = game_object().parent();
    // The search starts at the parent so that it does not find this canvas itself.
    return !parent || parent->get_component_in_parent<Canvas>() == nullptr;
}

void Canvas::on_enable() {
    engine().service<EventSystem>().add_canvas(*this);
}

void Canvas::on_disable() {
    if (auto* events = engine().find_service<EventSystem>()) events->remove_canvas(*this);
}

}  // namespace fr
