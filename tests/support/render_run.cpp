/*
 * Drives the window game without a visible display and turns its frames into pixels that tests can
 * probe. OffscreenGame sets the environment, builds the game on a fresh data folder, then steps
 * it; run_until copies the last drawn frame into picture_, while skip_until advances the game and
 * leaves picture_ as it was. at() lays the interface out anew and maps a named element to a window
 * pixel, which colour_at averages in picture_, so a frame must have been drawn before a probe.
 * run_offscreen instead goes through the option parsers and the whole window loop, and hands back
 * status and text.
 */
#include "support/render_run.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "session/options.hpp"
#include "hosts/desktop/window_options.hpp"
#include "hosts/desktop/window_run.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"

// The GL driver keeps allocations to the end of the process and unloads its modules, so the leak checker
// cannot even name them; it looks away while a game with its GL context lives (the game's own code is
// leak-checked by the headless tests). Weak, so a build without the sanitizers has no such calls.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace fr::test {

// Clamping needs a picture of at least 1 x 1, so check empty() first. Pixels are four bytes each,
// row after row: in a 720 wide picture (3, 2) starts at byte (2 * 720 + 3) * 4 = 5772. Alpha is
// dropped.
glm::ivec3 Picture::at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// Radius 3 averages 7 x 7 = 49 samples. Near an edge the clamped border pixels count more than
// once, so n stays the full square. The radius must be 0 or more, or n stays 0 and the division
// has no meaning.
glm::vec3 Picture::mean(int x, int y, int radius) const {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            sum += glm::vec3(at(x + dx, y + dy));
            ++n;
        }
    }
    return sum / static_cast<float>(n);
}

Picture read_png(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which the stride of four
    // in at() relies on. A failed load returns a picture whose empty() is true.
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return p;
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

TempDir::TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("frostrun-render-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the process if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

OffscreenGame::OffscreenGame(std::vector<std::string> args) {
    if (__lsan_disable) __lsan_disable();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The last argument 0 keeps a driver the caller has already chosen, whereas the video driver
    // above is overwritten. Both must be set before the game opens its window and sound.
    setenv("ALSOFT_DRIVERS", "null", 0);
    args.push_back("--data-dir");
    args.push_back(data_.path.string());
    const ParsedOptions parsed = parse_options(args);
    Options options = parsed.options.value_or(Options{});
    WindowOptions window;
    window.size = glm::ivec2(720, 1280);
    // Without --seed the game gets seed 1, so runs do not differ by their seed.
    game_ = std::make_unique<WindowGame>(options, window, options.seed.value_or(1));
}

OffscreenGame::~OffscreenGame() {
    // The game goes first, so its teardown still runs with the leak checker off and before data_
    // removes the folder.
    game_.reset();
    if (__lsan_enable) __lsan_enable();
}

bool OffscreenGame::run_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        game_->frame();
        const bool finished = done();
        // Pixels are read only on the frame that ends the run, and before swap(), since the back
        // buffer's contents are not defined after a swap. With max_frames 5 and done never true,
        // that is the frame at i = 4.
        if (finished || i + 1 == max_frames) {
            glm::ivec2 size;
            picture_.rgba = game_->window().read_pixels(size);
            picture_.width = size.x;
            picture_.height = size.y;
        }
        game_->swap();
        if (finished) return true;
    }
    return false;
}

bool OffscreenGame::skip_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        game_->frame(false);
        if (done()) return true;
    }
    return false;
}

void OffscreenGame::run(int frames) {
    // A condition that never holds makes run_until draw all the frames and keep the last one.
    run_until([] { return false; }, frames);
}

glm::ivec2 OffscreenGame::at(const std::string& name, glm::vec2 uv) {
    Engine& engine = game_->engine();
    GameObject* object = engine.find_object(name);
    if (!object) return {-1, -1};
    for (Canvas* canvas : engine.find_objects_of_type<Canvas>()) {
        if (!canvas->is_root()) continue;
        for (const UiElement& e : layout(*canvas, glm::vec2(engine.screen_size()))) {
            // An element whose transform has no inverse is passed over, as the mapping back to the
            // screen below depends on one.
            if (e.object != object || !e.invertible) continue;
            // For local_min (-50, -20) and local_max (50, 20), uv (0.5, 0.5) gives (0, 0) and uv
            // (1, 0) gives (50, -20).
            const glm::vec2 local = e.local_min + uv * (e.local_max - e.local_min);
            const glm::vec2 screen = glm::vec2(glm::inverse(e.local_from_screen) * glm::vec3(local, 1.0f));
            return glm::ivec2(glm::round(game_->to_window(screen)));
        }
    }
    return {-1, -1};
}

glm::vec3 OffscreenGame::colour_at(const std::string& name, glm::vec2 uv, int radius) {
    const glm::ivec2 p = at(name, uv);
    // Channel means lie in 0 to 255, so -1 cannot be mistaken for a colour.
    if (p.x < 0) return glm::vec3(-1.0f);
    return picture_.mean(p.x, p.y, radius);
}

void OffscreenGame::keep(const std::string& name) const {
    const char* dir = std::getenv("FROSTRUN_SHOTS_DIR");
    if (!dir || !*dir || picture_.empty()) return;
    std::filesystem::create_directories(dir);
    write_png((std::filesystem::path(dir) / (name + ".png")).string(), {picture_.width, picture_.height},
              picture_.rgba);
}

bool is_active(Engine& engine, const std::string& name) {
    return engine.find_object(name) != nullptr;
}

int run_offscreen(const std::vector<std::string>& args, std::string& output) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Window options are taken out first, and what they leave in rest goes to the game's parser. A
    // refusal by either returns 2 with its message, before any window is opened.
    const ParsedWindowOptions window = parse_window_options(args);
    if (!window.options) {
        output = window.error;
        return 2;
    }
    const ParsedOptions parsed = parse_options(window.rest);
    if (!parsed.options) {
        output = parsed.error;
        return 2;
    }
    std::ostringstream out, err;
    if (__lsan_disable) __lsan_disable();
    const int status = run_window(*parsed.options, *window.options, out, err);
    if (__lsan_enable) __lsan_enable();
    output = out.str() + err.str();
    return status;
}

}  // namespace fr::test
