#include "engine/core/update_list.hpp"

namespace fr {

void UpdateList::add(Component& c) {
    std::uint8_t& m = mark(c);
    if (m == Live) return;
    if (m == Stale) {
        m = Live;  // its place in items_ was kept; a walk under way has it in its copy already
        --stale_;
        return;
    }
    m = Live;
    items_.insert(std::upper_bound(items_.begin(), items_.end(), &c, runs_before), &c);
    // Switched on during a walk, after the component being called: its turn in this walk is still ahead.
    if (walking_ && cursor_ < walked_.size() && runs_before(walked_[cursor_], &c)) {
        const auto ahead = walked_.begin() + static_cast<std::ptrdiff_t>(cursor_ + 1);
        walked_.insert(std::upper_bound(ahead, walked_.end(), &c, runs_before), &c);
    }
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
    const auto it = std::lower_bound(items_.begin(), items_.end(), &c, runs_before);
    if (it != items_.end() && *it == &c) {
        items_.erase(it);
    } else {
        std::erase(items_, &c);
    }
    if (walking_) std::replace(walked_.begin(), walked_.end(), &c, static_cast<Component*>(nullptr));
}

void UpdateList::forget_dying() {
    drop_if([](const Component* c) { return c->dying_; });
}

}  // namespace fr
