// WebInput: the browser's touch, mouse and key events on the page, queued as the engine's input events,
// so a touch in the browser, a click in a window and a line of an input script look the same to the game.
//
// Choices:
// - The first finger down drives the pointer (and with it touch 0) until it lifts; fingers added meanwhile
//   are ignored, but when it lifts while another stays down, that one takes over (a release, then a press
//   where it is). Every touch event is taken (default prevented), so the page never scrolls, zooms or
//   sends the emulated mouse events after a touch.
// - The mouse drives the pointer with its primary button; moves count only while it is held. A release
//   outside the canvas still ends the press (the window listens).
// - Keys go by their meaning (KeyboardEvent.key): arrows as "Left"/"Right"/"Up"/"Down", " " as "Space",
//   "Enter" as "Return", "Escape", letters upper case, digits; other keys stay with the browser. Repeats
//   are dropped. Escape also calls the escape hook (the session opens or closes the settings).
// - While `set_live(false)` (an input script is playing) the page's own input is ignored.
// - The first touch end, click or key press resumes the page's audio, which browsers hold until then.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "render/letterbox.hpp"

namespace fr {

class Engine;

// Canvas CSS pixels -> canvas pixels -> the game screen's pixels through the letterbox, and back.
struct ScreenMap {
    float pixel_ratio = 1.0f;
    Letterbox box;

    glm::vec2 to_screen(glm::vec2 css) const { return box.to_screen(css * pixel_ratio); }
    glm::vec2 to_css(glm::vec2 screen) const { return box.to_window(screen) / pixel_ratio; }
};

// The engine's key name for a KeyboardEvent.key, or nothing for keys the game leaves alone.
std::optional<std::string> key_name(const std::string& dom_key);

class WebInput {
public:
    explicit WebInput(Engine& engine) : engine_(engine) {}
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Registers the page's event callbacks (once).
    void install();
    void set_map(const ScreenMap& map) { map_ = map; }
    const ScreenMap& map() const { return map_; }
    // Sees every pointer press, and every release of a press it took, first (game screen pixels, and
    // whether the game holds the pointer); true takes it from the game.
    using PressFilter = std::function<bool(InputEvent::Kind kind, glm::vec2 at, bool pointer_held)>;
    void set_press_filter(PressFilter filter) { filter_ = std::move(filter); }
    void set_escape(std::function<void()> escape) { escape_ = std::move(escape); }
    void set_live(bool live);
    bool live() const { return live_; }
    // Lifts whatever is held, as events, so a hidden page leaves no finger or key down.
    void release_all();

    // Event entry points (the registered callbacks call these).
    void pointer_down(glm::vec2 css);
    void pointer_move(glm::vec2 css);
    void pointer_up(glm::vec2 css);
    bool key(const std::string& dom_key, bool down, bool repeat);
    void gesture();

    std::optional<long> primary_finger;  // identifier of the finger that drives the pointer
    bool mouse_held = false;

private:
    Engine& engine_;
    ScreenMap map_;
    PressFilter filter_;
    std::function<void()> escape_;
    bool live_ = true;
    bool installed_ = false;
    // What this page has sent as held, so a release can be sent even before the engine applied it.
    bool pointer_held_ = false;
    glm::vec2 last_css_{0.0f};
    std::vector<std::string> keys_held_;
};

}  // namespace fr
