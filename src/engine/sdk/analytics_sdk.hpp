// AnalyticsSdk: a simulated game-analytics SDK. Progression events (start, complete, fail, with one
// progression name) are appended as one JSON object a line to analytics.jsonl in the data folder, e.g.
//   {"event":"progression","level":3,"progression":"Game Launched","status":"start","time":12.5}
// with the scaled game time and the level the host names through its level source (null without one).
// Each line is written and flushed when the event is sent, so a crash loses nothing already reported.
//
// The file is capped: once it passes kMaxFileBytes it becomes analytics.jsonl.1 (replacing an older
// one) and a new file starts, so the folder never holds more than about twice the cap.
//
// Choices: initialising again only counts; an event sent before the first initialise is dropped with a
// warning, as a real SDK drops it; a write failure is logged once per run of failures (again after a
// write has succeeded) and play goes on, and a file still empty after a failed write (a full disk) is
// removed rather than left behind. Without a data folder events are only kept in memory; the
// newest kKeptEvents stay readable through events().
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr {

enum class ProgressionStatus { Start, Complete, Fail };
const char* progression_status_name(ProgressionStatus status);  // "start", "complete", "fail"

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression;
    double time = 0;
    std::optional<int> level;
};

class AnalyticsSdk : public EngineService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOlderFileName = "analytics.jsonl.1";
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;
    static constexpr std::size_t kKeptEvents = 1000;

    explicit AnalyticsSdk(Engine& engine) : engine_(engine) {}

    // The data folder; empty keeps events in memory only.
    void set_data_dir(const std::filesystem::path& dir);
    std::filesystem::path file() const { return dir_.empty() ? std::filesystem::path() : dir_ / kFileName; }
    // Asked at each event for the level being played.
    void set_level_source(std::function<int()> source) { level_source_ = std::move(source); }

    void initialize() { ++initialize_count_; }
    int initialize_count() const { return initialize_count_; }
    void add_progression_event(ProgressionStatus status, const std::string& progression);

    // The newest events of this run, up to kKeptEvents (also those that could not be written).
    const std::vector<ProgressionEvent>& events() const { return events_; }
    static std::string to_json_line(const ProgressionEvent& event);

private:
    bool write(const std::string& line, std::string& why);

    Engine& engine_;
    std::filesystem::path dir_;
    std::function<int()> level_source_;
    int initialize_count_ = 0;
    std::vector<ProgressionEvent> events_;
    std::ofstream out_;
    std::uintmax_t file_bytes_ = 0;  // the open file's size
    bool failing_ = false;
};

}  // namespace fr
