// WebGame: the game in a browser tab. A Session as on the desktop (same types, services, scene and
// frame rules) with the preferences in local storage, run one frame per animation frame of the page,
// sizing the canvas from its CSS size times the device pixel ratio before each one.
//
// Choices:
// - Live play takes each frame's delta from the page's clock. While an input script replays, every frame
//   advances exactly 1/fps instead, as a headless run does, so the replay is the run that was recorded;
//   the page's own input is ignored until the script has ended, then the page plays live. A fast replay
//   (tests, demos) runs several of those frames per animation frame and draws the last; the run is the
//   same, only sooner.
// - The game screen is 720 pixels wide (--screen's width) and as tall as the canvas's shape asks, from
//   --screen's height (1280) up to 21:9 (screen_for_window, as the desktop window sizes it): a phone held
//   upright is filled edge to edge, a wider shape (a tablet, a phone on its side) shows the portrait game
//   letterboxed. A replay keeps --screen exactly, so the script's coordinates mean what they meant when
//   recorded. Canvas pixels map to the game screen through the same Letterbox the renderer draws with.
// - The 3D scene is drawn at RenderScale's choice (at most 2 pixels per CSS pixel, lower while frames
//   run long), the interface at the canvas's full resolution.
// - A hidden page runs no frames (the game pauses, the sound too) and lifts any held finger or key; on
//   its return the clock restarts, so the time away never reaches the game.
// - A lost WebGL context (the browser reclaiming memory, a switch away on a phone) pauses the game the
//   same way; once the browser restores it the renderer is built again and play resumes where it was.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "session/options.hpp"
#include "hosts/web/web_input.hpp"
#include "engine/core/engine.hpp"
#include "session/session.hpp"
#include "render/render_scale.hpp"
#include "engine/input/script.hpp"

namespace fr {

// The live game screen for a canvas of that many pixels (see above).
glm::ivec2 live_screen(glm::ivec2 canvas, const Options& options);

class WebGame {
public:
    static constexpr double kFastReplayBudgetMs = 30.0;

    // `fast_replay`: a replay runs as many frames per animation frame as fit in kFastReplayBudgetMs.
    WebGame(const Options& options, std::uint64_t seed, std::optional<InputScript> script, bool fast_replay);
    ~WebGame();

    Engine& engine() { return session_->engine(); }
    WebInput& input() { return input_; }
    bool start();  // loads scene 0 and the renderer; false when the scene data cannot be read
    void tick(double now_ms);
    void set_hidden(bool hidden);

    bool paused() const { return hidden_ || context_lost_; }
    bool context_lost() const { return context_lost_; }
    void lose_context();
    void restore_context();
    bool replaying() const { return replay_.has_value() && !input_.live(); }
    glm::ivec2 canvas_pixels() const { return canvas_pixels_; }
    const RenderScale& render_scale() const { return render_scale_; }

    // The last frames' page-side cost (game frame and draw calls, ms) and the time between frames (ms).
    struct FrameStats {
        static constexpr int kFrames = 120;
        std::array<double, kFrames> cpu_ms{};
        std::array<double, kFrames> interval_ms{};
        int next = 0;
        int count = 0;
        double mean(const std::array<double, kFrames>& values) const;
    };
    const FrameStats& stats() const { return stats_; }

private:
    void fit_canvas();
    void step(float dt);

    Options options_;
    std::unique_ptr<Session> session_;
    WebInput input_;
    std::optional<ScriptInputSource> replay_;
    glm::ivec2 canvas_pixels_{0};
    std::optional<double> last_ms_;
    std::optional<double> last_tick_ms_;
    FrameStats stats_;
    RenderScale render_scale_;
    bool hidden_ = false;
    bool context_lost_ = false;
    bool fast_replay_ = false;
    bool first_frame_marked_ = false;
    struct View;
    std::unique_ptr<View> view_;
};

}  // namespace fr
