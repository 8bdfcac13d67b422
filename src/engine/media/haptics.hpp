// HapticsService: short vibration pulses where the host can vibrate. The game asks for a pattern (on and
// off times in milliseconds, starting with on, as a phone's vibration call takes them); the service
// passes it to the host's hook while it is enabled and drops it while it is not (the vibration switch).
//
// Hosts install the hook at start-up (the browser's vibration call); without one, nothing vibrates, as on
// the desktop and headless. Either way the service counts what it sent, so tests can read it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr {

class HapticsService : public EngineService {
public:
    using Hook = std::function<void(const std::vector<int>& pattern_ms)>;

    explicit HapticsService(Engine&) {}

    void set_hook(Hook hook) { hook_ = std::move(hook); }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // Nothing happens while disabled or for an empty pattern; times are clamped to 0..1000 ms.
    void vibrate(std::vector<int> pattern_ms) {
        if (!enabled_ || pattern_ms.empty()) return;
        for (int& ms : pattern_ms) ms = ms < 0 ? 0 : ms > 1000 ? 1000 : ms;
        ++sent_;
        last_ = pattern_ms;
        if (hook_) hook_(last_);
    }
    int sent() const { return sent_; }
    const std::vector<int>& last() const { return last_; }

private:
    Hook hook_;
    bool enabled_ = true;
    int sent_ = 0;
    std::vector<int> last_;
};

}  // namespace fr
