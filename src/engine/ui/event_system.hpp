// EventSystem: turns clicks and pointer taps into button clicks, and holds the selected control.
//
// One per engine (an engine service; canvases create it when they are enabled). In input_step it handles,
// in this order: the named clicks of this frame (input scripts and the autopilot), each clicking the first
// active object of that exact name, in hierarchy order, whose Button is clickable; then a real tap, which
// clicks a button when the pointer went down and went up over that same button. A tap hits the topmost
// raycast-target image (last in drawing order across canvases) and goes to the nearest enabled Button on
// that object or above it; a button that is not interactable swallows the tap. A click selects the
// button's object, then runs its bindings.
//
// Choices: the selection changes only on clicks (and set_selected), not on taps that hit nothing; the
// screen size is the engine's unless set here; a name that no button carries anywhere is warned about
// once per name, while a click on a hidden or non-interactable button is dropped quietly.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr {

class Button;
class Canvas;

class EventSystem : public EngineService {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}

    GameObject* current_selected() const { return selected_.get(); }
    void set_selected(GameObject* object) { selected_ = object; }

    // The pointer went down over a raycast target of the interface this frame.
    bool pointer_over_ui() const { return pointer_over_ui_; }

    glm::vec2 screen_size() const;
    void set_screen_size(glm::vec2 size) { screen_override_ = size; }
    // Screen pixels along each edge that controls must keep clear of (top, right, bottom, left); the
    // elements that carry a SafeArea lay out inside them.
    glm::vec4 safe_insets() const { return safe_insets_; }
    void set_safe_insets(glm::vec4 insets) { safe_insets_ = insets; }

    // Selects the button's object and runs its bindings, if it is clickable. Returns whether it clicked.
    bool click(Button& button);
    // Clicks the button carried by an active object of this name (see above).
    bool click_named(std::string_view name);

    // The topmost raycast-target object under a screen pixel, or null.
    GameObject* raycast(glm::vec2 pixel);
    // The button a tap at this pixel goes to, or null.
    Button* button_at(glm::vec2 pixel);

    // Enabled canvases in drawing order.
    std::vector<Canvas*> canvases();
    void add_canvas(Canvas& canvas);
    void remove_canvas(Canvas& canvas);

    void input_step() override;
    void before_scene_unload() override { pressed_.reset(); }

private:
    // canvases() into a buffer kept between calls; valid until the next call.
    const std::vector<Canvas*>& sorted_canvases();
    // The nearest enabled Button on `hit` or above it.
    static Button* button_of(GameObject* hit);

    Engine& engine_;
    Ref<GameObject> selected_;
    Ref<Button> pressed_;
    bool pointer_over_ui_ = false;
    std::optional<glm::vec2> screen_override_;
    glm::vec4 safe_insets_{0.0f};
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> sorted_;
    std::set<std::string, std::less<>> warned_names_;
};

}  // namespace fr
