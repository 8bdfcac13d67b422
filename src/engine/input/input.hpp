// Input as game code sees it: the primary pointer, touches, keys and named-control clicks of the current
// frame, plus the event type every input source (window, input script, autopilot) produces. Game code
// cannot tell the sources apart: they all go through InputState::apply.
//
// Choices made here:
// - Every Down gives went_down and every Up gives went_up, also when the pointer was already in that
//   state; the same holds for keys. The window is expected to drop the operating system's key repeats.
// - A Move in the frame of the Down keeps touch 0 Began; its delta still adds up the movement.
// - Once set_touches() has been called the touch list belongs to the caller and pointer events stop
//   driving touch 0 (until reset()). begin_frame() still ages whatever list is there.
// - reset() releases everything silently, without edges. It is not an event, so a recorded run would not
//   see it; a window that wants its recording to replay the same feeds release_events() instead.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    glm::vec2 position{0};
    glm::vec2 delta{0};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Click };
    int frame = 0;
    Kind kind = Kind::Down;
    float x = 0, y = 0;
    std::string name;  // key name or control name

    // A Down, Move or Up of the primary pointer at `at` (pixels).
    static InputEvent pointer(Kind kind, glm::vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.x = at.x;
        e.y = at.y;
        return e;
    }

    bool operator==(const InputEvent&) const = default;
};

// What game code reads during a frame. Pointer coordinates are pixels with the origin at the top-left,
// y down. Key names are tokens such as "Left", "Space", "Escape", "A", "0" (case-sensitive).
class InputState {
public:
    // Clears this frame's edges and clicks; Began/Moved touches become Stationary, Ended/Canceled ones go.
    void begin_frame();
    // Down/Move/Up drive the primary pointer (and touch 0); KeyDown/KeyUp a key; Click queues a click.
    void apply(const InputEvent& e);

    bool pointer_went_down() const { return pointer_went_down_; }
    bool pointer_held() const { return pointer_held_; }
    bool pointer_went_up() const { return pointer_went_up_; }
    glm::vec2 pointer_position() const { return pointer_position_; }

    int touch_count() const { return static_cast<int>(touches_.size()); }
    // Out of range gives an empty touch rather than failing.
    const Touch& touch(int index) const;

    bool key_went_down(std::string_view name) const;
    bool key_held(std::string_view name) const;
    bool key_went_up(std::string_view name) const;

    // Named-control clicks of this frame, in order.
    const std::vector<std::string>& clicks() const { return clicks_; }

    // A window with real multi-touch sets the whole list itself.
    void set_touches(std::vector<Touch> touches);

    // Everything released, no edges; for focus loss.
    void reset();
    // The Up and KeyUp events that would release what is held now (frame left at 0).
    std::vector<InputEvent> release_events() const;

private:
    void pointer_down(glm::vec2 at);
    void pointer_move(glm::vec2 at);
    void pointer_up(glm::vec2 at);

    bool pointer_went_down_ = false;
    bool pointer_held_ = false;
    bool pointer_went_up_ = false;
    glm::vec2 pointer_position_{0};

    std::vector<Touch> touches_;
    bool external_touches_ = false;

    std::vector<std::string> keys_held_;  // in press order
    std::vector<std::string> keys_went_down_;
    std::vector<std::string> keys_went_up_;

    std::vector<std::string> clicks_;
};

// Where a frame's events come from. The engine asks once per frame, in frame order.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events for `frame` to `out`.
    virtual void events_for_frame(int frame, std::vector<InputEvent>& out) = 0;
    // True once the source has nothing more to give at or after `frame`.
    virtual bool finished(int /*frame*/) const { return false; }
};

}  // namespace fr
