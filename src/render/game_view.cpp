/*
 * Puts a frame together: the 3D scene first, then a 2D layer of vignette, canvases, reload fade
 * and simulated ads inside the letterbox. draw() indexes the scene once and hands that index to
 * both halves. At full resolution the 2D quads are built on the worker while this thread submits
 * the scene; at a lower scene fraction the two run one after the other. The quads reach GL in
 * ui_.flush(), after both are finished.
 */
#include "render/game_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "engine/ui/canvas.hpp"
#include "render/scene_index.hpp"

namespace fr {

// Positions are given for a screen 720 wide and scaled by its width. On a 1080 wide screen u is
// 1.5, so the close button spans (915, 45) to (1050, 180). The banner is limited to the screen's
// height, which keeps its upper edge from going negative on very flat windows.
AdLayout ad_layout(glm::vec2 screen) {
    AdLayout l;
    const float u = screen.x / 720.0f;  // reference pixel
    l.close_min = {screen.x - 110 * u, 30 * u};
    l.close_max = {screen.x - 20 * u, 120 * u};
    // A banner is as tall for every screen shape (8 % of the 16:9 screen), as a phone's banner is.
    const float banner_h = std::min(std::round(kBannerHeight * u), screen.y);
    l.banner_min = {0, screen.y - banner_h};
    l.banner_max = {screen.x, screen.y};
    l.mrec_min = {screen.x * 0.5f - 300 * u, screen.y * 0.5f - 250 * u};
    l.mrec_max = {screen.x * 0.5f + 300 * u, screen.y * 0.5f + 250 * u};
    return l;
}

// The first candidate that is a regular file wins. The error_code overload keeps a path that
// cannot be examined from throwing, so the search goes on to the next one.
std::optional<std::filesystem::path> find_font(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& c : candidates) {
        std::error_code ec;
        if (!c.empty() && std::filesystem::is_regular_file(c, ec)) return c;
    }
    return std::nullopt;
}

// Makes no GL call, so the slow baking does not depend on a context. `why` is written only on
// failure and ends up in the warning that init() logs.
std::optional<Font> GameView::load_font(const std::vector<std::filesystem::path>& candidates,
                                        std::string& why) {
    const auto file = find_font(candidates);
    if (!file) {
        why = "no DejaVu Sans found (install fonts-dejavu-core)";
        return std::nullopt;
    }
    return Font::load(*file, why);
}

// A missing font is not an error: the view goes on with a null font pointer and logs why. ui_ has
// to be set up before scene_, which takes the atlas ui_ made.
bool GameView::init(std::optional<Font> font, const std::string& font_problem, Log& log, std::string& error) {
    font_ = std::move(font);
    if (!font_) log.warning("Font: " + font_problem + "; captions are not drawn");
    const Font* font_ptr = font_ ? &*font_ : nullptr;
    if (!ui_.init(font_ptr, error)) return false;
    return scene_.init(font_ptr, ui_.atlas(), error);
}

bool GameView::init(const std::vector<std::filesystem::path>& font_candidates, Log& log, std::string& error) {
    std::string why;
    auto font = load_font(font_candidates, why);
    return init(std::move(font), why, log, error);
}

// The font stays in main memory, so nothing is baked again; only the GL side is remade. The old
// names are forgotten before init(), because they mean nothing in the new context and could match
// objects made there. The order of the two init() calls is the same as at start-up.
bool GameView::rebuild_after_context_loss(std::string& error) {
    ui_.forget_gl();
    scene_.forget_gl();
    scene_target_.forget();  // remade at its next use
    const Font* font_ptr = font_ ? &*font_ : nullptr;
    if (!ui_.init(font_ptr, error)) return false;
    return scene_.init(font_ptr, ui_.atlas(), error);
}

