// Tweens: the tweening service. A tween moves one value of a target object from its start value to an
// end value over a duration, shaped by an easing curve, and may call back when it completes.
//
//   auto& tweens = engine().service<Tweens>();
//   tweens.local_rotation(model, {0, 110, 0}, 0.3f).then().local_rotation(model, {0, 90, 0}, 0.3f);
//   tweens.to(knob, &RectTransform::anchored_position, &RectTransform::set_anchored_position, {26, 0}, 0.5f)
//       .unscaled();
//   tweens.punch_scale(badge, glm::vec3(1.2f), 1.2f, 4, 0.2f).on_complete([this] { hide(); });
//
// How tweens run:
// - The service advances every tween once per frame, after routines (the engine's late step), in the order
//   the tweens started, so of several tweens on one value the one started last in a frame is applied last.
//   A tween created before the late step of a frame already advances by that frame's duration; one created
//   later (in a completion callback, say) first advances in the next frame.
// - The start value is read when the tween starts: at the call for an ordinary tween, and when its
//   predecessor completes for one appended with then().
// - A tween ends on elapsed time, never on its eased value: in the frame in which its time runs out it sets
//   exactly its end value, calls on_complete, and hands the rest of that frame to the tweens appended after
//   it (which start right then, in the order they were appended). Finished tweens are discarded.
// - Every tween has a target object (a transform's tween: its GameObject). A tween whose target has been
//   destroyed is dropped without calling anything, and so is whatever was appended after it.
// - Easing defaults to OutQuad. Time is scaled by default; unscaled() keeps a tween running while the
//   engine's time scale is 0. While its clock stands still a tween sets nothing, so others may change the
//   value meanwhile. A delay runs on the tween's own clock before its first pass; nothing is set during
//   the delay. An appended tween on the other clock gets the same share of the frame on its own clock.
// - Loops: a count of passes, or -1 for ever. Restart jumps back to the start value, Yoyo runs every other
//   pass backwards, Incremental moves on by the start-to-end distance each pass. With loops the end value
//   is that of the last pass (a yoyo with an even count ends at its start).
// - Euler rotations take the shortest way from the start rotation by default; RotateMode::FullAngle instead
//   runs the start's Euler angles (as read back, each in [0, 360)) numerically to the given ones, so
//   0 -> 720 spins twice.
// - A path tween runs from the transform's world position through the given world points, in order, on a
//   smooth curve at constant speed (before easing), and ends exactly on the last point.
// - A punch swings a value around its start and comes back to it exactly: `vibrations` full swings with
//   linearly fading strength, the first towards start + amount; swings back beyond the start are scaled by
//   `elasticity` (0 none, 1 as far as forwards). The easing curve shapes its time.
// - Bad arguments (a negative or non-finite duration or delay, a loop count below -1 or of 0, vibrations
//   below 1, elasticity outside 0..1, a path without points) are logged as warnings and replaced by the
//   nearest sensible value.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/ease.hpp"

namespace fr {

using TweenId = std::uint64_t;

enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode { Shortest, FullAngle };

class Tweens;
class TweenMaker;
class TweenTrack;
struct TweenRecord;

// A handle to one tween. Cheap to copy; a default or stale handle is inert (settings do nothing, active()
// is false). Settings may be changed at any time and apply from the tween's next step.
class Tween {
public:
    Tween() = default;

    TweenId id() const { return id_; }
    bool active() const;  // started or waiting for its predecessor, and not yet finished, killed or dropped

    Tween ease(Ease curve) const;
    Tween delay(float seconds) const;  // only before the tween has set any value
    Tween loops(int count, LoopType type = LoopType::Restart) const;
    Tween unscaled(bool on = true) const;
    Tween on_complete(std::function<void()> call) const;  // replaces an earlier one

    // Makes tweens that start when this one completes. Appending to a tween that is no longer active
    // starts the new tween at once.
    TweenMaker then() const;

