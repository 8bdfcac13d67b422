// Options that only the window uses: its size, fullscreen, screenshots of chosen frames and frame-time
// statistics. They are taken out of the argument list first; what is left goes to parse_options.
//
// Choices: the i-th --screenshot pairs with the i-th --screenshot-frame, in either order on the line;
// a screenshot without its frame (or the other way round) is an error, as is a frame below 0. Frames
// count the window's frames from 0, the first frame drawn.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace fr {

struct ScreenshotRequest {
    std::filesystem::path file;
    int frame = 0;
};

struct WindowOptions {
    std::optional<glm::ivec2> size;  // --window WxH; empty: fit the display
    bool fullscreen = false;
    std::vector<ScreenshotRequest> screenshots;  // in frame order
    bool stats = false;
};

struct ParsedWindowOptions {
    std::optional<WindowOptions> options;  // empty on error
    std::vector<std::string> rest;         // the arguments not understood here, in order
    std::string error;
};

ParsedWindowOptions parse_window_options(const std::vector<std::string>& args);
std::string window_usage_text();

}  // namespace fr
