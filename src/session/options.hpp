// Command-line options of the frostrun executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fr {

struct Options {
    bool headless = false;
    bool headless_forced = false;  // given on the command line (else chosen when no display exists)
    std::optional<int> frames;     // stop after this many frames
    int fps = 60;                  // simulated frame rate when headless
    std::optional<std::uint64_t> seed;
    std::filesystem::path data_dir;  // empty: the default location
    std::filesystem::path input_script;
    std::filesystem::path record_script;
    std::filesystem::path ad_config;  // empty: data/ads.json
    bool autopilot = false;           // the autopilot plays
    bool steering = true;             // false: the autopilot only taps and clicks, never drags
    std::optional<int> levels;        // stop once this many levels have been played and left
    int screen_width = 720, screen_height = 1280;
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;  // empty on error
    std::string error;               // what was wrong, for the usage message
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();

// --data-dir, else $XDG_DATA_HOME/frostrun, else ~/.local/share/frostrun (else ./frostrun-data).
std::filesystem::path default_data_dir();

}  // namespace fr