    void kill() const;
    void complete() const;

private:
    friend class Tweens;
    Tween(Tweens* owner, TweenId id, TweenRecord* record) : owner_(owner), id_(id), record_(record) {}

    Tweens* owner_ = nullptr;
    TweenId id_ = 0;
    // Where the tween's record was made: it is this tween's while the record still carries id_ (records
    // are reused, never freed, while their service lives), so a look-up needs no search.
    TweenRecord* record_ = nullptr;
};

namespace tween_detail {

// Getters and setters may take the target (member function pointers, lambdas taking C&) or not.
template <class C, class Get>
decltype(auto) read(C& target, Get& get) {
    if constexpr (std::is_invocable_v<Get&, C&>) {
        return std::invoke(get, target);
    } else {
        return get();
    }
}

template <class C, class Get>
using value_t = std::decay_t<decltype(read(std::declval<C&>(), std::declval<Get&>()))>;

template <class C, class Set, class T>
void write(C& target, Set& set, T value) {
    if constexpr (std::is_invocable_v<Set&, C&, T>) {
        std::invoke(set, target, value);
    } else {
        set(value);
    }
}

template <class T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> ||
    std::same_as<T, glm::vec4>;

// Transforms are not objects of their own: their GameObject stands for them.
template <class C>
Object& liveness_object(C& target) {
    if constexpr (std::is_same_v<std::remove_const_t<C>, Transform>) {
        return target.game_object();
    } else {
        static_assert(std::is_base_of_v<Object, C>,
                      "a tween target is a GameObject, a Component or a Transform");
        return target;
    }
}

}  // namespace tween_detail

// Everything that creates tweens. The Tweens service is one (its tweens start at once); Tween::then()
// gives one whose tweens start when that tween completes.
class TweenMaker {
public:
    // Any float, vec2, vec3 or vec4 through a getter and a setter; the value type is the getter's.
    // `get` is called as get(target) or get(), `set` as set(target, value) or set(value), so member
    // function pointers serve as well as lambdas (see the example at the top).
    template <class C, class Get, class Set>
    Tween to(C& target, Get get, Set set, tween_detail::value_t<C, Get> end, float duration);

    // A punch of a vec3 through a getter and a setter (see punch_scale).
    template <class C, class Get, class Set>
    Tween punch(C& target, Get get, Set set, glm::vec3 amount, float duration, int vibrations = 10,
                float elasticity = 1.0f);

    Tween position(Transform& transform, glm::vec3 end, float duration);  // world
    Tween local_position(Transform& transform, glm::vec3 end, float duration);
    // One axis of the local position; the other axes keep whatever they are given meanwhile.
    Tween local_x(Transform& transform, float end, float duration);
    Tween local_y(Transform& transform, float end, float duration);
    // To Euler angles in degrees (z, then x, then y).
    Tween rotation(Transform& transform, glm::vec3 end_degrees, float duration,
                   RotateMode mode = RotateMode::Shortest);  // world
    Tween local_rotation(Transform& transform, glm::vec3 end_degrees, float duration,
                         RotateMode mode = RotateMode::Shortest);
    Tween scale(Transform& transform, glm::vec3 end, float duration);  // local scale
    Tween scale_y(Transform& transform, float end, float duration);    // vertical local scale only
    Tween punch_scale(Transform& transform, glm::vec3 amount, float duration, int vibrations = 10,
                      float elasticity = 1.0f);
    // One pass along world points (full 3D).
    Tween path(Transform& transform, std::vector<glm::vec3> points, float duration);

protected:
    TweenMaker(Tweens* owner, TweenId after) : owner_(owner), after_(after) {}

private:
    friend class Tween;
    template <class T>
    Tween value(Object& target, std::function<T()> get, std::function<void(T)> set, T end, float duration);
    Tween punch_value(Object& target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                      glm::vec3 amount, float duration, int vibrations, float elasticity);
    Tween add(Object& target, std::unique_ptr<TweenTrack> track, float duration);
    void warn(const std::string& text);

