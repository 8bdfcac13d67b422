// Input scripts: a run's input as text, one event a line, so a run can be replayed or written by hand.
//
//   # comment (from '#' to the end of the line); blank lines are ignored
//   F down X Y        F move X Y        F up X Y
//   F key NAME down   F key NAME up     F click NAME
//
// F is the frame (a whole number >= 0) at whose start the event applies; frames never go backwards and
// events of one frame keep their order. X Y are pixel coordinates (finite numbers, '.' as the decimal
// point whatever the locale). NAME is one token of letters, digits, '_' and '-'. A script with any bad
// line is rejected as a whole, before the run starts.
//
// Recorded numbers are written in the shortest form that reads back to the same float, so a recorded
// run replays bit for bit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.hpp"

namespace fr {

struct InputScript {
    std::vector<InputEvent> events;  // frames never decrease
};

// Error text names the 1-based line, e.g.: input script line 7: expected 'F down X Y', got "12 down x".
std::optional<InputScript> parse_input_script(std::string_view text, std::string& error);
std::optional<InputScript> load_input_script(const std::filesystem::path& path, std::string& error);

// One line of the script, without the newline.
std::string format_input_event(const InputEvent& e);

// Replays a script: the events of frame F are handed out when frame F is asked for, in any order of
// asking and as often as asked.
class ScriptInputSource : public InputSource {
public:
    // A hand-built script whose frames go backwards is put in frame order (stable) first.
    explicit ScriptInputSource(InputScript script);
    void events_for_frame(int frame, std::vector<InputEvent>& out) override;
    // True once `frame` is past the frame of the last event (at once for an empty script).
    bool finished(int frame) const override;
    const InputScript& script() const { return script_; }

private:
    InputScript script_;
};

// Collects the events the engine applied and writes them as a script.
class InputRecorder {
public:
    void add(const InputEvent& e) { events_.push_back(e); }
    void clear() { events_.clear(); }
    const std::vector<InputEvent>& events() const { return events_; }

    // The script text, starting with a header comment line.
    std::string text() const;
    // Refuses, with the reason in `error`, to write a script that would not read back: an event with a bad
    // name, a coordinate that is not finite, or a frame that is negative or goes backwards.
    bool save(const std::filesystem::path& path, std::string& error) const;

private:
    std::vector<InputEvent> events_;
};

}  // namespace fr
