// One run of the game without a window: a simulated clock advances 1/fps per frame, never the wall clock.
#pragma once

#include <iosfwd>

#include "app/options.hpp"

namespace fr {

// Returns the process exit status.
int run_headless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace fr
