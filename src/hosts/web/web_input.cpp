/*
 * Turns the browser's touch, mouse and key callbacks into input events queued on the engine. The
 * callbacks decide which finger or button counts and pass CSS positions to the pointer methods,
 * which map them to the game screen, offer presses to the filter and queue what it leaves.
 * primary_finger and mouse_held track what drives the pointer on the page, while pointer_held_ and
 * keys_held_ track what the engine was told is down, so a release is queued only after its press.
 */
#include "hosts/web/web_input.hpp"

#include <emscripten/html5.h>

#include <algorithm>

#include "hosts/web/page.hpp"
#include "engine/core/engine.hpp"

namespace fr {

namespace {

constexpr const char* kCanvas = "#canvas";

// The event also lists fingers that merely stay down, so isChanged picks the ones it is about;
// with an id, only that finger will do.
const EmscriptenTouchPoint* changed_touch(const EmscriptenTouchEvent& e, std::optional<long> id) {
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (t.isChanged && (!id || t.identifier == *id)) return &t;
    }
    return nullptr;
}

// A finger that is still down after this event (not one that just lifted).
const EmscriptenTouchPoint* remaining_touch(const EmscriptenTouchEvent& e) {
    for (int i = 0; i < e.numTouches; ++i) {
        if (!e.touches[i].isChanged) return &e.touches[i];
    }
    return nullptr;
}

glm::vec2 touch_position(const EmscriptenTouchPoint& t) {
    return {static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
}

// With fingers 5 and 7 down and 5 driving, lifting 5 sends a release at 5's place, then a press at
// 7's, and 7 drives from there.
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (!input.primary_finger) {
            if (const auto* t = changed_touch(*e, std::nullopt)) {
                input.primary_finger = t->identifier;
                input.pointer_down(touch_position(*t));
            }
        }
    } else if (input.primary_finger) {
        if (const auto* t = changed_touch(*e, input.primary_finger)) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                input.pointer_move(touch_position(*t));
            } else {
                // A cancelled touch lands here as well as a lifted one, so a finger the browser
                // takes away still ends its press.
                input.primary_finger.reset();
                input.pointer_up(touch_position(*t));
                // A finger still down takes over, pressing where it is, so steering goes on from there
                // without a jump.
                if (const auto* next = remaining_touch(*e)) {
                    input.primary_finger = next->identifier;
                    input.pointer_down(touch_position(*next));
                }
            }
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) input.gesture();
    return EM_TRUE;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    // The window's listeners see client coordinates; the canvas's own position is taken off.
    const glm::vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        // Mouse and touch feed one pointer, so a press is refused while either holds it; otherwise
        // two presses would come with no release between them.
        if (e->button != 0 || input.mouse_held || input.primary_finger) return EM_FALSE;
        input.mouse_held = true;
        input.pointer_down(at);
        return EM_TRUE;
    }
    if (!input.mouse_held) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        input.pointer_move(at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
        input.mouse_held = false;
        input.pointer_up(at);
        input.gesture();
    }
    return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (down) input.gesture();
    return input.key(e->key, down, e->repeat != 0) ? EM_TRUE : EM_FALSE;
}

}  // namespace

std::optional<std::string> key_name(const std::string& dom_key) {
    if (dom_key == "ArrowLeft") return "Left";
    if (dom_key == "ArrowRight") return "Right";
    if (dom_key == "ArrowUp") return "Up";
    if (dom_key == "ArrowDown") return "Down";
    if (dom_key == " ") return "Space";
    if (dom_key == "Enter") return "Return";
    if (dom_key == "Escape") return "Escape";
    // Longer names such as "F5" or "Shift" fail this test, and so do accented letters, which take
    // more than one byte in UTF-8. Both "a" and "A" give "A", so a letter still matches its entry
    // in keys_held_ if Shift changes before it is released.
    if (dom_key.size() == 1) {
        const char c = dom_key[0];
        if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return dom_key;
    }
    return std::nullopt;
}

namespace {

// Registers this input's page callbacks, or (with `user` null) takes them away again.
void set_callbacks(WebInput* user) {
    // A null callback makes emscripten drop the handler, so one list of targets serves both adding
    // and removing.
    const auto touch = user ? on_touch : nullptr;
    const auto mouse = user ? on_mouse : nullptr;
    const auto key = user ? on_key : nullptr;
    emscripten_set_touchstart_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchmove_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchend_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_mousedown_callback(kCanvas, user, EM_TRUE, mouse);
    // Moves and the release are followed past the canvas's edge while the button is held.
    emscripten_set_mousemove_callback(kCanvas, user, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, key);
}

}  // namespace

WebInput::~WebInput() {
    // The handlers hold a raw pointer to this object and must go before it does. An input that
    // never installed leaves them alone, since they would belong to another one.
    if (installed_) set_callbacks(nullptr);
}

void WebInput::install() {
    if (installed_) return;
    installed_ = true;
    set_callbacks(this);
}

void WebInput::set_live(bool live) {
    // The release comes before live_ turns false, because pointer_up() sends nothing once input is
    // off and the engine would keep the pointer down.
    if (live_ && !live) release_all();
    live_ = live;
}

void WebInput::pointer_down(glm::vec2 css) {
    last_css_ = css;
    if (!live_) return;
    const glm::vec2 at = map_.to_screen(css);
    // When the filter takes the press, pointer_held_ stays false, so the moves that follow are
    // dropped and the release goes to the filter instead of the engine.
    if (filter_ && filter_(InputEvent::Kind::Down, at, pointer_held_)) return;
    pointer_held_ = true;
    engine_.queue_input(InputEvent::pointer(InputEvent::Kind::Down, at));
}

void WebInput::pointer_move(glm::vec2 css) {
    last_css_ = css;
    if (live_ && pointer_held_)
        engine_.queue_input(InputEvent::pointer(InputEvent::Kind::Move, map_.to_screen(css)));
}

void WebInput::pointer_up(glm::vec2 css) {
    last_css_ = css;
    if (!live_) return;
    const glm::vec2 at = map_.to_screen(css);
    // A press the game never saw begin still ends on the overlay it was meant for.
    if (!pointer_held_) {
        if (filter_) filter_(InputEvent::Kind::Up, at, pointer_held_);
        return;
    }
    pointer_held_ = false;
    engine_.queue_input(InputEvent::pointer(InputEvent::Kind::Up, at));
}

bool WebInput::key(const std::string& dom_key, bool down, bool repeat) {
    const auto name = key_name(dom_key);
    if (!name) return false;
    // Still claimed as handled, so the browser does not act on a game key, such as scrolling on an
    // arrow, while it repeats or a script plays.
    if (repeat || !live_) return true;
    const auto held = std::find(keys_held_.begin(), keys_held_.end(), *name);
    // Drops a press of a key already held and a release of one that is not, so past this line a
    // release always has a valid entry to erase.
    if (down == (held != keys_held_.end())) return true;
    if (down) {
        keys_held_.push_back(*name);
    } else {
        keys_held_.erase(held);
    }
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.name = *name;
    engine_.queue_input(e);
    if (down && *name == "Escape" && escape_) escape_();
    return true;
}

void WebInput::release_all() {
    primary_finger.reset();
    mouse_held = false;
    // No event brings a position here, so the pointer lifts at the last one seen.
    if (pointer_held_) pointer_up(last_css_);
    while (!keys_held_.empty()) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyUp;
        e.name = keys_held_.back();
        keys_held_.pop_back();
        engine_.queue_input(e);
    }
}

void WebInput::gesture() {
    web::resume_audio();
}

}  // namespace fr
