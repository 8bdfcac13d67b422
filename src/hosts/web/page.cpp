/*
 * Connects the game's C++ code to the browser page, partly through Emscripten's HTML5 calls and
 * partly through small embedded JavaScript functions. The public functions convert their arguments
 * and forward them. The only state kept between calls is a flag set on each audio context, which
 * pairs a suspension with its later resumption.
 */
#include "hosts/web/page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace fr::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// clang-format off
EM_JS(void, fr_page_open_tab, (const char* url), {
    const link = UTF8ToString(url);
    const tab = window.open(link, "_blank");
    if (tab) {
        // Cuts the new page's link back to this one. Passing "noopener" to window.open would do
        // that too, but it makes the call return null, which here means a blocked pop-up.
        tab.opener = null;
    } else if (window.frostrunPage) {
        window.frostrunPage.offerLink(link);
    }
});
EM_JS(void, fr_page_first_frame, (), {
    if (window.frostrunPage) window.frostrunPage.firstFrame();
});
EM_JS(void, fr_page_resume_audio, (), {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (const id in AL.contexts) {
        const ctx = AL.contexts[id];
        if (ctx && ctx.audioCtx && ctx.audioCtx.state === "suspended") ctx.audioCtx.resume();
    }
});
EM_JS(void, fr_page_hide_audio, (int hidden), {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (const id in AL.contexts) {
        const ctx = AL.contexts[id];
        if (!ctx || !ctx.audioCtx) continue;
        // Only a context that was running is suspended and flagged. One still waiting for the
        // player's first gesture has no flag, so showing the page again does not try to start it.
        if (hidden && ctx.audioCtx.state === "running") {
            ctx.frHiddenWhileRunning = true;
            ctx.audioCtx.suspend();
        } else if (!hidden && ctx.frHiddenWhileRunning) {
            ctx.frHiddenWhileRunning = false;
            ctx.audioCtx.resume();
        }
    }
});
// clang-format on

}  // namespace

glm::vec2 canvas_css_size() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

double device_pixel_ratio() {
    const double r = emscripten_get_device_pixel_ratio();
    // A ratio that is zero or negative falls back to 1, so callers can multiply by it.
    return r > 0 ? r : 1.0;
}

bool set_canvas_pixels(glm::ivec2 pixels) {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    // Setting a canvas's size clears its drawing buffer even when the size is the same, so an
    // unchanged size is left alone.
    if (w == pixels.x && h == pixels.y) return false;
    emscripten_set_canvas_element_size(kCanvas, pixels.x, pixels.y);
    return true;
}

bool page_hidden() {
    EmscriptenVisibilityChangeEvent v{};
    // If the browser cannot report visibility, the page counts as visible and the game keeps
    // running.
    if (emscripten_get_visibility_status(&v) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    return v.hidden != 0;
}

void open_in_new_tab(const std::string& url) {
    fr_page_open_tab(url.c_str());
}

void mark_first_frame() {
    fr_page_first_frame();
}

void resume_audio() {
    fr_page_resume_audio();
}

void suspend_audio_while_hidden(bool hidden) {
    fr_page_hide_audio(hidden ? 1 : 0);
}

}  // namespace fr::web
