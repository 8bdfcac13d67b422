/*
 * Drives the game's window loop inside the test process and turns the PNG files it writes into
 * pixels that tests can probe. Arguments pass through the window's parser first and its leftovers
 * through the game's parser, and a failure in either returns 2 before the loop starts. Tests
 * usually give a run a TempDir path for its screenshots, then load them with read_png and sample
 * them with Picture, so the folder must outlive the reading.
 */
#include "render_run.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/options.hpp"
#include "app/window_options.hpp"
#include "app/window_run.hpp"

// Mesa and SDL keep a few allocations until the process ends; they are not the game's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGLES\nleak:libgallium\nleak:libglapi\nleak:libLLVM\nleak:libSDL2\nleak:_dri."
           "so\n"
           "leak:libdrm\nleak:libopenal\nleak:libdbus\n";
}

namespace fr::test {

glm::ivec3 Picture::at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Four bytes per pixel, rows from the top: in a picture 360 wide, (2, 1) starts at (360 + 2) *
    // 4 = 1448. An empty picture has no valid index.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

glm::vec3 Picture::mean(int x, int y, int radius) const {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            sum += glm::vec3(at(x + dx, y + dy));
            ++n;
        }
    }
    // Radius 2 averages 25 samples; near an edge the clamping in at() counts border pixels more
    // than once.
    return sum / static_cast<float>(n);
}

Picture read_png(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    // The final 4 forces RGBA whatever the file holds, which at() relies on.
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
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

int run_offscreen(const std::vector<std::string>& args, std::string& output) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The final 0 keeps a driver already set in the environment, whereas the video driver above is
    // always replaced.
    setenv("ALSOFT_DRIVERS", "null", 0);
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
    const int status = run_window(*parsed.options, *window.options, out, err);
    output = out.str() + err.str();
    return status;
}

}  // namespace fr::test
