/*
 * Finds the button meant by a name or a pixel and clicks it. Each input_step gives the canvases
 * the current screen and insets, runs the named clicks, and then handles the pointer: a press
 * remembers its button in pressed_, and a release tests the pixel again before clicking. Hit tests
 * and the canvas pass both use sorted_canvases, which refills one shared buffer from the
 * registered canvases.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"

namespace fr {

namespace {

// Searches depth first, an object before its children. With clickable_only, an inactive object
// cuts off its whole branch; without it hidden buttons are found too, which lets click_named tell
// a hidden button from an unknown name.
Button* find_button(GameObject& object, std::string_view name, bool clickable_only) {
    if (clickable_only && !object.active_in_hierarchy()) return nullptr;
    if (object.name() == name && !object.destroy_pending()) {
        for (Button* b : object.get_components<Button>()) {
            if (!clickable_only || b->clickable()) return b;
        }
    }
    for (GameObject* child : object.children()) {
        if (Button* b = find_button(*child, name, clickable_only)) return b;
    }
    return nullptr;
}

}  // namespace

glm::vec2 EventSystem::screen_size() const {
    return screen_override_ ? *screen_override_ : glm::vec2(engine_.screen_size());
}

std::vector<Canvas*> EventSystem::canvases() { return sorted_canvases(); }

const std::vector<Canvas*>& EventSystem::sorted_canvases() {
    // Dead references go first, because the loop below dereferences each entry.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    sorted_.clear();
    for (auto& c : canvases_) {
        if (c->is_active_and_enabled() && c->is_root()) sorted_.push_back(c.get());
    }
    // Insertion sort into one reused buffer: a handful of canvases, nearly always in order already, asked
    // for every frame. Ids are unique, so the order is total and the same as any stable sort's.
    auto draws_before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->instance_id() < b->instance_id();
    };
    for (std::size_t i = 1; i < sorted_.size(); ++i) {
        Canvas* c = sorted_[i];
        std::size_t j = i;
        // Orders 0, 5, 2: the 2 moves past the 5 and stops at the 0, giving 0, 2, 5.
        for (; j > 0 && draws_before(c, sorted_[j - 1]); --j) sorted_[j] = sorted_[j - 1];
        sorted_[j] = c;
    }
    return sorted_;
}

void EventSystem::add_canvas(Canvas& canvas) {
    for (auto& c : canvases_) {
        if (c.get() == &canvas) return;
    }
    canvases_.emplace_back(&canvas);
}

void EventSystem::remove_canvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

GameObject* EventSystem::raycast(glm::vec2 pixel) {
    GameObject* hit = nullptr;
    // This walks the shared buffer itself, so nothing called inside the loop may call
    // sorted_canvases again.
    for (Canvas* canvas : sorted_canvases()) {
        for (const UiElement& e : layout(*canvas, screen_size())) {
            auto* image = e.object->get_component<Image>();
            // There is no early exit: later elements are drawn over earlier ones, so the last
            // match is the topmost.
            if (image && image->enabled() && image->raycastTarget && e.contains(pixel)) hit = e.object;
        }
    }
    return hit;
}

Button* EventSystem::button_at(glm::vec2 pixel) {
    return button_of(raycast(pixel));
}

Button* EventSystem::button_of(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        for (Button* b : o->get_components<Button>()) {
            // Tests enabled rather than clickable, so a non-interactable button is still returned
            // and click refuses it, instead of the tap reaching a button further up.
            if (b->enabled()) return b;
        }
    }
    return nullptr;
}

bool EventSystem::click(Button& button) {
    if (!button.clickable()) return false;
    // Set before the bindings run, so a selection made by a binding is not overwritten.
    selected_ = &button.game_object();
    button.run_bindings();
    return true;
}

bool EventSystem::click_named(std::string_view name) {
    for (GameObject* root : engine_.roots()) {
        if (Button* b = find_button(*root, name, true)) return click(*b);
    }
    bool known = false;
    for (GameObject* root : engine_.roots()) known = known || find_button(*root, name, false);
    if (!known && warned_names_.insert(std::string(name)).second) {
        engine_.log().warning("Click on \"" + std::string(name) + "\": no button has that name");
    }
    return false;
}

void EventSystem::input_step() {
    const glm::vec2 screen = screen_size();
    for (Canvas* canvas : sorted_canvases()) canvas->set_screen_size(screen, safe_insets_);

    InputState& input = engine_.input();
    for (const auto& name : input.clicks()) click_named(name);

    pointer_over_ui_ = false;
    const glm::vec2 pointer = glm::vec2(input.pointer_position());
    if (input.pointer_went_down()) {
        GameObject* hit = raycast(pointer);
        pointer_over_ui_ = hit != nullptr;
        pressed_ = button_of(hit);
    }
    // Handled after the press, so a press and release within one frame still make a click.
    if (input.pointer_went_up()) {
        Ref<Button> pressed = pressed_;
        // Cleared whether or not the release hits, so one press cannot serve a later release.
        pressed_.reset();
        if (pressed && button_at(pointer) == pressed.get()) click(*pressed);
    }
}

}  // namespace fr
