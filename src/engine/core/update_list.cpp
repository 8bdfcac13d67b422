#include "engine/core/update_list.hpp"

namespace fr {

void UpdateList::add(Component& c) {
    std::uint8_t& m = mark(c);
    if (m == Live) return;
    if (m == Stale) {
        m = Live;  // its place in items_ was kept
        --stale_;
        return;
    }
    m = Live;
    const auto at = std::upper_bound(items_.begin(), items_.end(), &c, runs_before);
    const auto index = static_cast<std::size_t>(at - items_.begin());
    items_.insert(at, &c);
    // Switched on during a walk, before the component being called: its turn comes in the next walk.
    // (After it, its turn in this walk is still ahead.)
    if (walking_ && index < cursor_ + 1) ++cursor_;
}

void UpdateList::remove(Component& c) {
    std::uint8_t& m = mark(c);
    if (m == Live) {
        m = Stale;
        ++stale_;
    }
}

void UpdateList::forget(Component& c) {
    if (mark(c) == Absent) return;
    if (mark(c) == Stale) --stale_;
    mark(c) = Absent;
    // Listed at its place in the order, so a search finds it.
    auto it = std::lower_bound(items_.begin(), items_.end(), &c, runs_before);
    if (it == items_.end() || *it != &c) it = std::find(items_.begin(), items_.end(), &c);
    if (it == items_.end()) return;
    const auto index = static_cast<std::size_t>(it - items_.begin());
    items_.erase(it);
    if (walking_ && index < cursor_ + 1) --cursor_;
}

void UpdateList::forget_dying() {
    drop_if([](const Component* c) { return c->dying_; });
}

}  // namespace fr
