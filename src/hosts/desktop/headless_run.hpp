// One run of the game without a window: a simulated clock advances 1/fps per frame, never the wall clock.
#pragma once

#include <iosfwd>

#include "session/options.hpp"

namespace fr {

// What a run amounted to, for benchmarks.
struct HeadlessStats {
    int frames = 0;                // real frames simulated (also those a full-screen ad covered)
    double simulated_seconds = 0;  // frames x the frame time
};

// Returns the process exit status.
int run_headless(const Options& options, std::ostream& out, std::ostream& err,
                 HeadlessStats* stats = nullptr);

}  // namespace fr