// Draws the banner and rectangle views first, then a full-screen ad over them if one is showing.
// Views that are hidden or not loaded yet are skipped.
void GameView::add_ads(const AdSdk& ads, glm::vec2 screen) {
    const AdLayout l = ad_layout(screen);
    const float u = screen.x / 720.0f;
    for (const AdViewState& v : ads.views()) {
        if (!v.shown || !v.loaded) continue;
        const bool banner = v.format == AdFormat::Banner;
        const glm::vec2 min = banner ? l.banner_min : l.mrec_min, max = banner ? l.banner_max : l.mrec_max;
        const Color bg = v.background.value_or(Color{0.97f, 0.97f, 0.99f, 1.0f});
        // The view's own alpha is ignored, so the game never shows through an ad.
        ui_.add_box(min, max, SpriteShape::Rect, {bg.r, bg.g, bg.b, 1.0f});
        const float h = max.y - min.y;
        ui_.add_box({min.x + 16 * u, min.y + h * 0.22f}, {min.x + 16 * u + h * 0.9f, max.y - h * 0.22f},
                    SpriteShape::Rounded, {1.0f, 0.75f, 0.15f, 1.0f});
        ui_.add_label({min.x + 16 * u, min.y}, {min.x + 16 * u + h * 0.9f, max.y}, "AD", h * 0.3f,
                      {0.2f, 0.15f, 0.05f, 1});
        // The cap matters for the tall format: its height is 500 u, so 0.32 of it would be 160 u,
        // and the text is held to 40 u.
        ui_.add_label(min + glm::vec2(h, 0), max, banner ? "Simulated banner ad" : "Simulated ad",
                      std::min(h * 0.32f, 40 * u), {0.25f, 0.28f, 0.35f, 1.0f});
    }
    const auto overlay = ads.full_screen_overlay();
    if (!overlay) return;
    ui_.add_box({0, 0}, screen, SpriteShape::Rect, {0.08f, 0.09f, 0.14f, 1.0f});
    const glm::vec2 card_min(60 * u, screen.y * 0.25f), card_max(screen.x - 60 * u, screen.y * 0.72f);
    ui_.add_box(card_min, card_max, SpriteShape::Rounded, {0.22f, 0.42f, 0.95f, 1.0f});
    ui_.add_label(card_min, {card_max.x, card_min.y + 180 * u}, "Advertisement", 64 * u, {1, 1, 1, 1});
    ui_.add_label({card_min.x, card_min.y + 170 * u}, {card_max.x, card_min.y + 260 * u},
                  std::string("Simulated ") + ad_format_name(overlay->format), 40 * u,
                  {0.85f, 0.9f, 1.0f, 1});
    // The "ad" itself: a moving picture in the middle of the card.
    ui_.add_box({card_min.x + 60 * u, card_min.y + 280 * u}, {card_max.x - 60 * u, card_max.y - 190 * u},
                SpriteShape::Video, {0.95f, 0.75f, 0.4f, 1.0f});
    // Rounded up, so 2.3 seconds left reads 3 and the countdown reaches 0 only when the time is
    // really over. Negative times count as 0.
    const int left = static_cast<int>(std::ceil(std::max(0.0, overlay->time_left)));
    const std::string countdown = left > 0 ? "Ends in " + std::to_string(left) + " s" : "Reward ready";
    ui_.add_label({card_min.x, card_max.y - 160 * u}, {card_max.x, card_max.y - 40 * u}, countdown, 48 * u,
                  {1, 1, 1, 1});
    // The button and the countdown ring share one rectangle, so the X appears exactly where the
    // number was.
    if (overlay->close_visible) {
        ui_.add_box(l.close_min, l.close_max, SpriteShape::Ellipse, {1, 1, 1, 0.95f});
        ui_.add_label(l.close_min, l.close_max, "X", 54 * u, {0.1f, 0.1f, 0.15f, 1});
    } else {
        ui_.add_box(l.close_min, l.close_max, SpriteShape::Ring, {1, 1, 1, 0.6f});
        ui_.add_label(l.close_min, l.close_max, std::to_string(std::max(left, 0)), 40 * u, {1, 1, 1, 0.8f});
    }
}

// Takes the first canvas's id as the mark of a scene, with 0 for no canvas. Only a change from one
// nonzero id to another starts the fade, so the first scene and one that follows a frame without
// canvases appear at once.
void GameView::add_reload_fade(const SceneIndex& index, float real_dt, glm::vec2 screen) {
    // A new scene (a retry, the next level) comes in from dark; the reload itself is a cut.
    const std::uint64_t scene = index.canvases.empty() ? 0 : index.canvases.front()->instance_id();
    if (scene != scene_id_) {
        if (scene_id_ != 0 && scene != 0) fade_ = 1.0f;
        scene_id_ = scene;
    } else if (fade_ > 0.0f) {
        // A negative time step counts as 0, so the fade can only fall. It starts falling the frame
        // after the change, which gives the new scene one frame at full cover.
        fade_ = std::max(0.0f, fade_ - std::max(real_dt, 0.0f) / kReloadFadeSeconds);
    }
    if (fade_ > 0.0f) ui_.add_box({0, 0}, screen, SpriteShape::Rect, {0.04f, 0.06f, 0.10f, fade_});
}

