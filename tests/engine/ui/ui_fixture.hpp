// Small interface scenes for the UI tests: a canvas, elements placed by anchors, a probe to bind to.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace fr::test {

// Records the operations buttons call on it.
class Probe : public Component {
    FR_COMPONENT(Probe)
public:
    // Static, so every Probe writes to one list in call order. It also outlives each test's
    // engine, which is why the UiTest constructor clears it.
    static inline std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // Lets a test see what happens when a bound operation throws.
    void Boom() { throw std::runtime_error("boom"); }
};

// Gives each test its own engine and short helpers for building a scene and sending input. The
// input helpers only queue events; nothing reacts until frame() runs.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine.log().set_echo(false);
        Probe::calls.clear();
    }

    Canvas& make_canvas(const std::string& name = "Canvas") {
        return engine.create_object(name).add_component<Canvas>();
    }

    // Anchors are fractions of the parent's rectangle, from (0, 0) at the bottom left to (1, 1) at
    // the top right. The size adds to the span between the anchors, so it is the full size only
    // where they coincide.
    RectTransform& element(const std::string& name, GameObject& parent, glm::vec2 anchor_min,
                           glm::vec2 anchor_max, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
        auto& rect = engine.create_object(name, &parent).add_component<RectTransform>();
        rect.anchorMin = anchor_min;
        rect.anchorMax = anchor_max;
        rect.pivot = pivot;
        rect.sizeDelta = size;
        // Set last, because it becomes a local position relative to the anchor point, which
        // depends on the anchors assigned above.
        rect.set_anchored_position(position);
        return rect;
    }
    RectTransform& centred(const std::string& name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
        return element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }

    // A centred button with an image, bound to a probe on its own object.
    Button& button(const std::string& name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
        GameObject& o = centred(name, parent, position, size).game_object();
        // The image gives pointer taps something to hit; a click sent by name does not need it.
        o.add_component<Image>();
        o.add_component<Probe>();
        Button& b = o.add_component<Button>();
        b.add_binding(o, "Probe.Ping");
        return b;
    }

    EventSystem& events() { return engine.service<EventSystem>(); }

    void pointer(InputEvent::Kind kind, glm::vec2 p) {
        InputEvent e;
        e.kind = kind;
        e.x = p.x;
        e.y = p.y;
        engine.queue_input(e);
    }
    void press(glm::vec2 p) { pointer(InputEvent::Kind::Down, p); }
    void move(glm::vec2 p) { pointer(InputEvent::Kind::Move, p); }
    void release(glm::vec2 p) { pointer(InputEvent::Kind::Up, p); }
    // Carries a name instead of a position, so what lies on top of the button plays no part.
    void click(const std::string& name) {
        InputEvent e;
        e.kind = InputEvent::Kind::Click;
        e.name = name;
        engine.queue_input(e);
    }
    void frame() { engine.frame(1.0f / 60.0f); }

    Engine engine;
};

}  // namespace fr::test
