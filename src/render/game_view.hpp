// GameView: draws one whole frame of the game into the window: the letterbox bars, the 3D scene (at a
// chosen fraction of the window's resolution), the vignette of the active post-processing volume, the
// interface canvases and the ad SDK's banner and full-screen overlay on top, all inside the letterboxed
// portrait viewport. A new scene (a retry, the next level) comes in from dark over a fifth of a second of
// real time.
//
// The ad overlay's controls (ad_layout) are in the game screen's pixels, so the session hit-tests
// taps with the same rectangles it draws. Choices: a full-screen ad is an opaque card with its format, a
// countdown of whole seconds and, once the SDK allows it, a close control in the top-right corner; a
// banner is a light strip across the bottom, kBannerHeight reference pixels tall (a 720-wide screen's);
// an MREC a card in the middle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/font.hpp"
#include "render/frame_worker.hpp"
#include "render/letterbox.hpp"
#include "render/scene_index.hpp"
#include "render/scene_pass.hpp"
#include "render/scene_target.hpp"
#include "render/ui_pass.hpp"

namespace fr {

class AdSdk;
class Engine;
class Log;

struct AdLayout {
    glm::vec2 close_min{0.0f}, close_max{0.0f};    // full-screen ad's close control
    glm::vec2 banner_min{0.0f}, banner_max{0.0f};  // bottom banner
    glm::vec2 mrec_min{0.0f}, mrec_max{0.0f};
    static bool inside(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
};

// The banner's height in reference pixels (8 % of 1280). The interface keeps its controls above it.
inline constexpr float kBannerHeight = 102.4f;

AdLayout ad_layout(glm::vec2 screen);

// The first font file of the list that exists.
std::optional<std::filesystem::path> find_font(const std::vector<std::filesystem::path>& candidates);

class GameView {
public:
    // Reads and bakes the first font of the list that loads; empty with the reason in `why`. No GL, so
    // it may run on another thread while the window opens.
    static std::optional<Font> load_font(const std::vector<std::filesystem::path>& candidates,
                                         std::string& why);
    // Builds the GL programs around that font (labels are left out, with a warning, without one).
    bool init(std::optional<Font> font, const std::string& font_problem, Log& log, std::string& error);
    bool init(const std::vector<std::filesystem::path>& font_candidates, Log& log, std::string& error);

    // After the GL context was lost and restored: drops the old context's names without deleting them
    // and builds programs, buffers and textures again from what is kept here (the baked font's bitmap).
    bool rebuild_after_context_loss(std::string& error);

    // Call early in a frame that will be drawn (before the game's update): the helper thread that works
    // out the interface during draw() gets up in time (frame_worker.hpp).
    void frame_begins() { worker_.wake(); }
    // Clears the whole drawable. The window host calls it right after presenting too: the first GL call
    // after a swap may wait on the window system, and there it waits while the frame is idle anyway.
    void clear(glm::ivec2 drawable);
    void draw(Engine& engine, glm::ivec2 drawable, const Letterbox& box, float real_dt, const UiHints& hints);
    // The 3D scene's resolution as a fraction of the viewport's pixels (1: drawn straight into the
    // window). Below 1 it is drawn offscreen and stretched; the interface is always drawn at full size.
    void set_scene_fraction(float fraction);
    float scene_fraction() const { return scene_fraction_; }
    // A frame that is not drawn: the camera blend and the interface's clock still move on.
    void skip(Engine& engine, float real_dt);
    const SceneStats& scene_stats() const { return scene_.stats(); }
    const ScenePass& scene() const { return scene_; }
    std::size_t ui_quads() const { return ui_quads_; }

private:
    void add_ads(const AdSdk& ads, glm::vec2 screen);
    void add_reload_fade(const SceneIndex& index, float real_dt, glm::vec2 screen);
    // The interface's quads of this frame, without GL (flushed by draw()).
    void build_ui(Engine& engine, const SceneIndex& index, float real_dt, const UiHints& hints);
    void draw_scene_scaled(const SceneIndex& index, glm::ivec4 vp, float real_dt);

    std::optional<Font> font_;
    ScenePass scene_;
    UiPass ui_;
    SceneTarget scene_target_;
    SceneIndexer indexer_;
    FrameWorker worker_;  // after what its jobs use, so it stops first
    float scene_fraction_ = 1.0f;
    std::size_t ui_quads_ = 0;
    float clock_ = 0;
    static constexpr float kReloadFadeSeconds = 0.2f;
    // What a frame is cleared to: the letterbox bars, and the scaled scene's target before it is drawn.
    static constexpr glm::vec4 kBackdrop{0.06f, 0.07f, 0.10f, 1.0f};
    std::uint64_t scene_id_ = 0;  // the scene last drawn, by its first canvas
    float fade_ = 0.0f;
};

}  // namespace fr
