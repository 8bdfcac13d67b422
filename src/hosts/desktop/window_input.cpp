/*
 * Turns SDL mouse, finger and key events into engine input events, and keeps a finger list beside
 * them for multi-touch. Pointer presses take two steps: handle() returns them, and only forward()
 * queues them and updates held_, so a Down the caller keeps for itself starts no drag. Motion
 * waits in pending_move_ until flush_motion() sends the latest position as one Move.
 * set_geometry() has to run before events are handled, since it supplies the scales that convert
 * their positions.
 */
#include "hosts/desktop/window_input.hpp"

#include <algorithm>
#include <cctype>

namespace fr {

std::string key_name(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_SPACE:
            return "Space";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        default:
            break;
    }
    // SDL's codes for letters and digits are their ASCII codes, so the offset gives the name:
    // SDLK_c is 2 past SDLK_a, hence "C".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
    std::string name;
    // Punctuation is dropped along with spaces, so "Left Shift" becomes "LeftShift", while the
    // comma key ends up with an empty name and handle() ignores it.
    for (const char* p = SDL_GetKeyName(key); p && *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-') name += *p;
    }
    return name;
}

void TouchList::finger_down(SDL_FingerID id, glm::vec2 at) {
    Finger f{id, {}};
    // The touch gets a number counted up from 0 and not reused; SDL's own id is kept beside it to
    // match later events.
    f.touch.finger_id = next_id_++;
    f.touch.position = at;
    f.touch.phase = TouchPhase::Began;
    fingers_.push_back(f);
    // Once set this stays set, so after the first time two fingers share the list, input_step()
    // keeps supplying the touches.
    if (fingers_.size() > 1) multi_ = true;
}

void TouchList::finger_move(SDL_FingerID id, glm::vec2 at) {
    for (auto& f : fingers_) {
        if (f.id != id) continue;
        // Adds up over a frame with several motions: from x 10 to 14 to 20 gives a delta of 10,
        // measured from where the last step left it.
        f.touch.delta += at - f.touch.position;
        f.touch.position = at;
        // A finger that went down this frame keeps Began even if it moves at once, so the start of
        // the touch is still reported.
        if (f.touch.phase == TouchPhase::Stationary) f.touch.phase = TouchPhase::Moved;
    }
}

void TouchList::finger_up(SDL_FingerID id, glm::vec2 at) {
    for (auto& f : fingers_) {
        if (f.id != id) continue;
        f.touch.delta += at - f.touch.position;
        f.touch.position = at;
        f.touch.phase = TouchPhase::Ended;
    }
}

// The list is copied before it is aged, so an Ended finger is reported in one step and erased
// afterwards. Ageing first would lose the lift, and Began would never be seen.
void TouchList::input_step() {
    touches_.clear();
    for (const auto& f : fingers_) touches_.push_back(f.touch);
    if (multi_) engine_.input().set_touches(touches_);
    // Age the list for the next frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.touch.phase == TouchPhase::Ended; });
    for (auto& f : fingers_) {
        f.touch.phase = TouchPhase::Stationary;
        f.touch.delta = glm::vec2(0.0f);
    }
}

void WindowInput::set_geometry(const Letterbox& box, glm::ivec2 window_points, glm::ivec2 drawable) {
    box_ = box;
    // On a HiDPI display a 720x1280 point window may have 1440x2560 pixels: the scale is 2, and
    // point (100, 50) becomes pixel (200, 100). The lower bound of 1 prevents a division by zero.
    points_to_pixels_ = glm::vec2(drawable) / glm::vec2(glm::max(window_points, glm::ivec2(1)));
    window_pixels_ = glm::vec2(drawable);
}

glm::vec2 WindowInput::to_screen(glm::vec2 window_point) const {
    return box_.to_screen(window_point * points_to_pixels_);
}

// SDL gives finger positions as fractions of the window, so they scale by the whole drawable size:
// 0.5 across 1440 pixels is pixel 720.
glm::vec2 WindowInput::finger_to_screen(float x, float y) const {
    return box_.to_screen(glm::vec2(x, y) * window_pixels_);
}

std::optional<WindowInput::Press> WindowInput::handle(const SDL_Event& e, Engine& engine) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            return Press{InputEvent::Kind::Down,
                         to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})};
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            return Press{InputEvent::Kind::Up,
                         to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})};
        case SDL_MOUSEMOTION:
            // While a finger drives the pointer, mouse motion is ignored so that the two do not
            // pull it back and forth.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !held_ || pointer_finger_) break;
            pending_move_ = to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN: {
            const glm::vec2 at = finger_to_screen(e.tfinger.x, e.tfinger.y);
            engine.service<TouchList>().finger_down(e.tfinger.fingerId, at);
            // held_ changes only in forward(), so a finger whose Down the caller took is still
            // remembered here, and its lift is still returned as an Up.
            if (!held_) {
                pointer_finger_ = e.tfinger.fingerId;
                return Press{InputEvent::Kind::Down, at};
            }
            break;
        }
        case SDL_FINGERMOTION: {
            const glm::vec2 at = finger_to_screen(e.tfinger.x, e.tfinger.y);
            engine.service<TouchList>().finger_move(e.tfinger.fingerId, at);
            if (pointer_finger_ && *pointer_finger_ == e.tfinger.fingerId && held_) pending_move_ = at;
            break;
        }
        case SDL_FINGERUP: {
            const glm::vec2 at = finger_to_screen(e.tfinger.x, e.tfinger.y);
            engine.service<TouchList>().finger_up(e.tfinger.fingerId, at);
            if (pointer_finger_ && *pointer_finger_ == e.tfinger.fingerId) {
                pointer_finger_.reset();
                return Press{InputEvent::Kind::Up, at};
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const std::string name = key_name(e.key.keysym.sym);
            if (name.empty()) break;
            // Escape is both noted for escape_pressed() and queued below as an ordinary key.
            if (e.type == SDL_KEYDOWN && name == "Escape") escape_ = true;
            InputEvent ev;
            ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            ev.name = name;
            engine.queue_input(ev);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Release what is held, as events, so a recording replays the same.
                flush_motion(engine);
                for (InputEvent ev : engine.input().release_events()) engine.queue_input(ev);
                // With the pointer's finger forgotten, lifting it later returns no second Up.
                held_ = false;
                pointer_finger_.reset();
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

void WindowInput::forward(const Press& press, Engine& engine) {
    // This must come before held_ changes: the last Move then precedes the Up, and flush_motion()
    // discards motion when nothing is held.
    flush_motion(engine);
    engine.queue_input(InputEvent::pointer(press.kind, press.at));
    held_ = press.kind == InputEvent::Kind::Down;
}

void WindowInput::flush_motion(Engine& engine) {
    if (!pending_move_) return;
    if (held_) engine.queue_input(InputEvent::pointer(InputEvent::Kind::Move, *pending_move_));
    pending_move_.reset();
}

}  // namespace fr
