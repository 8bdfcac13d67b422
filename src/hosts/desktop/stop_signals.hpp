// StopSignals: while one lives, SIGINT and SIGTERM only ask the run to stop, so it leaves its loop,
// saves and exits instead of dying with unsaved changes.
#pragma once

namespace fr {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop, or 0.
    static int received();
};

}  // namespace fr
