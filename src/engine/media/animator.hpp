// Animator: the animation controller of one object, as far as game code can see it.
//
// It holds named parameters (triggers, booleans, floats, integers) and a playback speed; the renderer
// later turns them into poses. A set trigger stays set until it is reset or consumed (no state machine
// here consumes it), and every set is logged with its frame so tests can count them. An animator that is
// disabled, or whose object is inactive, no longer drives its object's pose: a ragdoll under it is left
// to physics (see drives_pose()).
//
// Choices: parameters are created on first write; reading an unknown one gives false / 0. The trigger
// log keeps the newest kTriggerLogCapacity entries (an endless run must not grow it without bound);
// trigger_count() counts every set since creation. Parameter values are runtime state, so a copy of an
// animator starts with none.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/reflect.hpp"

namespace fr {

struct AnimatorTriggerSet {
    std::string name;
    int frame = 0;
};

class Animator : public Component {
    FR_COMPONENT(Animator)
public:
    static constexpr std::size_t kTriggerLogCapacity = 1024;

    float speed = 1.0f;      // playback speed; 0 holds the pose
    std::string controller;  // name of the animation set the renderer plays

    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    bool is_trigger_set(std::string_view name) const;
    // True once per set: clears the trigger if it was set.
    bool consume_trigger(std::string_view name);
    int trigger_count(std::string_view name) const;
    const std::deque<AnimatorTriggerSet>& trigger_log() const { return trigger_log_; }

    void set_bool(const std::string& name, bool value) { bools_[name] = value; }
    bool get_bool(std::string_view name) const;
    void set_float(const std::string& name, float value) { floats_[name] = value; }
    float get_float(std::string_view name) const;
    void set_integer(const std::string& name, int value) { integers_[name] = value; }
    int get_integer(std::string_view name) const;

    // Whether this animator currently poses its object (enabled and active in the hierarchy).
    bool drives_pose() const { return is_active_and_enabled(); }
    // Whether any animator on the object or above it poses it.
    static bool is_driven(const GameObject& object);

private:
    std::map<std::string, bool, std::less<>> triggers_;
    std::map<std::string, int, std::less<>> trigger_counts_;
    std::deque<AnimatorTriggerSet> trigger_log_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> integers_;
};

}  // namespace fr
