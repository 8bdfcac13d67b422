// UpdateList: the components one per-frame phase calls (update, or fixed_update), by execution order, then
// creation.
//
// Only components that are enabled on an active object are listed: a scene full of switched-off objects
// (pieces' spare parts, hidden panels) costs nothing per frame. A component leaves when it is disabled and
// comes back at its place in the order when it is enabled again. A walk goes through the list itself and
// keeps its place as hooks switch components on and off or destroy them meanwhile: one switched on during
// a walk that sorts after the component being called is called in that same walk, just as if it had been
// listed all along; one that sorts before it waits for the next walk. A type whose hook turns out to be the
// empty base one leaves for good after its first call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace fr {

// The order of every per-frame walk: execution order, then creation.
inline bool runs_before(const Component* a, const Component* b) {
    const int oa = a->execution_order(), ob = b->execution_order();
    if (oa != ob) return oa < ob;
    return a->instance_id() < b->instance_id();
}

class UpdateList {
public:
    // `slot` picks which of the component's two list marks this list uses.
    explicit UpdateList(int slot) : slot_(slot) {}

    void add(Component& c);     // when it is switched on
    void remove(Component& c);  // when it is switched off
    void forget(Component& c);  // when it is destroyed
    void forget_dying();        // the components being destroyed now leave

    // call(c) for every listed component that has started, is not waiting for destruction and is still
    // enabled on an active object when its turn comes. `done(c)` says the component never needs the
    // phase again: it is not called and leaves the list.
    template <class Call, class Done>
    void walk(Call call, Done done);

private:
    enum Mark : std::uint8_t { Absent = 0, Live, Stale };  // Stale: still in items_, switched off
    std::uint8_t& mark(Component& c) const { return c.list_marks_[slot_]; }
    // Every listed component for which pred(c) holds leaves the list.
    template <class Pred>
    void drop_if(Pred pred);

    int slot_;
    std::vector<Component*> items_;  // sorted; Live and Stale entries
    std::size_t stale_ = 0;          // Stale entries in items_: a walk drops them first
    // While walking: the index in items_ of the component being called, moved along as entries join or
    // leave before it; the walk goes on at cursor_ + 1 (unsigned: SIZE_MAX goes on at the front, when
    // the one called there left).
    std::size_t cursor_ = 0;
    bool walking_ = false;
};

template <class Call, class Done>
void UpdateList::walk(Call call, Done done) {
    if (stale_ > 0) drop_if([this](Component* c) { return mark(*c) == Stale; });
    bool finished = false;
    walking_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Component* c = items_[i];
        if (done(c)) {
            finished = true;
            continue;
        }
        if (!c->started_ || c->destroy_pending_ || !c->is_active_and_enabled()) continue;
        cursor_ = i;
        call(c);  // one that turns out to need no calls is dropped at the end of the next walk
        i = cursor_;
    }
    walking_ = false;
    if (finished) drop_if(done);
}

template <class Pred>
void UpdateList::drop_if(Pred pred) {
    std::size_t kept = 0;
    std::size_t cursor = cursor_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Component* c = items_[i];
        if (!pred(c)) {
            items_[kept++] = c;
            continue;
        }
        if (mark(*c) == Stale) --stale_;
        mark(*c) = Absent;
        if (walking_ && i < cursor_ + 1) --cursor;
    }
    items_.resize(kept);
    cursor_ = cursor;
}

}  // namespace fr
