/*
 * Keeps progression events in memory and appends each one as a JSON line to a size-capped file.
 * add_progression_event stores the event first, then calls write, which opens, rotates and flushes
 * the stream as needed. The stream stays open between events while file_bytes_ tracks its size. A
 * failed write closes it, so the next event opens it afresh.
 */
#include "engine/sdk/analytics_sdk.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace fr {

const char* progression_status_name(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "?";
}

void AnalyticsSdk::set_data_dir(const std::filesystem::path& dir) {
    if (dir == dir_) return;
    // write opens a file only when the stream is closed, so closing it here is what sends the next
    // event to the new folder.
    out_.close();
    dir_ = dir;
    failing_ = false;
}

std::string AnalyticsSdk::to_json_line(const ProgressionEvent& event) {
    nlohmann::json j;
    j["event"] = "progression";
    j["status"] = progression_status_name(event.status);
    j["progression"] = event.progression;
    j["time"] = event.time;
    j["level"] = event.level ? nlohmann::json(*event.level) : nlohmann::json(nullptr);
    // Names from a scene may hold bytes that are not UTF-8; replace them rather than throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsSdk::add_progression_event(ProgressionStatus status, const std::string& progression) {
    if (initialize_count_ == 0) {
        engine_.log().warning("Analytics: progression event \"" + progression +
                              "\" sent before the SDK was initialised; dropped");
        return;
    }
    ProgressionEvent e;
    e.status = status;
    e.progression = progression;
    e.time = engine_.time();
    if (level_source_) e.level = level_source_();
    // At 1000 events the oldest 500 go, leaving 501 after the push, so the costly shift happens
    // once in 500 events.
    if (events_.size() >= kKeptEvents) events_.erase(events_.begin(), events_.begin() + kKeptEvents / 2);
    events_.push_back(e);
    if (dir_.empty()) return;

    std::string why;
    if (write(to_json_line(e) + "\n", why)) {
        failing_ = false;
    } else {
        // The flag is tested before it is set, so only the first failure in a row is logged.
        if (!failing_) engine_.log().error("Analytics: cannot write " + file().string() + ": " + why);
        failing_ = true;
        out_.close();  // reopen on the next event
    }
}

bool AnalyticsSdk::write(const std::string& line, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The line about to be written counts too: at 262100 bytes, a 100-byte line would pass the
    // 262144 cap, so the file is set aside first.
    if (out_.is_open() && file_bytes_ + line.size() > kMaxFileBytes) {
        out_.close();
        fs::rename(file(), dir_ / kOlderFileName, ec);
        if (ec) {
            why = "cannot set the full file aside: " + ec.message();
            return false;
        }
    }
    if (!out_.is_open()) {
        fs::create_directories(dir_, ec);
        // This must be asked before the open, which creates a missing file.
        const bool created = !fs::exists(file(), ec);
        // Cleared so that a stale error from an earlier call is not reported as the cause.
        errno = 0;
        out_.open(file(), std::ios::out | std::ios::app | std::ios::binary);
        if (!out_.is_open()) {
            why = errno ? std::strerror(errno) : "cannot open the file";
            return false;
        }
        file_bytes_ = created ? 0 : fs::file_size(file(), ec);
        // file_size signals failure with the largest uintmax_t, which is no use as a running
        // total.
        if (ec) file_bytes_ = 0;
    }
    errno = 0;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Without the flush the line could sit in the buffer and a full disk would go unnoticed by the
    // check below.
    out_.flush();
    if (!out_.good()) {
        why = errno ? std::strerror(errno) : "write failed";
        out_.clear();
        out_.close();
        struct stat st {};
        if (::stat(file().c_str(), &st) == 0 && st.st_size == 0) fs::remove(file(), ec);  // a full disk
        return false;
    }
    file_bytes_ += line.size();
    return true;
}

}  // namespace fr
