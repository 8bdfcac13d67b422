/*
 * Formats log lines and hands them to stderr, the sink and the capture, in that order and as far
 * as each is switched on. The capture grows to its capacity, then becomes a ring overwritten at
 * head_. Code that needs the lines in order calls unwrap first, which brings head_ back to 0.
 */
#include "engine/base/log.hpp"

#include <algorithm>
#include <cstdio>

namespace fr {

const char* Log::level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string Log::format(const LogLine& line) {
    // %.3f of the largest double is about 310 characters.
    char prefix[400];
    int n =
        std::snprintf(prefix, sizeof prefix, "%d %.3f %s ", line.frame, line.time, level_name(line.level));
    // snprintf returns the length it wanted, so that is capped to what the buffer holds; a
    // negative result gives an empty prefix.
    std::string out(prefix, n > 0 ? std::min<std::size_t>(n, sizeof prefix - 1) : 0);
    out += line.text;
    return out;
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line;
    if (clock_) clock_(line.frame, line.time);
    line.level = level;
    line.text = std::string(text);

    if (echo_) {
        std::string s = format(line);
        s += '\n';
        std::fwrite(s.data(), 1, s.size(), stderr);
    }
    if (sink_) sink_(line);

    if (capacity_ == 0) return;
    if (lines_.size() < capacity_) {
        lines_.push_back(std::move(line));
    } else {
        // With capacity 3 and a, b, c held, d replaces a and head_ becomes 1; unwrap later turns
        // d, b, c into b, c, d.
        lines_[head_] = std::move(line);
        head_ = (head_ + 1) % capacity_;
    }
}

void Log::unwrap() const {
    if (head_ == 0) return;
    std::rotate(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(head_), lines_.end());
    head_ = 0;
}

const std::vector<LogLine>& Log::lines() const {
    unwrap();
    return lines_;
}

void Log::clear() {
    lines_.clear();
    head_ = 0;
}

int Log::count(std::string_view exact_text) const {
    int n = 0;
    // Order does not matter for counting, so the ring is left as it is.
    for (const LogLine& l : lines_) {
        if (l.text == exact_text) ++n;
    }
    return n;
}

void Log::set_capacity(std::size_t max_lines) {
    // Puts the oldest lines at the front, where the erase drops them, and leaves head_ at 0 so
    // that a larger capacity can append again.
    unwrap();
    if (lines_.size() > max_lines) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - max_lines));
    }
    capacity_ = max_lines;
}

std::string escaped_for_log(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string json_error_for_log(std::string_view what) {
    const auto p = what.find("] ");
    return escaped_for_log(p == std::string_view::npos ? what : what.substr(p + 2));
}

}  // namespace fr
