#include "hosts/desktop/window_game.hpp"

#include <chrono>
#include <cstdlib>
#include <future>

#include "engine/media/audio_output.hpp"
#include "engine/media/open_url.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "session/run_policy.hpp"

namespace fr {

namespace {

std::vector<std::filesystem::path> font_candidates() {
    std::vector<std::filesystem::path> out;
    if (const char* f = std::getenv("FROSTRUN_FONT"); f && *f) out.emplace_back(f);
    out.push_back(asset_dir() / "fonts" / "DejaVuSans-Bold.ttf");
    out.push_back(asset_dir() / "fonts" / "DejaVuSans.ttf");
    out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return out;
}

// Starts the system's opener on a checked link, without a shell.
std::string open_with_system(const std::string& url) {
    return start_url_program("xdg-open", url);
}

glm::ivec2 default_window_size() {
    SDL_Rect usable{0, 0, 720, 1280};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {720, 1280};
    const int h = std::clamp(static_cast<int>(usable.h * 0.92), 320, 1280);
    return {h * 9 / 16, h};
}

}  // namespace

WindowGame::WindowGame(const Options& options, const WindowOptions& window, std::uint64_t seed) {
    dt_ = 1.0f / static_cast<float>(options.fps);
    // A replayed or recorded script keeps the screen it names, so it lines up with a headless replay.
    reference_screen_ = {options.screen_width, options.screen_height};
    screen_follows_window_ = options.input_script.empty() && options.record_script.empty();
    // Baking the font's glyphs takes a while; it needs no GL, so it runs while the window opens.
    std::string font_problem;
    auto font_job = std::async(
        std::launch::async, [&font_problem] { return GameView::load_font(font_candidates(), font_problem); });
    std::optional<InputScript> script;
    if (!options.input_script.empty()) {
        script = load_input_script(options.input_script, error_);
        if (!script) return;
    }
    if (SDL_Init(0) != 0) {
        error_ = SDL_GetError();
        return;
    }
    WindowConfig config;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        config.size = window.size.value_or(default_window_size());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    config.fullscreen = window.fullscreen;
    window_ = Window::open(config, error_);
    if (!window_) return;

    SessionHooks hooks;
    if (!window_->offscreen()) hooks.open_url = open_with_system;
    session_ = std::make_unique<Session>(options, seed, std::move(hooks));
    if (session_->data_folder_in_use()) {
        folder_in_use_ = true;
        error_ = "the data folder " + session_->data_dir().string() + " is in use by another frostrun game";
        return;
    }
    Engine& engine = session_->engine();
    Log& log = engine.log();
    log.info("Window: video driver " + window_->video_driver() + ", " + window_->gl_description());
    session_->open_audio();

    run_input_.attach(engine, options, std::move(script), dt_);
    engine.service<AdSdk>().set_viewer(run_input_.scripted() ? AdSdk::Viewer::Headless
                                                              : AdSdk::Viewer::Person);
    RunPolicy::record(options, engine, recorder_);
    engine.service<TouchList>();

    view_ = std::make_unique<GameView>();
    std::optional<Font> font = font_job.get();
    if (!view_->init(std::move(font), font_problem, log, error_)) return;
    if (!session_->load_first_scene()) error_ = "the scene cannot be loaded (see the log)";
}

WindowGame::~WindowGame() {
    if (session_) session_->engine().service<AudioService>().set_output(nullptr);
    view_.reset();  // its GL objects go before the context
    window_.reset();
    session_.reset();
    SDL_Quit();
}

void WindowGame::route(const SDL_Event& event, bool& open) {
    Engine& engine = session_->engine();
    if (event.type == SDL_QUIT) open = false;
    // Hidden, left or closed: what the player did so far goes to the disk now.
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                                                                     event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                                                     event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)))
        engine.prefs().save_now();
    const auto press = input_.handle(event, engine);
    if (!press) return;
    if (session_->take_press(press->kind, press->at, input_.pointer_held())) return;
    input_.forward(*press, engine);
}

void WindowGame::swap() {
    window_->swap();
    // The next frame's clear now, while nothing waits for it: with software GL on X11 the first GL call
    // after a swap waits a round trip to the window system.
    view_->clear(window_->drawable_size());
}

bool WindowGame::frame(bool draw) {
    Engine& engine = session_->engine();
    const glm::ivec2 drawable = window_->drawable_size();
    if (screen_follows_window_) engine.set_screen_size(screen_for_window(drawable, reference_screen_));
    box_ = Letterbox::fit(drawable, engine.screen_size());
    input_.set_geometry(box_, window_->window_size(), drawable);
    if (draw) view_->frame_begins();
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) route(event, open);
    input_.flush_motion(engine);
    if (input_.escape_pressed()) session_->press_escape();

    // The wall clock only measures here (for --stats and the benchmark); the game never sees it.
    const auto game_start = std::chrono::steady_clock::now();
    session_->frame(dt_);
    const auto draw_start = std::chrono::steady_clock::now();

    if (!draw) {
        view_->skip(engine, dt_);
        game_ms_ = std::chrono::duration<double, std::milli>(draw_start - game_start).count();
        draw_ms_ = 0;
        return open;
    }
    view_->draw(engine, drawable, box_, dt_, session_->ui_hints());
    const auto end = std::chrono::steady_clock::now();
    game_ms_ = std::chrono::duration<double, std::milli>(draw_start - game_start).count();
    draw_ms_ = std::chrono::duration<double, std::milli>(end - draw_start).count();
    return open;
}

}  // namespace fr
