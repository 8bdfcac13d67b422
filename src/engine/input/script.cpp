/*
 * Turns script text into input events and back. Reading goes from load_input_script() to
 * parse_input_script(), which cuts the text into lines and gives each non-blank one to
 * parse_line(); the first bad line ends the whole parse with an error. Writing goes from
 * InputRecorder through format_input_event(), and save() checks the events before it writes them.
 * ScriptInputSource keeps its events sorted by frame so that it can find one frame by binary
 * search.
 */
#include "engine/input/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

namespace fr {

namespace {

// Carriage return counts as space, so files with Windows line ends parse the same.
constexpr std::string_view kSpace = " \t\r\v\f";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::vector<std::string_view> split_fields(std::string_view s) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        const auto start = s.find_first_not_of(kSpace, at);
        if (start == std::string_view::npos) break;
        // find_first_of gives npos for a field that runs to the end, and min turns that into the
        // size of the text. For "12 down" the fields are [0, 2) and [3, 7).
        const auto end = std::min(s.find_first_of(kSpace, start), s.size());
        fields.push_back(s.substr(start, end - start));
        at = end;
    }
    return fields;
}

bool parse_frame(std::string_view s, int& out) {
    // from_chars would take a minus sign for an int, so the first character has to be a digit.
    // "007" reads as 7, while "12x" fails because the end is not reached, and a number too large
    // for int fails through ec.
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;  // no sign
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool parse_coordinate(std::string_view s, float& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

bool valid_name(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        // Explicit ranges keep the test independent of the locale, unlike isalnum. Spaces and '#'
        // are excluded, so a name stays one field and is not cut off as a comment.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

std::string format_float(float v) {
    char buf[64];
    // Without a precision argument to_chars writes the shortest text that from_chars reads back to
    // the same float, so 0.1f becomes "0.1".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return "0";  // cannot happen with this buffer size
    return std::string(buf, end);
}

// Why an event cannot be written as a script line that reads back the same; empty when it can.
std::string unwritable_reason(const InputEvent& e) {
    if (e.frame < 0) return "negative frame";
    switch (e.kind) {
        case InputEvent::Kind::Down:
        case InputEvent::Kind::Move:
        case InputEvent::Kind::Up:
            if (!std::isfinite(e.x) || !std::isfinite(e.y)) return "coordinate is not a finite number";
            return {};
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
        case InputEvent::Kind::Click:
            if (!valid_name(e.name))
                return "name \"" + e.name + "\" is not one token of letters, digits, _ or -";
            return {};
    }
    return "unknown event kind";
}

struct LineParse {
    std::optional<InputEvent> event;
    std::string problem;  // set when event is empty
};

LineParse parse_line(std::string_view line) {
    const auto fields = split_fields(line);
    const std::string got = ", got \"" + std::string(line) + "\"";
    const auto fail = [&](std::string_view what) { return LineParse{std::nullopt, std::string(what) + got}; };
    // Two fields are needed before fields[1] can be read; the branches below then check their own
    // exact count, so extra fields are errors too.
    if (fields.size() < 2) {
        return fail("expected 'F down|move|up X Y', 'F key NAME down|up' or 'F click NAME'");
    }

    InputEvent e;
    if (!parse_frame(fields[0], e.frame)) return fail("expected a frame number (a whole number >= 0)");

    const std::string_view verb = fields[1];
    if (verb == "down" || verb == "move" || verb == "up") {
        const std::string form = "expected 'F " + std::string(verb) + " X Y'";
        if (fields.size() != 4) return fail(form);
        if (!parse_coordinate(fields[2], e.x) || !parse_coordinate(fields[3], e.y)) return fail(form);
        e.kind = verb == "down"   ? InputEvent::Kind::Down
                 : verb == "move" ? InputEvent::Kind::Move
                                  : InputEvent::Kind::Up;
        return {e, {}};
    }
    if (verb == "key") {
        constexpr std::string_view form = "expected 'F key NAME down|up'";
        if (fields.size() != 4 || !valid_name(fields[2])) return fail(form);
        if (fields[3] == "down") {
            e.kind = InputEvent::Kind::KeyDown;
        } else if (fields[3] == "up") {
            e.kind = InputEvent::Kind::KeyUp;
        } else {
            return fail(form);
        }
        e.name = fields[2];
        return {e, {}};
    }
    if (verb == "click") {
        if (fields.size() != 3 || !valid_name(fields[2])) return fail("expected 'F click NAME'");
        e.kind = InputEvent::Kind::Click;
        e.name = fields[2];
        return {e, {}};
    }
    return fail("unknown event '" + std::string(verb) + "' (expected down, move, up, key or click)");
}

}  // namespace

std::optional<InputScript> parse_input_script(std::string_view text, std::string& error) {
    InputScript script;
    int line_number = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        // Without a newline the last line ends at text.size(); at then becomes size + 1 and ends
        // the loop. Text that ends in a newline gives one more empty line, which is skipped.
        const auto newline = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        ++line_number;

        // The comment is cut before trimming, so "12 click ok # go" leaves "12 click ok", and a
        // line with only a comment becomes empty.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;

        LineParse parsed = parse_line(line);
        const std::string where = "input script line " + std::to_string(line_number) + ": ";
        if (!parsed.event) {
            error = where + parsed.problem;
            return std::nullopt;
        }
        // Equal frames are fine and keep their order in the text; only a number smaller than the
        // last accepted one is refused.
        if (!script.events.empty() && parsed.event->frame < script.events.back().frame) {
            error = where + "frame " + std::to_string(parsed.event->frame) + " comes after frame " +
                    std::to_string(script.events.back().frame) + " (frames may not go backwards), got \"" +
                    std::string(line) + "\"";
            return std::nullopt;
        }
        script.events.push_back(std::move(*parsed.event));
    }
    return script;
}

std::optional<InputScript> load_input_script(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read input script \"" + path.string() + "\"";
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    // The last, short read sets the fail state but still has bytes in gcount(), so the count
    // decides when to stop. A 5000-byte file comes as 4096 and then 904 bytes.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {  // a directory, or a read error part way
        error = "cannot read input script \"" + path.string() + "\"";
        return std::nullopt;
    }
    return parse_input_script(text, error);
}

