/*
 * Runs the game in an SDL window, from start-up through the frame loop to teardown. A frame
 * handles the waiting events, lets ads take the presses meant for them, passes the rest to the
 * engine, advances the game by a fixed step, draws, takes due screenshots, swaps and, on a visible
 * window, sleeps until the next frame is due. Timings are gathered along the way for the
 * statistics. Start-up order matters: the window is opened before the view that draws into it, and
 * teardown goes the other way.
 */
#include "app/window_run.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/game_setup.hpp"
#include "platform/input/script.hpp"
#include "platform/media/audio_output.hpp"
#include "platform/media/open_url.hpp"
#include "platform/sdk/ad_sdk.hpp"
#include "platform/ui/rect_transform.hpp"
#include "render/game_view.hpp"
#include "render/openal_output.hpp"
#include "render/window.hpp"
#include "render/window_input.hpp"
#include "ui/ui_manager.hpp"

// POSIX leaves this declaration to the program; it hands our environment on to the spawned opener.
extern char** environ;

namespace fr {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes a copy, so sorting does not disturb the caller's list. The rank is cut down to a whole
// index: with 100 values, p 0.95 gives 94.05 and so the value at index 94. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(
        std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

// Lists fonts in order of preference: the user's own, the game's, then the system's. Whether a
// file exists is not checked here.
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
void open_with_system(const std::string& url) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    // The argument list wants char* and not const char*, hence the cast. The link is one argument
    // of its own, so its characters need no quoting.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
        // Reap it in the background so no zombie is left.
        std::thread([pid] {
            int status = 0;
            // Blocks until the opener exits, which is why it runs on its own thread and not in the
            // frame loop. The pid is copied in because the function may have returned by then.
            waitpid(pid, &status, 0);
        }).detach();
    }
}

// Needs SDL's video subsystem to be running; if the display cannot be read, the size is 720 by
// 1280. Otherwise the height is 92 percent of the usable height, held to 320 to 1280, and the
// width follows at 9:16. A usable height of 1080 gives 993, and so a window of 558 by 993.
glm::ivec2 default_window_size() {
    SDL_Rect usable{0, 0, 720, 1280};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {720, 1280};
    const int h = std::clamp(static_cast<int>(usable.h * 0.92), 320, 1280);
    return {h * 9 / 16, h};
}

}  // namespace

// Looks at environment variables alone, where an empty one counts as unset, so Window::open can
// still fail after a true answer.
bool window_available() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "offscreen")
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

