// WindowGame: the game with its window, renderer, sound and input, one real frame at a time. The
// window loop (window_run.hpp) drives it from the command line; the render tests drive it directly and
// read its frames back.
//
// What drives the game: the window's own mouse, fingers and keys, plus an input script or the autopilot
// when the options ask for one (then full-screen ads close themselves as in a headless run, so the run
// matches one; otherwise a person closes them with the close control). Each frame advances the game by
// 1/fps through Session::frame; Escape, taps on an ad and the sound follow the Session's rules.
//
// Choices: links open through xdg-open, started without a shell, except offscreen where they are only
// logged.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot.hpp"
#include "session/session.hpp"
#include "session/options.hpp"
#include "hosts/desktop/run_input.hpp"
#include "hosts/desktop/window_options.hpp"
#include "engine/input/script.hpp"
#include "render/game_view.hpp"
#include "hosts/desktop/window.hpp"
#include "hosts/desktop/window_input.hpp"

namespace fr {

class WindowGame {
public:
    // Opens the window and loads the first scene; check ok() (error() says why not).
    WindowGame(const Options& options, const WindowOptions& window, std::uint64_t seed);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    bool ok() const { return error_.empty(); }
    bool folder_in_use() const { return folder_in_use_; }
    const std::string& error() const { return error_; }

    Engine& engine() { return session_->engine(); }
    const std::filesystem::path& data_dir() const { return session_->data_dir(); }
    Window& window() { return *window_; }
    const GameView& view() const { return *view_; }
    ScriptInputSource* replay() { return run_input_.replay ? &*run_input_.replay : nullptr; }
    Autopilot* autopilot() { return run_input_.autopilot ? &*run_input_.autopilot : nullptr; }
    const InputRecorder& recorder() const { return recorder_; }
    float frame_seconds() const { return dt_; }
    // Where the game screen lies in the window's framebuffer this frame.
    const Letterbox& letterbox() const { return box_; }

    // Reads the window's events (false once the window was closed), runs one game frame and draws it
    // (unless `draw` is false: tests fast-forward that way). Call swap() after reading any pixels.
    bool frame(bool draw = true);
    // Presents the frame, then clears the next one.
    void swap();
    // CPU milliseconds of the last frame's game step (input, simulation) and its draw submission.
    double last_game_ms() const { return game_ms_; }
    double last_draw_ms() const { return draw_ms_; }
    // The game screen's pixel (as the interface lays it out) in the window's framebuffer, y down.
    glm::vec2 to_window(glm::vec2 screen_pixel) const { return box_.to_window(screen_pixel); }

private:
    void route(const SDL_Event& event, bool& open);

    std::string error_;
    std::unique_ptr<Window> window_;
    bool folder_in_use_ = false;
    std::unique_ptr<Session> session_;
    std::unique_ptr<GameView> view_;
    RunInput run_input_;
    InputRecorder recorder_;
    WindowInput input_;
    Letterbox box_;
    glm::ivec2 reference_screen_{720, 1280};
    bool screen_follows_window_ = true;
    float dt_ = 1.0f / 60.0f;
    double game_ms_ = 0, draw_ms_ = 0;
};

}  // namespace fr
