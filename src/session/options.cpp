/*
 * Turns the command line into an Options value or a single error message, and picks a data folder
 * when none is named. parse_options walks the arguments once from left to right, sends numeric
 * values through parse_number and parse_size, and gives up at the first bad one. A repeated option
 * keeps its last value. Nothing is printed and no file is touched here; the caller acts on the
 * result.
 */
#include "session/options.hpp"

#include <charconv>
#include <cstdlib>

namespace fr {

namespace {

// Succeeds only when the whole text is one number that fits T: "12" passes, "12a" leaves end short
// of the last character, "+5" is refused by from_chars, and an overflow sets ec.
template <class T>
bool parse_number(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x': "720x1280" gives 720 and 1280, "720x" fails on its empty half, and
// "1x2x3" fails because "2x3" is not a number. w may already be overwritten when this returns
// false.
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return parse_number(text.substr(0, x), w) && parse_number(text.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

std::string usage_text() {
    // The defaults are typed by hand: 60 and 720x1280 come from Options, the autopilot's single
    // level from RunPolicy::set_input. Change them together.
    return "usage: frostrun [options]\n"
           "  --headless          run without a window (the default when no display is available)\n"
           "  --frames N          stop after N frames\n"
           "  --fps N             simulated frames per second when headless (default 60)\n"
           "  --seed N            random seed (default: a fresh one, printed on the first line)\n"
           "  --data-dir DIR      where saves live (default $XDG_DATA_HOME/frostrun, else\n"
           "                      ~/.local/share/frostrun)\n"
           "  --input FILE        replay an input script\n"
           "  --record FILE       write this run's input as an input script\n"
           "  --screen WxH        pointer coordinate space in pixels (default 720x1280)\n"
           "  --ad-config FILE    settings of the simulated ad network (default data/ads.json)\n"
           "  --autopilot         let the autopilot play\n"
           "  --no-steering       the autopilot taps and clicks but never steers (implies --autopilot)\n"
           "  --levels N          play N levels, then stop (default with --autopilot: 1); each level\n"
           "                      prints a result line, the run a summary line\n"
           "  --help              show this text\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
    Options o;
    auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop's own ++i then steps past it: with "--fps" at index
        // 2, it reads index 3 and the loop goes on at 4. False means the option was the last
        // argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad argument behind it still gives an error.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = o.headless_forced = true;
        } else if (a == "--frames") {
            int n = 0;
            if (!value(v) || !parse_number(v, n) || n < 0) return fail("--frames takes a whole number >= 0");
            o.frames = n;
        } else if (a == "--fps") {
            if (!value(v) || !parse_number(v, o.fps) || o.fps < 1 || o.fps > 1000)
                return fail("--fps takes a whole number from 1 to 1000");
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            // The type is unsigned, so from_chars refuses "-1" instead of wrapping it round.
            if (!value(v) || !parse_number(v, s)) return fail("--seed takes a whole number >= 0");
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir takes a folder");
            o.data_dir = v;
        } else if (a == "--input") {
            if (!value(v) || v.empty()) return fail("--input takes a file");
            o.input_script = v;
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return fail("--record takes a file");
            o.record_script = v;
        } else if (a == "--ad-config") {
            if (!value(v) || v.empty()) return fail("--ad-config takes a file");
            o.ad_config = v;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--no-steering") {
            o.autopilot = true;
            o.steering = false;
        } else if (a == "--levels") {
            int n = 0;
            if (!value(v) || !parse_number(v, n) || n < 1 || n > 1000000)
                return fail("--levels takes a whole number from 1 to 1000000");
            o.levels = n;
        } else if (a == "--screen") {
            if (!value(v) || !parse_size(v, o.screen_width, o.screen_height))
                return fail("--screen takes WIDTHxHEIGHT, e.g. 720x1280");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Checked after the loop, so the order of the two options does not matter and --no-steering,
    // which sets autopilot, is covered too.
    if (o.autopilot && !o.input_script.empty())
        return fail("--autopilot and --input cannot be used together");
    return {o, ""};
}

std::filesystem::path default_data_dir() {
    // A variable that is set but empty counts as unset; otherwise the path would become relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "frostrun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "frostrun";
    return "frostrun-data";
}

}  // namespace fr
