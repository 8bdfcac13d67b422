/*
 * Keeps an animator's named parameters in maps and answers whether an object is being posed.
 * Setting a trigger updates its flag, its count and a bounded log together; resetting or consuming
 * it lowers only the flag. Getters look names up without adding them.
 */
#include "engine/media/animator.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Animator) {
    type.name("Animator");
    type.field("speed", &Animator::speed);
    type.field("controller", &Animator::controller);
}

namespace {

template <class Map, class V = typename Map::mapped_type>
V lookup(const Map& map, std::string_view name) {
    // The maps compare with std::less<>, so a string_view is found without building a string.
    auto it = map.find(name);
    return it == map.end() ? V{} : it->second;
}

}  // namespace

void Animator::set_trigger(const std::string& name) {
    triggers_[name] = true;
    ++trigger_counts_[name];
    trigger_log_.push_back({name, engine().frame_count()});
    // One entry is added per call, so dropping one is enough to keep the limit; the count above is
    // not reduced.
    if (trigger_log_.size() > kTriggerLogCapacity) trigger_log_.pop_front();
}

void Animator::reset_trigger(const std::string& name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) it->second = false;
}

bool Animator::is_trigger_set(std::string_view name) const {
    return lookup(triggers_, name);
}

bool Animator::consume_trigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

int Animator::trigger_count(std::string_view name) const {
    return lookup(trigger_counts_, name);
}
bool Animator::get_bool(std::string_view name) const {
    return lookup(bools_, name);
}
float Animator::get_float(std::string_view name) const {
    return lookup(floats_, name);
}
int Animator::get_integer(std::string_view name) const {
    return lookup(integers_, name);
}

bool Animator::is_driven(const GameObject& object) {
    // The walk starts at the object itself and goes up to the root, so a disabled animator does
    // not hide an enabled one higher up.
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (auto* a : o->get_components<Animator>()) {
            if (a->drives_pose()) return true;
        }
    }
    return false;
}

}  // namespace fr
