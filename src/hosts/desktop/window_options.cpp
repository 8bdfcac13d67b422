/*
 * Picks the window's options out of the command line and leaves the other arguments, in order, for
 * the next parser. Screenshot files and frame numbers are collected in two lists, then paired by
 * position once the arguments are all read. The first bad value ends the parse with a message, no
 * options and an empty rest.
 */
#include "hosts/desktop/window_options.hpp"

#include <algorithm>
#include <charconv>

namespace fr {

namespace {

// The whole text has to be a number: from_chars stops at the a in "12a", and the end check refuses
// it. Overflow, a leading plus and leading spaces fail too. out may have changed even when this
// returns false, as "12a" stores 12.
bool parse_int(const std::string& text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string window_usage_text() {
    return "window options:\n"
           "  --window WxH        window size in pixels (default: fits the display)\n"
           "  --fullscreen        fill the display\n"
           "  --screenshot FILE   write a PNG of a frame (repeatable; pairs with --screenshot-frame)\n"
           "  --screenshot-frame N  the frame of the matching --screenshot, counted from 0\n"
           "  --stats             print frame-time percentiles at exit\n";
}

ParsedWindowOptions parse_window_options(const std::vector<std::string>& args) {
    ParsedWindowOptions out;
    WindowOptions o;
    std::vector<std::filesystem::path> files;
    std::vector<int> frames;
    auto fail = [&](std::string message) {
        out.options.reset();
        out.rest.clear();
        out.error = std::move(message);
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--window") {
            // A missing value becomes an empty text, which has no x and so gets the same message
            // as a malformed size.
            const std::string v = has_value ? args[++i] : "";
            // Splits at the first x, so "720x1280" gives 720 and 1280, while "720x1280x2" leaves
            // "1280x2" as the height, which parse_int refuses.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parse_int(v.substr(0, x), w) || !parse_int(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384)
                return fail("--window takes WIDTHxHEIGHT from 64x64 to 16384x16384, e.g. 720x1280");
            o.size = glm::ivec2(w, h);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--screenshot") {
            if (!has_value || args[i + 1].empty()) return fail("--screenshot takes a file");
            files.emplace_back(args[++i]);
        } else if (a == "--screenshot-frame") {
            // Starts out negative and is tested for that again after parsing, since parse_int
            // accepts a minus sign.
            int n = -1;
            if (!has_value || !parse_int(args[++i], n) || n < 0)
                return fail("--screenshot-frame takes a whole number >= 0");
            frames.push_back(n);
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            out.rest.push_back(a);
        }
    }
    if (files.size() != frames.size())
        return fail("each --screenshot FILE needs one --screenshot-frame N (got " +
                    std::to_string(files.size()) + " files and " + std::to_string(frames.size()) +
                    " frames)");
    // The nth file goes with the nth frame wherever they stood on the command line: files a.png
    // and b.png with frames 90 and 30 become b.png at 30, then a.png at 90 after the sort.
    for (std::size_t k = 0; k < files.size(); ++k) o.screenshots.push_back({files[k], frames[k]});
    // The sort is stable, so files asked for at the same frame keep their command-line order.
    std::stable_sort(
        o.screenshots.begin(), o.screenshots.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.frame < b.frame; });
    out.options = o;
    return out;
}

}  // namespace fr