std::string format_input_event(const InputEvent& e) {
    std::string line = std::to_string(e.frame) + " ";
    const auto at = [&](std::string_view verb) {
        return line + std::string(verb) + " " + format_float(e.x) + " " + format_float(e.y);
    };
    switch (e.kind) {
        case InputEvent::Kind::Down:
            return at("down");
        case InputEvent::Kind::Move:
            return at("move");
        case InputEvent::Kind::Up:
            return at("up");
        case InputEvent::Kind::KeyDown:
            return line + "key " + e.name + " down";
        case InputEvent::Kind::KeyUp:
            return line + "key " + e.name + " up";
        case InputEvent::Kind::Click:
            return line + "click " + e.name;
    }
    return line + "unknown";
}

ScriptInputSource::ScriptInputSource(InputScript script) : script_(std::move(script)) {
    // Both functions below depend on this order: equal_range needs sorted frames and finished()
    // reads the last one. A stable sort keeps events of one frame in their given order.
    std::stable_sort(script_.events.begin(), script_.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
}

void ScriptInputSource::events_for_frame(int frame, std::vector<InputEvent>& out) {
    const auto by_frame = [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; };
    InputEvent key;
    key.frame = frame;
    // Only the frame of key is compared. A frame with no events gives an empty range, and out is
    // left as it was.
    const auto [first, last] = std::equal_range(script_.events.begin(), script_.events.end(), key, by_frame);
    out.insert(out.end(), first, last);
}

bool ScriptInputSource::finished(int frame) const {
    return script_.events.empty() || frame > script_.events.back().frame;
}

std::string InputRecorder::text() const {
    std::string out = "# frostrun input script (recorded): frame event arguments, one event a line\n";
    for (const InputEvent& e : events_) {
        out += format_input_event(e);
        out += '\n';
    }
    return out;
}

bool InputRecorder::save(const std::filesystem::path& path, std::string& error) const {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const InputEvent& e = events_[i];
        std::string why = unwritable_reason(e);
        if (why.empty() && i > 0 && e.frame < events_[i - 1].frame) why = "frame goes backwards";
        if (!why.empty()) {
            error = "cannot record input event " + std::to_string(i + 1) + " (\"" + format_input_event(e) +
                    "\"): " + why;
            return false;
        }
    }
    // The file is opened only after every event has passed, as trunc would otherwise empty an
    // existing script on a refused save.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << text();
        // Closing flushes the buffer, so a write that fails only then still shows in the check
        // below.
        out.close();
    }
    if (!out) {
        error = "cannot write input script \"" + path.string() + "\"";
        return false;
    }
    return true;
}

}  // namespace fr
