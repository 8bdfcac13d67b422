/*
 * Opens an SDL window with an OpenGL ES 3.0 context, presents its frames and can save one as a
 * PNG. open() fills in the Window step by step, and a failure part way destroys it, so the
 * destructor has to cope with a missing window or context. read_pixels() belongs before swap(),
 * because the back buffer's content is undefined after a swap. It returns the top-first rows that
 * write_png() expects.
 */
#include "hosts/desktop/window.hpp"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>

namespace fr {

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    // With both conversions off, a finger gives only finger events and the mouse only mouse
    // events, so one touch is not handled twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("video start-up failed: ") + SDL_GetError();
        return nullptr;
    }
    // From here on each early return runs the destructor, which undoes the video start-up. The
    // return above comes before the object exists, as a failed start leaves nothing to undo.
    std::unique_ptr<Window> w(new Window());
    if (const char* driver = SDL_GetCurrentVideoDriver()) w->driver_ = driver;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const glm::ivec2 size = glm::clamp(config.size, glm::ivec2(64), glm::ivec2(16384));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.x, size.y, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // True only where the driver accepts interval 1. Offscreen the first test fails, so vsync is
    // not asked for and the interval is set to 0 instead.
    w->vsync_ = !w->offscreen() && SDL_GL_SetSwapInterval(1) == 0;
    if (w->offscreen()) SDL_GL_SetSwapInterval(0);
    return w;
}

// The context goes before the window it was made for. SDL counts subsystem starts, so the last
// call undoes just the one made in open().
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::gl_description() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

glm::ivec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A zero size becomes 1, so callers can divide by it and read_pixels() has at least one pixel.
    return glm::max(glm::ivec2(w, h), glm::ivec2(1));
}

glm::ivec2 Window::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return glm::max(glm::ivec2(w, h), glm::ivec2(1));
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

std::vector<unsigned char> Window::read_pixels(glm::ivec2& size) const {
    size = drawable_size();
    std::vector<unsigned char> rows(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    // Only the top half is walked, each row changing places with its mirror: of 5 rows, 0 swaps
    // with 4 and 1 with 3, while row 2 stays.
    for (int y = 0; y < size.y / 2; ++y) {
        std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * stride));
    }
    // Blending can leave any alpha in the framebuffer, which would make the PNG partly
    // see-through, so each pixel's fourth byte is made opaque.
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    return rows;
}

bool write_png(const std::string& path, glm::ivec2 size, const std::vector<unsigned char>& rgba) {
    // The encoder reads size.y rows of size.x * 4 bytes without knowing the buffer's length, so a
    // short buffer is refused here; a longer one is accepted.
    if (size.x <= 0 || size.y <= 0 || rgba.size() < static_cast<std::size_t>(size.x) * size.y * 4)
        return false;
    return stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4) != 0;
}

}  // namespace fr
