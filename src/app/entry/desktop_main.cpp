// The frostrun executable: parses options and runs the game headless (the window comes later).
#include <iostream>

#include "app/headless_run.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const fr::ParsedOptions parsed = fr::parse_options(args);
    if (!parsed.options) {
        std::cerr << "frostrun: " << parsed.error << "\n" << fr::usage_text();
        return 2;
    }
    if (parsed.options->help) {
        std::cout << fr::usage_text();
        return 0;
    }
    return fr::run_headless(*parsed.options, std::cout, std::cerr);
}
