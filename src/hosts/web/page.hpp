// The page around the game: the canvas's size, the page's visibility, new tabs, and the marks the page
// keeps for its tests. Thin calls into the page's script (shell.html); nothing here holds game state.
#pragma once

#include <glm/glm.hpp>
#include <string>

namespace fr::web {

// The canvas's size in CSS pixels and the device's pixels per CSS pixel.
glm::vec2 canvas_css_size();
double device_pixel_ratio();
// Sets the canvas's drawing buffer when it differs; true when it changed.
bool set_canvas_pixels(glm::ivec2 pixels);

bool page_hidden();

// Opens the link in a new tab; when the browser blocks the pop-up, the page offers the link to tap.
void open_in_new_tab(const std::string& url);

// Tells the page that the first frame is on screen (it notes the time since navigation).
void mark_first_frame();

// Resumes the audio contexts the browser holds suspended until the first touch, click or key.
void resume_audio();
// Silences the page's sound while it is hidden; the return resumes only what was playing before.
void suspend_audio_while_hidden(bool hidden);

}  // namespace fr::web
