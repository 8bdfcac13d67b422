// One run of the game in a window (or offscreen with SDL_VIDEODRIVER=offscreen): the desktop's frame
// loop over WindowGame, with the command line's screenshots, level results and frame statistics.
//
// Every frame advances the game by the same 1/fps seconds (60 unless --fps says otherwise), so a window
// run is as repeatable as a headless one and its recording replays headless to the same game; the wall
// clock only paces the frames for a person and measures them for --stats, and nothing in the game reads
// it. Level results and the summary print as in a headless run when --levels or --autopilot is given.
//
// Choices: offscreen, frames are not paced and a run without --frames or --levels stops as a headless
// run would (at the end of its input script, else after ten seconds; the autopilot plays one level), or
// after its last screenshot. In a real window the run goes on until the window is closed.
#pragma once

#include <iosfwd>

#include "session/options.hpp"
#include "hosts/desktop/window_options.hpp"

namespace fr {

// Whether a window can open here: a display, or SDL_VIDEODRIVER=offscreen.
bool window_available();

// Returns the process exit status.
int run_window(const Options& options, const WindowOptions& window, std::ostream& out, std::ostream& err);

}  // namespace fr