// Anything not finite means full resolution, and 0.1 is raised to 0.25.
void GameView::set_scene_fraction(float fraction) {
    scene_fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.25f, 1.0f) : 1.0f;
}

// For a frame that is not drawn: the clock and whatever scene_ follows still advance, so the next
// drawn frame does not start from stale values.
void GameView::skip(Engine& engine, float real_dt) {
    clock_ += real_dt;
    scene_.follow(indexer_.index(engine), real_dt);
}

// May run on the worker while the main thread is sending the scene, so nothing added here may call
// GL or change what `index` refers to. The quads are added from back to front: vignette, canvases,
// fade, ads.
void GameView::build_ui(Engine& engine, const SceneIndex& index, float real_dt, const UiHints& hints) {
    const glm::vec2 screen(engine.screen_size());
    ui_.begin(screen);
    if (PostProcessVolume* volume = index.volume) {
        if (PostProcessProfile* profile = volume->shared_profile()) {
            Vignette v = profile->vignette();
            if (v && v.active()) ui_.add_vignette(v.intensity() * std::clamp(volume->weight, 0.0f, 1.0f));
        }
    }
    ui_.add_canvases(index.canvases, hints);
    add_reload_fade(index, real_dt, screen);
    if (const AdSdk* ads = engine.find_service<AdSdk>()) add_ads(*ads, screen);
    ui_quads_ = ui_.quad_count();
    // Has to come after the last quad is added, and before flush() in draw().
    ui_.order();
}

// Covers the whole window, the bars beside the letterbox included. glClear obeys the scissor test
// and the depth mask, so both are reset first; a scissor left on would keep old pixels in the
// bars.
void GameView::clear(glm::ivec2 drawable) {
    glViewport(0, 0, drawable.x, drawable.y);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GameView::draw(Engine& engine, glm::ivec2 drawable, const Letterbox& box, float real_dt,
                    const UiHints& hints) {
    clock_ += real_dt;
    const glm::ivec4 vp = box.gl_viewport(drawable);
    clear(drawable);
    glViewport(vp.x, vp.y, vp.z, vp.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    const SceneIndex index = indexer_.index(engine);
    if (scene_fraction_ >= 0.999f) {
        // Drawn straight into the window: the interface's quads are worked out on the helper thread while
        // this one sends the scene to GL (submit() reads nothing of the scene, so both may read it).
        scene_.prepare(index, {vp.z, vp.w}, real_dt);
        auto interface = [&] { build_ui(engine, index, real_dt, hints); };
        // The worker keeps only a reference to the lambda, which itself refers to locals here, so
        // wait() must come before this block ends. Without a helper thread the quads are built
        // right here, before submit().
        worker_.run(interface);
        scene_.submit();
        worker_.wait();
    } else {
        draw_scene_scaled(index, vp, real_dt);
        build_ui(engine, index, real_dt, hints);
    }
    // Runs on this thread, which holds the GL context, once the quads are complete on either path.
    ui_.flush(vp, clock_);
    glDisable(GL_SCISSOR_TEST);
}

void GameView::draw_scene_scaled(const SceneIndex& index, glm::ivec4 vp, float real_dt) {
    // Offscreen at the fraction, then stretched into the viewport; straight in when no target can be made.
    const glm::ivec2 size = glm::max(glm::ivec2(glm::round(glm::vec2(vp.z, vp.w) * scene_fraction_)), 1);
    if (!scene_target_.begin(size, kBackdrop)) {
        scene_.draw(index, {vp.z, vp.w}, real_dt);
        return;
    }
    scene_.draw(index, size, real_dt, vp.w);
    scene_target_.present(vp);
    // Sets the letterbox scissor again after the offscreen pass, since the flush() that follows in
    // draw() counts on it to keep the interface out of the bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
}

}  // namespace fr
