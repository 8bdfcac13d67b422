// The browser's entry point: reads the page's options (the query string, turned into command-line
// options by the page), starts the game and hands the frame loop to the browser's animation frames.
// The few exported fr_web_* calls let the page's tests read the game's state.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "session/options.hpp"
#include "hosts/web/page.hpp"
#include "hosts/web/web_game.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "render/game_view.hpp"

namespace {

std::unique_ptr<fr::WebGame> game;
std::string reply;  // the text of the last fr_web_* answer, valid until the next call

const char* answer(const nlohmann::json& value) {
    reply = value.dump();
    return reply.c_str();
}

void tick() {
    game->set_hidden(fr::web::page_hidden());
    game->tick(emscripten_get_now());
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    game->set_hidden(e->hidden != 0);
    if (e->hidden) game->engine().prefs().save_now();  // a hidden tab may never come back
    return EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    game->input().release_all();
    return EM_FALSE;
}

}  // namespace

extern "C" {

// {"frame", "time", "timeScale", "paused", "contextLost", "replaying", "screen": [w, h], "canvas": [w, h],
//  "level", "cpuMs", "frameIntervalMs", "score", "unsaved", "sceneScale"}: cpuMs and frameIntervalMs are
//  means over the last 120 frames; score is the stored money text, unsaved whether changes still wait for
//  local storage; sceneScale the 3D scene's pixels per CSS pixel.
EMSCRIPTEN_KEEPALIVE const char* fr_web_state() {
    if (!game) return answer(nullptr);
    fr::Engine& engine = game->engine();
    return answer({{"frame", engine.frame_count()},
                   {"time", engine.time()},
                   {"timeScale", engine.time_scale()},
                   {"paused", game->paused()},
                   {"contextLost", game->context_lost()},
                   {"replaying", game->replaying()},
                   {"screen", {engine.screen_size().x, engine.screen_size().y}},
                   {"canvas", {game->canvas_pixels().x, game->canvas_pixels().y}},
                   {"level", engine.prefs().get_int("Last_Level", 1)},
                   {"cpuMs", game->stats().mean(game->stats().cpu_ms)},
                   {"frameIntervalMs", game->stats().mean(game->stats().interval_ms)},
                   {"score", engine.prefs().get_string("score", "")},
                   {"unsaved", engine.prefs().unsaved()},
                   {"sceneScale", game->render_scale().scale()}});
}

// Writes the pending preference changes now: the page calls it on pagehide.
EMSCRIPTEN_KEEPALIVE void fr_web_save() {
    if (game) game->engine().prefs().save_now();
}

// The active object of that name: {"position": [x, y, z], "local": [x, y, z]}, or null.
EMSCRIPTEN_KEEPALIVE const char* fr_web_object(const char* name) {
    if (!game || !name) return answer(nullptr);
    const fr::GameObject* object = game->engine().find_object(name);
    if (!object) return answer(nullptr);
    const glm::vec3 p = object->transform().position();
    const glm::vec3 l = object->transform().local_position();
    return answer({{"position", {p.x, p.y, p.z}}, {"local", {l.x, l.y, l.z}}});
}

// Where the interface element of that name is on the page, in CSS pixels from the canvas's top-left:
// {"x", "y", "width", "height"}, or null when no active element has that name.
EMSCRIPTEN_KEEPALIVE const char* fr_web_control(const char* name) {
    if (!game || !name) return answer(nullptr);
    fr::Engine& engine = game->engine();
    auto& events = engine.service<fr::EventSystem>();
    for (fr::Canvas* canvas : events.canvases()) {
        for (const fr::UiElement& e : fr::layout(*canvas, events.screen_size())) {
            if (e.object->name() != name) continue;
            const glm::vec2 lo = game->input().map().to_css(e.screen_min);
            const glm::vec2 hi = game->input().map().to_css(e.screen_max);
            return answer({{"x", lo.x}, {"y", lo.y}, {"width", hi.x - lo.x}, {"height", hi.y - lo.y}});
        }
    }
    return answer(nullptr);
}

// What the player sees and presses now (fr::shown_controls), for the layout checks, in CSS pixels from
// the canvas's top-left: {"banner": {"x", "y", "width", "height"}, "controls": [{"name", "path", "x",
// "y", "width", "height"}]}, where path names the object's ancestors ("Canvas/Window/Title").
EMSCRIPTEN_KEEPALIVE const char* fr_web_layout() {
    if (!game) return answer(nullptr);
    fr::Engine& engine = game->engine();
    auto& events = engine.service<fr::EventSystem>();
    const auto css_rect = [&](glm::vec2 min, glm::vec2 max) {
        const glm::vec2 lo = game->input().map().to_css(min), hi = game->input().map().to_css(max);
        return nlohmann::json{{"x", lo.x}, {"y", lo.y}, {"width", hi.x - lo.x}, {"height", hi.y - lo.y}};
    };
    const fr::AdLayout ad = fr::ad_layout(glm::vec2(engine.screen_size()));
    nlohmann::json controls = nlohmann::json::array();
    for (fr::Canvas* canvas : events.canvases()) {
        for (const fr::UiElement& e : fr::shown_controls(*canvas, events.screen_size())) {
            std::string path = e.object->name();
            for (const fr::GameObject* o = e.object->parent(); o; o = o->parent()) path = o->name() + "/" + path;
            nlohmann::json c = css_rect(e.screen_min, e.screen_max);
            c["name"] = e.object->name();
            c["path"] = path;
            controls.push_back(std::move(c));
        }
    }
    return answer({{"banner", css_rect(ad.banner_min, ad.banner_max)}, {"controls", std::move(controls)}});
}

// How many log lines so far are exactly this text.
EMSCRIPTEN_KEEPALIVE int fr_web_log_count(const char* text) {
    return game && text ? game->engine().log().count(text) : 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The page's own option, unknown to the desktop's parser.
    const auto fast = std::find(args.begin(), args.end(), "--fast-replay");
    const bool fast_replay = fast != args.end();
    if (fast_replay) args.erase(fast);
    fr::ParsedOptions parsed = fr::parse_options(args);
    std::string option_error;
    if (!parsed.options) {
        // A bad query string must not keep the game from starting.
        option_error = "Page options ignored: " + parsed.error;
        parsed = fr::parse_options({});
    }
    fr::Options options = *parsed.options;
    const std::uint64_t seed = options.seed ? *options.seed : fr::Random::fresh_seed();

    std::optional<fr::InputScript> script;
    std::string script_error;
    if (!options.input_script.empty()) {
        script = fr::load_input_script(options.input_script, script_error);
    }
    game = std::make_unique<fr::WebGame>(options, seed, std::move(script), fast_replay);
    fr::Log& log = game->engine().log();
    log.info("seed " + std::to_string(seed));
    if (!option_error.empty()) log.error(option_error);
    if (!script_error.empty()) log.error("Input script ignored: " + script_error);
    if (!game->start()) {
        EM_ASM(window.frostrunPage.fail("The game could not start: its scene data is missing or broken."));
        return 1;
    }

    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_blur);
    emscripten_set_main_loop(tick, 0, EM_FALSE);
    return 0;
}
