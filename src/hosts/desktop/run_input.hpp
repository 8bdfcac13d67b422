// Where a run's input comes from: a replayed input script, the autopilot, or neither (a window's own
// mouse, touch and keys). Shared by the headless runner and the window.
#pragma once

#include <optional>

#include "autopilot/autopilot.hpp"
#include "session/options.hpp"
#include "engine/input/script.hpp"

namespace fr {

struct RunInput {
    std::optional<ScriptInputSource> replay;
    std::optional<Autopilot> autopilot;

    RunInput() = default;
    RunInput(const RunInput&) = delete;  // the engine holds a pointer to the source
    RunInput& operator=(const RunInput&) = delete;

    // The script when there is one, else the autopilot when asked for; frame_seconds is the run's step.
    void attach(Engine& engine, const Options& options, std::optional<InputScript> script,
                float frame_seconds);
    bool scripted() const { return replay.has_value() || autopilot.has_value(); }
};

}  // namespace fr
