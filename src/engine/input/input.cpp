/*
 * Folds a frame's input events into the state that game code polls. Each frame, begin_frame() has
 * to run before the events go to apply(), since it drops the edges and clicks of the frame before
 * while leaving what is held. Pointer events also maintain a single touch, unless set_touches()
 * has handed over a list. release_events() goes the other way and turns what is held back into
 * events.
 */
#include "engine/input/input.hpp"

#include <algorithm>

namespace fr {

namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void add_once(std::vector<std::string>& names, const std::string& name) {
    if (!contains(names, name)) names.push_back(name);
}

void remove(std::vector<std::string>& names, std::string_view name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

}  // namespace

void InputState::begin_frame() {
    pointer_went_down_ = false;
    pointer_went_up_ = false;
    keys_went_down_.clear();
    keys_went_up_.clear();
    clicks_.clear();

    // Finished touches go before the loop below ages the rest; the other way round, an Ended touch
    // would become Stationary and stay in the list.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2{0};
    }
}

void InputState::apply(const InputEvent& e) {
    const glm::vec2 at{e.x, e.y};
    switch (e.kind) {
        case InputEvent::Kind::Down:
            pointer_down(at);
            break;
        case InputEvent::Kind::Move:
            pointer_move(at);
            break;
        case InputEvent::Kind::Up:
            pointer_up(at);
            break;
        case InputEvent::Kind::KeyDown:
            // Edges and held keys are separate lists, so a key pressed and released within one
            // frame shows both edges yet is not held. Repeated downs add the name once.
            add_once(keys_went_down_, e.name);
            add_once(keys_held_, e.name);
            break;
        case InputEvent::Kind::KeyUp:
            add_once(keys_went_up_, e.name);
            remove(keys_held_, e.name);
            break;
        case InputEvent::Kind::Click:
            clicks_.push_back(e.name);
            break;
    }
}

void InputState::pointer_down(glm::vec2 at) {
    pointer_went_down_ = true;
    pointer_held_ = true;
    pointer_position_ = at;
    if (external_touches_) return;
    // A fresh press, even one that follows a release in the same frame, is a new touch.
    touches_.assign(1, Touch{0, at, glm::vec2{0}, TouchPhase::Began});
}

void InputState::pointer_move(glm::vec2 at) {
    // The old position must be read before it is overwritten. Deltas add up over the frame: moves
    // from x 10 to 13 and then to 20 add 3 and 7, giving 10.
    const glm::vec2 from = pointer_position_;
    pointer_position_ = at;
    if (!pointer_held_ || external_touches_ || touches_.empty()) return;
    Touch& t = touches_.front();
    t.position = at;
    t.delta += at - from;
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
}

void InputState::pointer_up(glm::vec2 at) {
    const glm::vec2 from = pointer_position_;
    // An Up without a press still gives the edge and moves the pointer, but must not end a touch,
    // so the held flag is read before it is cleared.
    const bool was_held = pointer_held_;
    pointer_went_up_ = true;
    pointer_held_ = false;
    pointer_position_ = at;
    if (!was_held || external_touches_ || touches_.empty()) return;
    Touch& t = touches_.front();
    t.position = at;
    t.delta += at - from;
    t.phase = TouchPhase::Ended;
}

const Touch& InputState::touch(int index) const {
    // Static, so the reference handed out stays valid. Its phase is the default Began, so only
    // touch_count() tells it from a real touch.
    static const Touch kNone{};
    if (index < 0 || index >= touch_count()) return kNone;
    return touches_[static_cast<std::size_t>(index)];
}

bool InputState::key_went_down(std::string_view name) const {
    return contains(keys_went_down_, name);
}
bool InputState::key_held(std::string_view name) const {
    return contains(keys_held_, name);
}
bool InputState::key_went_up(std::string_view name) const {
    return contains(keys_went_up_, name);
}

void InputState::set_touches(std::vector<Touch> touches) {
    touches_ = std::move(touches);
    external_touches_ = true;
}

void InputState::reset() {
    pointer_went_down_ = false;
    pointer_held_ = false;
    pointer_went_up_ = false;
    touches_.clear();
    external_touches_ = false;
    keys_held_.clear();
    keys_went_down_.clear();
    keys_went_up_.clear();
    clicks_.clear();
}

std::vector<InputEvent> InputState::release_events() const {
    std::vector<InputEvent> out;
    if (pointer_held_) {
        out.push_back({0, InputEvent::Kind::Up, pointer_position_.x, pointer_position_.y, {}});
    }
    for (const std::string& key : keys_held_) out.push_back({0, InputEvent::Kind::KeyUp, 0, 0, key});
    return out;
}

}  // namespace fr
