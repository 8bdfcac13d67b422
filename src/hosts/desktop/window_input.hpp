// WindowInput: turns the window's mouse, finger and key events into the engine's input events, in the
// game screen's pixels (through the letterbox), queued for the next frame with engine.queue_input, so
// the engine's recorder sees them like any other input.
//
// The left mouse button and the first finger drive the primary pointer (Down / Move / Up); moves are
// sent only while it is held, one per burst of motion. Every finger goes in the touch list: once a second
// finger has touched, the list comes from here (TouchList), with touch 0 the pointer's finger. Keys are
// named "Left", "Right", "Up", "Down", "Space", "Escape", "Return", "A".."Z", "0".."9" (others by SDL's
// name with spaces removed); the system's key repeats are dropped.
//
// Choices: the multi-finger list is not an input event and so is not recorded (touch 0, the one the game
// reads, is); a second finger that goes down while the first is held does not move the pointer.
#pragma once

#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "render/letterbox.hpp"

namespace fr {

std::string key_name(SDL_Keycode key);

// The engine-side holder of the window's finger list (see above).
class TouchList : public EngineService {
public:
    explicit TouchList(Engine& engine) : engine_(engine) {}
    void finger_down(SDL_FingerID id, glm::vec2 at);
    void finger_move(SDL_FingerID id, glm::vec2 at);
    void finger_up(SDL_FingerID id, glm::vec2 at);
    void input_step() override;
    const std::vector<Touch>& touches() const { return touches_; }

private:
    struct Finger {
        SDL_FingerID id;
        Touch touch;
    };
    Engine& engine_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool multi_ = false;
    int next_id_ = 0;
};

class WindowInput {
public:
    // `window_points` is the window's size in points, `drawable` in pixels (they differ on HiDPI).
    void set_geometry(const Letterbox& box, glm::ivec2 window_points, glm::ivec2 drawable);

    // What a pointer press is about to do: the window loop may take it for an overlay instead.
    struct Press {
        InputEvent::Kind kind;
        glm::vec2 at;  // game screen pixels
    };
    // Translates one SDL event. Pointer presses and releases are returned for the caller to route (pass
    // them on with forward()); everything else is queued at once.
    std::optional<Press> handle(const SDL_Event& event, Engine& engine);
    void forward(const Press& press, Engine& engine);
    // Sends the motion gathered since the last call (one Move), then nothing until the next motion.
    void flush_motion(Engine& engine);

    bool escape_pressed() {
        const bool e = escape_;
        escape_ = false;
        return e;
    }
    bool pointer_held() const { return held_; }

private:
    glm::vec2 to_screen(glm::vec2 window_point) const;
    glm::vec2 finger_to_screen(float x, float y) const;

    Letterbox box_;
    glm::vec2 points_to_pixels_{1.0f};
    glm::vec2 window_pixels_{1.0f};
    bool held_ = false;
    std::optional<SDL_FingerID> pointer_finger_;
    std::optional<glm::vec2> pending_move_;
    bool escape_ = false;
};

}  // namespace fr
