// Log: the engine's debug log. Lines go to stderr (switchable), to an optional extra sink, and to a
// bounded in-memory capture that tests read. Each line carries the frame and scaled time at which it
// was written; the engine supplies both through a clock hook (frame 0, time 0 without one).
//
// Choices: the capture keeps the newest lines up to its capacity (default 100000) and drops the oldest;
// the sink sees every line, whether or not echo is on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    int frame = 0;
    double time = 0.0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    using Clock = std::function<void(int& frame, double& time)>;
    using Sink = std::function<void(const LogLine&)>;
    static constexpr std::size_t kDefaultCapacity = 100000;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    void set_clock(Clock clock) { clock_ = std::move(clock); }
    void set_echo(bool on) { echo_ = on; }
    bool echo() const { return echo_; }
    void set_sink(Sink sink) { sink_ = std::move(sink); }

    // Capture, oldest first.
    const std::vector<LogLine>& lines() const;
    void clear();
    bool contains(std::string_view exact_text) const { return count(exact_text) > 0; }
    int count(std::string_view exact_text) const;
    void set_capacity(std::size_t max_lines);
    std::size_t capacity() const { return capacity_; }

    // "FRAME TIME LEVEL TEXT", time with three decimals, e.g. "12 0.200 warning Low fuel".
    static std::string format(const LogLine& line);
    static const char* level_name(LogLevel level);

private:
    void unwrap() const;

    Clock clock_;
    Sink sink_;
    bool echo_ = true;
    std::size_t capacity_ = kDefaultCapacity;
    // Once full, the capture is a ring whose oldest line sits at head_; lines() rotates it back into
    // order on demand so writing stays O(1) in long runs.
    mutable std::vector<LogLine> lines_;
    mutable std::size_t head_ = 0;
};

// Bytes quoted in a log line: printable ASCII as it is, everything else (and '\\') as \xNN, so a line
// never carries raw control characters or broken UTF-8.
std::string escaped_for_log(std::string_view bytes);
// A JSON reader's exception message for a log line: its "[json.exception...] " tag dropped (the reader
// quotes the input raw), the rest escaped.
std::string json_error_for_log(std::string_view what);

}  // namespace fr