int run_window(const Options& options, const WindowOptions& window_options, std::ostream& out,
               std::ostream& err) {
    const auto started = Clock::now();
    std::optional<InputScript> script;
    if (!options.input_script.empty()) {
        std::string error;
        // Loaded before SDL starts, so a bad script ends the run with nothing to shut down.
        script = load_input_script(options.input_script, error);
        if (!script) {
            err << "frostrun: " << error << "\n";
            return 2;
        }
    }
    const std::uint64_t seed = options.seed ? *options.seed : Random::fresh_seed();
    out << "seed " << seed << "\n";
    out.flush();

    if (SDL_Init(0) != 0) {
        err << "frostrun: " << SDL_GetError() << "\n";
        return 1;
    }
    WindowConfig config;
    // Video is started just long enough to measure the display, then given back before the window
    // opens. If it cannot start, the size keeps the WindowConfig default and opening is still
    // tried.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        config.size = window_options.size.value_or(default_window_size());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    config.fullscreen = window_options.fullscreen;
    std::string error;
    auto window = Window::open(config, error);
    if (!window) {
        err << "frostrun: " << error << "\n";
        SDL_Quit();
        return 1;
    }

    GameSetup setup(options, seed);
    Engine& engine = setup.engine();
    Log& log = engine.log();
    log.info("Window: video driver " + window->video_driver() + ", " + window->gl_description());

    // Sound is optional: without an output the game goes on and the reason is logged.
    std::unique_ptr<OpenAlOutput> sound = OpenAlOutput::open(error);
    if (sound) {
        engine.service<AudioService>().set_output(std::move(sound));
    } else {
        log.info("Sound: " + error + "; running muted");
    }
    // An offscreen run gets no hook, so a scripted or test run does not start the system's opener.
    if (!window->offscreen()) engine.service<UrlOpener>().set_hook(open_with_system);

    std::optional<ScriptInputSource> replay;
    if (script) {
        replay.emplace(std::move(*script));
        // The engine holds a pointer into the optional, so replay must stay in place until the
        // loop is over.
        engine.set_input_source(&*replay);
    }
    auto& ads = engine.service<AdSdk>();
    ads.set_viewer(replay ? AdSdk::Viewer::Headless : AdSdk::Viewer::Person);
    InputRecorder recorder;
    if (!options.record_script.empty())
        engine.set_input_observer([&](const InputEvent& e) { recorder.add(e); });
    engine.service<TouchList>();

    auto view = std::make_unique<GameView>();
    if (!view->init(font_candidates(), log, error)) {
        err << "frostrun: " << error << "\n";
        return 1;
    }
    if (!setup.load_first_scene()) return 1;

    const float dt = 1.0f / static_cast<float>(options.fps);
    const bool offscreen = window->offscreen();
    // Takes the last entry as the latest frame, so the list must be sorted by frame; the
    // screenshot loop below relies on that too.
    const int last_shot = window_options.screenshots.empty() ? -1 : window_options.screenshots.back().frame;
    std::size_t next_shot = 0;
    WindowInput input;
    std::vector<double> cpu_ms, frame_ms;
    double first_frame_ms = 0;
    bool quit = false;
    int status = 0;
    auto frame_start = Clock::now();
    const auto loop_start = frame_start;

    for (int frame = 0; !quit; ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (!options.frames && offscreen) {
            const bool done =
                last_shot >= 0 ? frame > last_shot
                               : (replay ? replay->finished(frame) && frame >= 1 : frame >= 10 * options.fps);
            if (done) break;
        }
        if (engine.quit_requested()) break;
        const auto cpu_start = Clock::now();

        const glm::ivec2 drawable = window->drawable_size();
        // Worked out again on each frame, as the drawable size may change, and handed to the input
        // before events are read so that presses are mapped with the current layout.
        const Letterbox box = Letterbox::fit(drawable, engine.screen_size());
        input.set_geometry(box, window->window_size(), drawable);
        const glm::vec2 screen(engine.screen_size());
        const AdLayout ad = ad_layout(screen);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Only sets the flag: the frame under way is still finished, and the loop ends after
            // it.
            if (event.type == SDL_QUIT) quit = true;
            const auto press = input.handle(event, engine);
            if (!press) continue;
            // A full-screen ad takes every tap; a shown banner takes the taps on it.
            if (auto overlay = ads.full_screen_overlay()) {
                // The ad reacts when the press is lifted: on the close area it closes, anywhere
                // else it counts as a click. Other kinds are swallowed, so the game sees none of
                // them.
                if (press->kind == InputEvent::Kind::Up) {
                    if (AdLayout::inside(press->at, ad.close_min, ad.close_max)) {
                        ads.close_full_screen_ad();
                    } else {
                        ads.click_full_screen_ad();
                    }
                }
                continue;
            }
            bool on_banner = false;
            for (const AdViewState& v : ads.views()) {
                // A press already held by the game stays with the game even over the banner, so a
                // drag that ends there still delivers its release.
                if (v.format == AdFormat::Banner && v.shown && v.loaded &&
                    AdLayout::inside(press->at, ad.banner_min, ad.banner_max) && !input.pointer_held()) {
                    on_banner = true;
                    if (press->kind == InputEvent::Kind::Up) ads.banner().click(v.ad_unit);
                }
            }
            if (on_banner) continue;
            input.forward(*press, engine);
        }
        input.flush_motion(engine);
        // Escape does nothing here while a full-screen ad shows. Otherwise it becomes a named
        // click, queued before the frame runs.
        if (input.escape_pressed() && !ads.full_screen_ad_showing()) {
            InputEvent click;
            click.kind = InputEvent::Kind::Click;
            click.name = engine.find_object("SettingsClose") ? "SettingsClose" : "Settings";
            engine.queue_input(click);
        }

        setup.real_frame(dt);

        UiHints hints;
        // The UI manager or its wheel may be missing, in which case the hint keeps its default.
        if (UIManager* ui = UIManager::ins.get(); ui && ui->luckWheelController)
            hints.wheel_controller = &ui->luckWheelController->game_object();
        view->draw(engine, drawable, box, dt, hints);
        // Taken before screenshots, swap and sleep, so it counts the work of the frame; frame_ms
        // below includes those waits.
        cpu_ms.push_back(ms_since(cpu_start));

        // A loop and not a single test, since several screenshots may be asked for the same frame.
        while (next_shot < window_options.screenshots.size() &&
               window_options.screenshots[next_shot].frame == frame) {
            glm::ivec2 size;
            // Read before the swap, because the back buffer's contents are not defined after it.
            const auto pixels = window->read_pixels(size);
            const auto& file = window_options.screenshots[next_shot].file;
            if (write_png(file.string(), size, pixels)) {
                log.info("Screenshot of frame " + std::to_string(frame) + ": " + file.string());
            } else {
                err << "frostrun: cannot write the screenshot " << file.string() << "\n";
                // A failed screenshot does not stop the run but shows in its exit status.
                status = 1;
            }
            ++next_shot;
        }
        window->swap();
        if (frame == 0) first_frame_ms = ms_since(started);

        if (!offscreen) {
            // Pace to the game's frame rate (vsync may already have waited).
            const auto due =
                loop_start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(static_cast<double>(frame + 1) * dt));
            // The due time counts from the start of the loop, so small sleep errors do not add up:
            // at 60 fps, frame 59 is due to end one second in. After a slow stretch there is no
            // sleep until the loop has caught up.
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        frame_ms.push_back(ms_since(frame_start));
        frame_start = Clock::now();
    }

    if (!options.record_script.empty()) {
        std::string why;
        if (!recorder.save(options.record_script, why)) {
            err << "frostrun: " << why << "\n";
            status = 1;
        }
    }
    if (window_options.stats) {
        // Formatted in a stream of its own, so the caller's stream keeps its number format.
        std::ostringstream s;
        s << std::fixed << std::setprecision(2) << "frame stats: frames " << cpu_ms.size() << ", cpu ms p50 "
          << percentile(cpu_ms, 0.5) << " p95 " << percentile(cpu_ms, 0.95) << " p99 "
          << percentile(cpu_ms, 0.99) << ", frame ms p50 " << percentile(frame_ms, 0.5) << " p95 "
          << percentile(frame_ms, 0.95) << " p99 " << percentile(frame_ms, 0.99) << ", first frame "
          << first_frame_ms << " ms\n";
        out << s.str();
    }
    // The engine lives until this function returns, after SDL_Quit, so its sound output is
    // detached here. The view then goes before the window it draws into, and SDL is shut down
    // last.
    engine.service<AudioService>().set_output(nullptr);
    view.reset();
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace fr
