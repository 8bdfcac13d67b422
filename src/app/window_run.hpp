// One run of the game in a window (or offscreen with SDL_VIDEODRIVER=offscreen): the desktop's frame
// loop over GameSetup::real_frame, drawing through render/ and playing sound through OpenAL.
//
// Every frame advances the game by the same 1/fps seconds (60 unless --fps says otherwise), so a window
// run is as repeatable as a headless one and its recording replays headless to the same game; the wall
// clock only paces the frames for a person and measures them for --stats, and nothing in the game reads
// it. Offscreen, frames are not paced and the run stops as a headless run would (its --frames, the end
// of its input script, else ten seconds), or after its last screenshot.
//
// Choices: a full-screen ad waits for the person to press its close control, except when an input
// script drives the run (then it closes itself as headless, so the replay matches). Escape clicks the
// "SettingsClose" control when the settings panel shows it, else "Settings".
#pragma once

#include <iosfwd>

#include "app/options.hpp"
#include "app/window_options.hpp"

namespace fr {

// Whether a window can open here: a display, or SDL_VIDEODRIVER=offscreen.
bool window_available();

// Returns the process exit status.
int run_window(const Options& options, const WindowOptions& window, std::ostream& out, std::ostream& err);

}  // namespace fr
