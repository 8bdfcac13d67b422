/*
 * Runs the game in the browser, one tick per animation frame. The constructor connects the session
 * to local storage, new tabs and input; start() then opens the renderer, sound and input and loads
 * the first scene. Each tick fits the canvas, advances the session through step(), draws, and
 * records timings that also steer the render scale. A replay advances in fixed steps and hands
 * over to live play when its script ends. While the page is hidden or the WebGL context is lost,
 * ticks do nothing, and the clocks are reset afterwards so the gap never reaches the game.
 */
#include "hosts/web/web_game.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <cmath>

#include "session/session.hpp"
#include "hosts/web/local_storage_prefs.hpp"
#include "hosts/web/page.hpp"
#include "hosts/web/vibration.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "render/game_view.hpp"

namespace fr {

// The WebGL 2 context and the shared renderer drawing into it.
struct WebGame::View {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    GameView view;
    // While this is false, tick() skips drawing but still advances the game.
    bool ready = false;

    void open(Log& log) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_TRUE;
        attrs.stencil = EM_FALSE;
        // Multisampling only where pixels are large; at two device pixels per CSS pixel and more the edges
        // are fine already and a phone's fill rate is better spent elsewhere.
        attrs.antialias = web::device_pixel_ratio() < 2.0 ? EM_TRUE : EM_FALSE;
        attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        context = emscripten_webgl_create_context("#canvas", &attrs);
        // Emscripten reports failure as zero or a negative value. The early return leaves ready
        // false.
        if (context <= 0) {
            log.error("WebGL 2 is not available in this browser; the game runs without a picture");
            return;
        }
        // GL calls act on the current context, so this has to precede glGetString and view.init.
        emscripten_webgl_make_context_current(context);
        log.info(std::string("WebGL: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::string error;
        ready = view.init({asset_dir() / "fonts" / "DejaVuSans-Bold.ttf"}, log, error);
        if (!ready) log.error("Renderer: " + error);
    }

    void restore(Log& log) {
        // No context was ever created, so there is nothing to rebuild.
        if (context <= 0) return;
        emscripten_webgl_make_context_current(context);
        std::string error;
        // Textures, buffers and shaders are gone with the lost context, so the renderer has to
        // create them again before it can draw.
        ready = view.rebuild_after_context_loss(error);
        if (ready) {
            log.info("WebGL context restored; the picture is rebuilt");
        } else {
            log.error("Renderer after a lost WebGL context: " + error);
        }
    }
};

namespace {

// Returning true prevents the default, which tells the browser the page will rebuild its context.
EM_BOOL on_context_lost(int, const void*, void* user) {
    // user is the WebGame that start() registered, so that object must stay at its address as long
    // as the callbacks can fire.
    static_cast<WebGame*>(user)->lose_context();
    return EM_TRUE;
}

EM_BOOL on_context_restored(int, const void*, void* user) {
    static_cast<WebGame*>(user)->restore_context();
    return EM_TRUE;
}

}  // namespace

WebGame::WebGame(const Options& options, std::uint64_t seed, std::optional<InputScript> script,
                 bool fast_replay)
    : options_(options),
      session_(std::make_unique<Session>(options, seed, [] {
          SessionHooks hooks;
          hooks.make_prefs = [](Log& log) {
              return std::make_unique<LocalStoragePrefsBackend>(make_local_storage(), log);
          };
          hooks.analytics_dir = "/analytics";
          hooks.open_url = [](const std::string& url) {
              web::open_in_new_tab(url);
              return std::string();
          };
          hooks.keep_log = true;  // the page's tests read the log through fr_web_log_count
          return hooks;
      }())),
      input_(session_->engine()),
      fast_replay_(fast_replay),
      view_(std::make_unique<View>()) {
    Engine& engine = session_->engine();
    if (script) {
        // The script is moved into the member before the engine gets a pointer to it, so replay_
        // must stay in place while the engine reads from it. Live input is off so that the player
        // cannot disturb the replay.
        replay_.emplace(std::move(*script));
        engine.set_input_source(&*replay_);
        input_.set_live(false);
    }
    // A replay closes its ads by itself, as the run it was recorded from did; a person closes them.
    engine.service<AdSdk>().set_viewer(replay_ ? AdSdk::Viewer::Headless : AdSdk::Viewer::Person);
    // The session is offered each press through this filter. Both this callback and the escape one
    // capture this.
    input_.set_press_filter([this](InputEvent::Kind kind, glm::vec2 at, bool held) {
        return session_->take_press(kind, at, held);
    });
    input_.set_escape([this] { session_->press_escape(); });
}

// Defined here because View is complete only in this file, and unique_ptr needs the complete type
// to delete it.
WebGame::~WebGame() = default;

// The canvas is fitted before the first scene loads, so the scene starts with the real screen
// size. Only the scene's result is returned: a missing WebGL context is logged and does not stop
// the start.
bool WebGame::start() {
    view_->open(session_->engine().log());
    emscripten_set_webglcontextlost_callback("#canvas", this, EM_FALSE, on_context_lost);
    emscripten_set_webglcontextrestored_callback("#canvas", this, EM_FALSE, on_context_restored);
    session_->open_audio();
    web::install_vibration(session_->engine());
    input_.install();
    fit_canvas();
    return session_->load_first_scene();
}

void WebGame::fit_canvas() {
    const double ratio = web::device_pixel_ratio();
    const glm::vec2 css = web::canvas_css_size();
    // A CSS width of 390.5 at ratio 2 gives 781 pixels. The lower bound of 1 keeps a collapsed
    // canvas from producing a zero size.
    const glm::ivec2 pixels =
        glm::max(glm::ivec2(std::lround(css.x * ratio), std::lround(css.y * ratio)), glm::ivec2(1));
    web::set_canvas_pixels(pixels);
    canvas_pixels_ = pixels;
    // During a replay the engine's screen size is left alone and the picture is letterboxed into
    // whatever canvas there is. Once input is live, the screen follows the canvas.
    if (!replay_ || input_.live()) session_->engine().set_screen_size(live_screen(pixels, options_));
    render_scale_.set_device_pixel_ratio(static_cast<float>(ratio));
    ScreenMap map;
    map.pixel_ratio = static_cast<float>(ratio);
    // Must come after set_screen_size, because the box is computed from the engine's current size.
    map.box = Letterbox::fit(pixels, session_->engine().screen_size());
    input_.set_map(map);
}

glm::ivec2 live_screen(glm::ivec2 canvas, const Options& options) {
    return screen_for_window(canvas, {options.screen_width, options.screen_height});
}

double WebGame::FrameStats::mean(const std::array<double, kFrames>& values) const {
    if (count == 0) return 0.0;
    double sum = 0.0;
    // Until the ring is full, the used slots are 0 to count - 1; after that, all are used. Their
    // order does not matter for a mean.
    for (int i = 0; i < count; ++i) sum += values[static_cast<std::size_t>(i)];
    return sum / count;
}

// Called on each tick as well as from the visibility event, so an unchanged state returns at once.
// Clearing the clocks on return makes the next live step 1/60 s, however long the page was hidden.
void WebGame::set_hidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    web::suspend_audio_while_hidden(hidden);
    if (hidden) {
        input_.release_all();
    } else {
        last_ms_.reset();
        last_tick_ms_.reset();
    }
}

void WebGame::lose_context() {
    if (context_lost_) return;
    context_lost_ = true;
    // Ticks stop until the context returns, so keys and touches held now are let go.
    input_.release_all();
    session_->engine().log().warning("WebGL context lost; the game waits for the browser to restore it");
}

void WebGame::restore_context() {
    if (!context_lost_) return;
    context_lost_ = false;
    view_->restore(session_->engine().log());
    last_ms_.reset();
    last_tick_ms_.reset();
}

void WebGame::step(float dt) {
    session_->frame(dt);
    // Holds once at most: turning live input on makes the condition false from then on. Clearing
    // last_ms_ lets the first live step start at 1/60 s.
    if (replay_ && !input_.live() && replay_->finished(session_->engine().frame_count())) {
        // The script has ended: the page plays live from here, on its own clock and input.
        input_.set_live(true);
        session_->engine().service<AdSdk>().set_viewer(AdSdk::Viewer::Person);
        last_ms_.reset();
    }
}

void WebGame::tick(double now_ms) {
    if (hidden_ || context_lost_) return;
    const double tick_start = emscripten_get_now();
    // The interval is kept apart from the game's step: it measures real time between ticks, during
    // a replay too.
    const double interval_ms = last_tick_ms_ ? now_ms - *last_tick_ms_ : 0.0;  // 0: no previous frame
    if (last_tick_ms_) stats_.interval_ms[stats_.next] = interval_ms;
    last_tick_ms_ = now_ms;
    fit_canvas();
    float drawn_dt = 0.0f;
    if (replaying()) {
        // Fixed steps; a fast replay runs as many as fit in its budget, drawing only the last.
        const float dt = 1.0f / static_cast<float>(options_.fps);
        // At least one step runs per tick. replaying() is asked again after each one, since step()
        // may just have ended the replay. drawn_dt adds up the steps, so five at 60 fps hand the
        // view 5/60 s, about 0.083.
        do {
            step(dt);
            drawn_dt += dt;
        } while (fast_replay_ && replaying() && emscripten_get_now() - tick_start < kFastReplayBudgetMs);
    } else {
        // Live play advances by the real time since the last live tick: 20 ms gives 0.02 s.
        // Without an earlier tick it takes 1/60 s.
        drawn_dt = last_ms_ ? static_cast<float>((now_ms - *last_ms_) / 1000.0) : 1.0f / 60.0f;
        last_ms_ = now_ms;
        step(drawn_dt);
    }
    if (view_->ready) {
        view_->view.set_scene_fraction(render_scale_.fraction());
        view_->view.draw(session_->engine(), canvas_pixels_, input_.map().box, drawn_dt, session_->ui_hints());
    }
    stats_.cpu_ms[stats_.next] = emscripten_get_now() - tick_start;
    // The render scale learns only from live frames; a fast replay fills its ticks with extra
    // steps, which would look like a slow device.
    if (!replaying()) render_scale_.frame(interval_ms, stats_.cpu_ms[stats_.next]);
    // Advances only after both timings are written, so the interval and the CPU time of one tick
    // share a slot. After the last slot it wraps to 0 and overwrites the oldest.
    stats_.next = (stats_.next + 1) % FrameStats::kFrames;
    stats_.count = std::min(stats_.count + 1, FrameStats::kFrames);
    if (!first_frame_marked_) {
        first_frame_marked_ = true;
        web::mark_first_frame();
    }
}

}  // namespace fr
