// Window: the SDL2 window with its OpenGL ES 3.0 context, or the same thing offscreen
// (SDL_VIDEODRIVER=offscreen gives a GLES 3 context through EGL without any display server).
//
// Choices: the window is resizable and starts at the size asked for (clamped to 64..16384 pixels);
// fullscreen uses the desktop's mode. Swap interval 1 (vsync) is asked for; where the driver refuses,
// paced() says the caller must pace frames itself. Touch events are not turned into mouse events (the
// game's input handles fingers itself).
#pragma once

#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace fr {

struct WindowConfig {
    std::string title = "frostrun";
    glm::ivec2 size{720, 1280};
    bool fullscreen = false;
};

class Window {
public:
    // Empty, with the reason in `error`, when SDL or the GL context cannot start.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& video_driver() const { return driver_; }
    std::string gl_description() const;  // version and renderer strings
    bool vsync() const { return vsync_; }
    bool offscreen() const { return driver_ == "offscreen"; }

    glm::ivec2 drawable_size() const;  // framebuffer pixels
    glm::ivec2 window_size() const;    // window points (what mouse events use)
    SDL_Window* handle() const { return window_; }
    void swap();

    // The framebuffer as tightly packed RGBA rows, top row first.
    std::vector<unsigned char> read_pixels(glm::ivec2& size) const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string driver_;
    bool vsync_ = false;
};

// Writes RGBA rows (top first) as a PNG; false when the file cannot be written.
bool write_png(const std::string& path, glm::ivec2 size, const std::vector<unsigned char>& rgba);

}  // namespace fr
