// The frostrun executable: a window where one can open (a display, or SDL_VIDEODRIVER=offscreen) unless
// --headless is given, headless otherwise.
#include <iostream>

#include "hosts/desktop/headless_run.hpp"
#include "hosts/desktop/window_options.hpp"
#include "hosts/desktop/window_run.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The window parser passes arguments it does not know on in rest, so parse_options below must
    // be given window.rest and not args.
    const fr::ParsedWindowOptions window = fr::parse_window_options(args);
    if (!window.options) {
        std::cerr << "frostrun: " << window.error << "\n" << fr::usage_text() << fr::window_usage_text();
        return 2;
    }
    const fr::ParsedOptions parsed = fr::parse_options(window.rest);
    if (!parsed.options) {
        std::cerr << "frostrun: " << parsed.error << "\n" << fr::usage_text() << fr::window_usage_text();
        return 2;
    }
    // Help is answered only after both parsers accept the command line, so a malformed window
    // option beside it still ends with status 2.
    if (parsed.options->help) {
        std::cout << fr::usage_text() << fr::window_usage_text();
        return 0;
    }
    // With headless set, window_available() is not even called. The headless path receives no
    // window options, so they have no effect there.
    if (!parsed.options->headless && fr::window_available()) {
        return fr::run_window(*parsed.options, *window.options, std::cout, std::cerr);
    }
    return fr::run_headless(*parsed.options, std::cout, std::cerr);
}