    Tweens* owner_;  // null when made from an empty handle: then nothing is made
    TweenId after_;  // 0: start at once
};

class Tweens final : public EngineService, public TweenMaker {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    explicit Tweens(Engine& engine);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    void late_step() override;
    // One frame: scaled tweens advance by scaled_dt, unscaled ones by unscaled_dt.
    void step(float scaled_dt, float unscaled_dt);

    bool is_active(Tween tween) const;
    // Stops a tween where it is, without its callback; what was appended after it is dropped too.
    void kill(Tween tween);
    void kill_all_of(const Object& target);
    void kill_all_of(const Transform& target) { kill_all_of(target.game_object()); }
    // Jumps to the end value at once (of the current pass when looping for ever), calls on_complete and
    // starts what was appended, with no time left over. A tween still waiting for its predecessor starts
    // first.
    void complete(Tween tween);
    // Tweens started or waiting for their predecessor.
    std::size_t count() const { return live_; }

private:
    friend class Tween;
    friend class TweenMaker;
    using Record = TweenRecord;

    Tween create(Object& target, std::unique_ptr<TweenTrack> track, float duration, TweenId after);
    Record* find(TweenId id) const;  // not yet finished or dropped
    Record* find(const Tween& tween) const;
    void start(Record& r);
    void advance(Record& r, double dt);
    void apply_at(Record& r, double share_of_pass);
    void finish(Record& r, double leftover);
    void drop(Record& r);
    void compact();
    Record& new_record();
    bool target_alive(const Record& r) const;
    Log& log() { return engine_.log(); }

    Engine& engine_;
    // Records live in fixed blocks, so a record stays put while callbacks add tweens; freed ones are
    // reused. by_id_ is sorted by id, as ids only grow.
    std::vector<std::unique_ptr<Record[]>> blocks_;
    std::vector<Record*> free_records_;
    std::vector<std::pair<TweenId, Record*>> by_id_;  // not yet freed
    std::vector<Record*> running_;                    // started, in start order
    std::size_t over_ = 0;                            // finished or dropped, freed once enough gather
    std::vector<Record*> freed_;                      // scratch of compact()
    std::size_t live_ = 0;
    TweenId next_id_ = 1;
    bool stepping_ = false;
    float frame_scaled_ = 0.0f, frame_unscaled_ = 0.0f;
};

// ---------------------------------------------------------------- templates

template <class C, class Get, class Set>
Tween TweenMaker::to(C& target, Get get, Set set, tween_detail::value_t<C, Get> end, float duration) {
    using T = tween_detail::value_t<C, Get>;
    static_assert(tween_detail::Tweenable<T>, "tweened values are float, glm::vec2, glm::vec3 or glm::vec4");
    C* object = &target;
    std::function<T()> getter = [object, get]() mutable -> T { return tween_detail::read(*object, get); };
    std::function<void(T)> setter = [object, set](T v) mutable { tween_detail::write(*object, set, v); };
    return value<T>(tween_detail::liveness_object(target), std::move(getter), std::move(setter), end,
                    duration);
}

template <class C, class Get, class Set>
Tween TweenMaker::punch(C& target, Get get, Set set, glm::vec3 amount, float duration, int vibrations,
                        float elasticity) {
    static_assert(std::is_same_v<tween_detail::value_t<C, Get>, glm::vec3>, "a punch moves a glm::vec3");
    C* object = &target;
    std::function<glm::vec3()> getter = [object, get]() mutable -> glm::vec3 {
        return tween_detail::read(*object, get);
    };
    std::function<void(glm::vec3)> setter = [object, set](glm::vec3 v) mutable {
        tween_detail::write(*object, set, v);
    };
    return punch_value(tween_detail::liveness_object(target), std::move(getter), std::move(setter), amount,
                       duration, vibrations, elasticity);
}

}  // namespace fr
