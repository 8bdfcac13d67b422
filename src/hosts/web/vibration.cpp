#include "hosts/web/vibration.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

#include "engine/media/haptics.hpp"

namespace fr::web {

namespace {

// Patterns are short (a pulse, or on-off-on), so they travel as three numbers.
EM_JS(void, fr_page_vibrate, (int on, int off, int again, int count), {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
    try {
        navigator.vibrate([on, off, again].slice(0, count));
    } catch (e) {
    }
});

}  // namespace

void install_vibration(Engine& engine) {
    engine.service<HapticsService>().set_hook([](const std::vector<int>& pattern) {
        const auto at = [&](std::size_t i) { return i < pattern.size() ? pattern[i] : 0; };
        fr_page_vibrate(at(0), at(1), at(2), static_cast<int>(std::min<std::size_t>(pattern.size(), 3)));
    });
}

}  // namespace fr::web
