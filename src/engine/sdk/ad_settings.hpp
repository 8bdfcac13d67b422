// AdSettings: how the simulated ad-mediation SDK behaves, read from data/ads.json or the file given with
// --ad-config. Every time is in seconds of real (unscaled) time.
//
// Choices: a failed load draws its error code from load_errors by weight; a full-screen ad "plays" for
// ad_length_s (the time left the overlay shows) and a person may close it once the close control shows,
// after close_control_after_s; a rewarded ad closed by a person pays only when it played to the end.
// Without a person (headless) the viewer closes the ad after headless_close_after_s, and
// headless_watches_to_end alone decides whether it counts as watched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

class Log;

struct AdLoadError {
    std::string code;  // "NO_FILL", "NETWORK_ERROR" or "TIMEOUT"
    double weight = 1;
};

struct AdSettings {
    double start_delay_s = 1.0;          // start() to the initialised event
    double load_latency_s = 1.5;         // load() to loaded / load failed
    double fill_rate = 0.9;              // share of loads that get an ad
    double display_failure_rate = 0.02;  // share of shows that fail to display
    std::vector<AdLoadError> load_errors = {{"NO_FILL", 8}, {"NETWORK_ERROR", 1}, {"TIMEOUT", 1}};
    double ad_length_s = 5.0;
    double close_control_after_s = 2.0;
    double headless_close_after_s = 6.0;
    bool headless_watches_to_end = true;
};

// Reads settings from JSON text. Missing keys keep their defaults; a bad value or an unknown key is
// reported in the log and skipped; text that is not a JSON object gives the defaults with an error line.
AdSettings parse_ad_settings(std::string_view text, Log& log, std::string_view source = "ad settings");
// The same from a file; a file that cannot be read gives the defaults with an error line.
AdSettings load_ad_settings(const std::filesystem::path& file, Log& log);

}  // namespace fr
