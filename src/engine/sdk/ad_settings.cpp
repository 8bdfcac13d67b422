/*
 * Turns JSON text into an AdSettings by starting from the struct's defaults and overwriting one
 * setting at a time, so a bad entry costs only itself. load_ad_settings reads the whole file and
 * hands its text to parse_ad_settings, which sends the numeric keys through read_number. Malformed
 * JSON is caught and logged, and the caller then gets plain defaults.
 */
#include "engine/sdk/ad_settings.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/log.hpp"

namespace fr {

namespace {

bool known_error_code(const std::string& code) {
    // The match is exact and case-sensitive; one code outside this list makes the parser refuse
    // the whole load_errors table.
    return code == "NO_FILL" || code == "NETWORK_ERROR" || code == "TIMEOUT";
}

// A finite number within [lo, hi], else a logged complaint and false.
bool read_number(const nlohmann::json& value, const std::string& key, double lo, double hi, double& out,
                 Log& log, std::string_view source) {
    // The type test has to come first: get<double>() throws on a string, and this runs outside the
    // parser's try block. Both bounds are accepted.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < lo ||
        value.get<double>() > hi) {
        std::ostringstream msg;
        // out has not been touched yet, so the message shows the value that stays. A fill_rate of
        // 1.5 logs "from 0 to 1; keeping 0.9" and leaves 0.9 in place.
        msg << source << ": \"" << key << "\" must be a number from " << lo << " to " << hi << "; keeping "
            << out;
        log.error(msg.str());
        return false;
    }
    out = value.get<double>();
    return true;
}

}  // namespace

AdSettings parse_ad_settings(std::string_view text, Log& log, std::string_view source) {
    AdSettings s;
    const std::string where(source);
    nlohmann::json doc;
    // out_of_range derives from json::exception, so its handler must stand first or it would never
    // run. It catches numbers too large for a double, such as 1e999.
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::out_of_range& e) {
        log.error(where + ": a number is out of range (" + json_error_for_log(e.what()) + "); using the default ad settings");
        return s;
    } catch (const nlohmann::json::exception& e) {
        log.error(where + ": not valid JSON (" + json_error_for_log(e.what()) + "); using the default ad settings");
        return s;
    }
    // An array or a bare number is valid JSON and gets past the parse. Without this check an
    // array's indexes would be treated as unknown setting names.
    if (!doc.is_object()) {
        log.error(where + ": holds a JSON " + doc.type_name() + ", not an object; using the default ad settings");
        return s;
    }
    constexpr double kLongest = 3600;  // an hour: anything longer is a typo
    // The result of read_number is ignored here because a refused value has already been logged
    // and its field left alone.
    for (auto& [key, value] : doc.items()) {
        if (key == "start_delay_s") {
            read_number(value, key, 0, kLongest, s.start_delay_s, log, where);
        } else if (key == "load_latency_s") {
            read_number(value, key, 0, kLongest, s.load_latency_s, log, where);
        } else if (key == "fill_rate") {
            read_number(value, key, 0, 1, s.fill_rate, log, where);
        } else if (key == "display_failure_rate") {
            read_number(value, key, 0, 1, s.display_failure_rate, log, where);
        } else if (key == "ad_length_s") {
            read_number(value, key, 0, kLongest, s.ad_length_s, log, where);
        } else if (key == "close_control_after_s") {
            read_number(value, key, 0, kLongest, s.close_control_after_s, log, where);
        } else if (key == "headless_close_after_s") {
            read_number(value, key, 0, kLongest, s.headless_close_after_s, log, where);
        } else if (key == "headless_watches_to_end") {
            if (value.is_boolean()) {
                s.headless_watches_to_end = value.get<bool>();
            } else {
                log.error(where + ": \"headless_watches_to_end\" must be true or false; keeping " +
                          (s.headless_watches_to_end ? "true" : "false"));
            }
        } else if (key == "load_errors") {
            // Entries gather in a local list so the table is replaced as a whole or not at all.
            // {"NO_FILL": 3, "TIMEOUT": 1} totals 4 and replaces all three defaults, leaving no
            // NETWORK_ERROR entry.
            std::vector<AdLoadError> errors;
            bool ok = value.is_object() && !value.empty();
            double total = 0;
            if (ok) {
                for (auto& [code, weight] : value.items()) {
                    if (!known_error_code(code) || !weight.is_number() ||
                        !std::isfinite(weight.get<double>()) || weight.get<double>() < 0) {
                        ok = false;
                        break;
                    }
                    errors.push_back({code, weight.get<double>()});
                    total += weight.get<double>();
                }
            }
            // Single weights may be 0, but a table whose weights sum to 0 gives a weighted draw
            // nothing to pick from, so it is refused.
            if (ok && total > 0) {
                s.load_errors = std::move(errors);
            } else {
                log.error(
                    where +
                    ": \"load_errors\" must map NO_FILL, NETWORK_ERROR or TIMEOUT to weights that are not "
                    "negative and not all zero; keeping the defaults");
            }
        } else {
            log.warning(where + ": unknown setting \"" + key + "\" ignored");
        }
    }
    return s;
}

AdSettings load_ad_settings(const std::filesystem::path& file, Log& log) {
    std::error_code ec;
    // Some platforms let a stream open a folder, which would then show up as a confusing JSON
    // error. With ec the test does not throw, and a missing file falls through to the open failure
    // below.
    if (std::filesystem::is_directory(file, ec)) {
        log.error("The ad settings path " + file.string() + " is a folder, not a file; using the default ad settings");
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.error("Cannot read the ad settings file " + file.string() + "; using the default ad settings");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_ad_settings(text.str(), log, file.filename().string());
}

}  // namespace fr
