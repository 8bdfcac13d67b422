// The exit statuses of the frostrun executable, as README lists them.
#pragma once

namespace fr {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;         // the scene, a screenshot or a recording could not be handled
constexpr int kExitBadOptions = 2;     // bad options or a bad input script
constexpr int kExitFolderInUse = 3;    // another game holds the data folder
constexpr int kExitNotSaved = 4;       // the run's progress could not be saved
// A run stopped by SIGINT or SIGTERM saves and exits with 128 + the signal's number.

}  // namespace fr
