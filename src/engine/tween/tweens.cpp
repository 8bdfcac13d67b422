/*
 * Creates tweens, advances them each frame and hands time on from one to the next. A TweenMaker
 * call builds a track and passes it to create(), which starts the record or queues its id on the
 * predecessor. step() walks the running records through advance(), which sets a value or calls
 * finish(); finish() runs the callback and starts the queued tweens. Ended records are only marked
 * Over at first, so handles and lists stay valid while callbacks run, and compact() later empties
 * them for reuse, outside the walk over the running list.
 */
#include "engine/tween/tweens.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "engine/tween/track.hpp"

namespace fr {
namespace {

// Takes a double, so a float shows its exact widened value: 0.1f reads 0.10000000149011612.
std::string number_text(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// Infinity and NaN both fail isfinite().
bool finite_non_negative(float v) {
    return std::isfinite(v) && v >= 0.0f;
}

// Bounds the passes counted in one step, so a vanishing duration cannot overflow the pass counter.
constexpr double kMaxPassesPerStep = 1e12;

constexpr std::size_t kRecordsPerBlock = 64;
// Finished records are swept out together once they are this many, or a quarter of all: a frame in
// which one tween ends does not walk every list.
constexpr std::size_t kSweepAtLeast = 16;

}  // namespace

// A record goes from Waiting to Running to Over, or straight from Waiting to Over when dropped. It
// stays Over until compact() resets it to these defaults, so each default must suit a fresh tween.
struct TweenRecord {
    enum class State { Waiting, Running, Over };

    TweenId id = 0;
    // Shared with the target; its inner pointer is null once the object is gone, which
    // target_alive() tests.
    std::shared_ptr<LifeToken> target;
    std::unique_ptr<TweenTrack> track;
    double duration = 0.0;
    double delay_left = 0.0;
    Ease ease = Tweens::kDefaultEase;
    int loops = 1;  // -1: for ever
    LoopType loop_type = LoopType::Restart;
    bool unscaled = false;
    std::function<void()> on_complete;
    // Ids rather than pointers: a tween killed in the meantime is simply not found, even if its
    // record already serves another tween.
    std::vector<TweenId> next;  // appended tweens, waiting for this one

    double elapsed = 0.0;   // within the current pass
    std::int64_t pass = 0;  // passes completed
    // Once set, delay() has no more effect, and a step of zero length leaves the value alone.
    bool applied = false;   // has set a value at least once
    State state = State::Waiting;
};

// ---------------------------------------------------------------- Tween

bool Tween::active() const {
    return owner_ && owner_->is_active(*this);
}

Tween Tween::ease(Ease curve) const {
    if (auto* r = owner_ ? owner_->find(*this) : nullptr) r->ease = curve;
    return *this;
}

Tween Tween::delay(float seconds) const {
    auto* r = owner_ ? owner_->find(*this) : nullptr;
    if (!r) return *this;
    if (!finite_non_negative(seconds)) {
        owner_->log().warning("Tweens: delay " + number_text(seconds) +
                              " is not a non-negative number; using 0");
        seconds = 0.0f;
    }
    if (!r->applied) r->delay_left = seconds;
    return *this;
}

Tween Tween::loops(int count, LoopType type) const {
    auto* r = owner_ ? owner_->find(*this) : nullptr;
    if (!r) return *this;
    if (count == 0 || count < -1) {
        owner_->log().warning("Tweens: loop count " + std::to_string(count) +
                              " is neither a count of passes nor -1 (for ever); playing once");
        count = 1;
    }
    // The loop count is still stored. advance() then sets the end value on each step with time in
    // it and does not finish the tween.
    if (count < 0 && r->duration <= 0.0) {
        owner_->log().warning(
            "Tweens: a tween without duration cannot loop for ever; it holds its end value");
    }
    r->loops = count;
    r->loop_type = type;
    return *this;
}

Tween Tween::unscaled(bool on) const {
    if (auto* r = owner_ ? owner_->find(*this) : nullptr) r->unscaled = on;
    return *this;
}

Tween Tween::on_complete(std::function<void()> call) const {
    if (auto* r = owner_ ? owner_->find(*this) : nullptr) r->on_complete = std::move(call);
    return *this;
}

// Only the id is passed on. create() looks it up when a tween is added, so a predecessor that
// ended in between makes the new tween start at once.
TweenMaker Tween::then() const {
    return TweenMaker(owner_, id_);
}

void Tween::kill() const {
    if (owner_) owner_->kill(*this);
}

void Tween::complete() const {
    if (owner_) owner_->complete(*this);
}

// ---------------------------------------------------------------- TweenMaker

Tween TweenMaker::add(Object& target, std::unique_ptr<TweenTrack> track, float duration) {
    return owner_ ? owner_->create(target, std::move(track), duration, after_) : Tween();
}

void TweenMaker::warn(const std::string& text) {
    if (owner_) owner_->log().warning(text);
}

// Defined here rather than in the header, so to() can link only against the four instantiations
// below. A new value type needs its own line there as well as a matching track.
template <class T>
Tween TweenMaker::value(Object& target, std::function<T()> get, std::function<void(T)> set, T end,
                        float duration) {
    return add(target, make_value_track<T>(std::move(get), std::move(set), end), duration);
}

template Tween TweenMaker::value<float>(Object&, std::function<float()>, std::function<void(float)>, float,
                                        float);
template Tween TweenMaker::value<glm::vec2>(Object&, std::function<glm::vec2()>,
                                            std::function<void(glm::vec2)>, glm::vec2, float);
template Tween TweenMaker::value<glm::vec3>(Object&, std::function<glm::vec3()>,
                                            std::function<void(glm::vec3)>, glm::vec3, float);
template Tween TweenMaker::value<glm::vec4>(Object&, std::function<glm::vec4()>,
                                            std::function<void(glm::vec4)>, glm::vec4, float);

// The lambdas hold a bare pointer to the transform. It is guarded by the GameObject's life token,
// which step(), complete() and finish() check before they use a track.
Tween TweenMaker::position(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return value<glm::vec3>(
        t->game_object(), [t] { return t->position(); }, [t](glm::vec3 v) { t->set_position(v); }, end,
        duration);
}

Tween TweenMaker::local_position(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return value<glm::vec3>(
        t->game_object(), [t] { return t->local_position(); }, [t](glm::vec3 v) { t->set_local_position(v); },
        end, duration);
}

// The setter reads the whole position afresh at each step and replaces x alone, so a local_y tween
// can run on the same transform at the same time.
Tween TweenMaker::local_x(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return value<float>(
        t->game_object(), [t] { return t->local_position().x; },
        [t](float x) {
            glm::vec3 p = t->local_position();
            p.x = x;
            t->set_local_position(p);
        },
        end, duration);
}

Tween TweenMaker::local_y(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return value<float>(
        t->game_object(), [t] { return t->local_position().y; },
        [t](float y) {
            glm::vec3 p = t->local_position();
            p.y = y;
            t->set_local_position(p);
        },
        end, duration);
}

Tween TweenMaker::rotation(Transform& transform, glm::vec3 end_degrees, float duration, RotateMode mode) {
    return add(transform.game_object(), make_rotation_track(transform, false, end_degrees, mode), duration);
}

Tween TweenMaker::local_rotation(Transform& transform, glm::vec3 end_degrees, float duration,
                                 RotateMode mode) {
    return add(transform.game_object(), make_rotation_track(transform, true, end_degrees, mode), duration);
}

Tween TweenMaker::scale(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return value<glm::vec3>(
        t->game_object(), [t] { return t->local_scale(); }, [t](glm::vec3 v) { t->set_local_scale(v); }, end,
        duration);
}

// As with local_x, the other two axes are read back at each step rather than remembered from the
// start.
Tween TweenMaker::scale_y(Transform& transform, float end, float duration) {
    Transform* t = &transform;
    return value<float>(
        t->game_object(), [t] { return t->local_scale().y; },
        [t](float y) {
            glm::vec3 s = t->local_scale();
            s.y = y;
            t->set_local_scale(s);
        },
        end, duration);
}

Tween TweenMaker::punch_scale(Transform& transform, glm::vec3 amount, float duration, int vibrations,
                              float elasticity) {
    Transform* t = &transform;
    return punch_value(
        t->game_object(), [t] { return t->local_scale(); }, [t](glm::vec3 v) { t->set_local_scale(v); },
        amount, duration, vibrations, elasticity);
}

// Brings the arguments into the range that make_punch_track() requires of its caller.
Tween TweenMaker::punch_value(Object& target, std::function<glm::vec3()> get,
                              std::function<void(glm::vec3)> set, glm::vec3 amount, float duration,
                              int vibrations, float elasticity) {
    if (vibrations < 1) {
        warn("Tweens: punch with " + std::to_string(vibrations) + " vibrations; using 1");
        vibrations = 1;
    }
    // Written as a negated range test so that NaN fails it too; NaN then becomes 0, as it is not
    // above 1.
    if (!(elasticity >= 0.0f && elasticity <= 1.0f)) {
        warn("Tweens: punch elasticity " + number_text(elasticity) + " is outside 0..1; using " +
             (elasticity > 1.0f ? "1" : "0"));
        elasticity = elasticity > 1.0f ? 1.0f : 0.0f;
    }
    return add(target, make_punch_track(std::move(get), std::move(set), amount, vibrations, elasticity),
               duration);
}

Tween TweenMaker::path(Transform& transform, std::vector<glm::vec3> points, float duration) {
    // Just a warning: the tween is still created, so its duration, callback and appended tweens
    // work as usual.
    if (points.empty()) warn("Tweens: path tween without points; it holds still");
    return add(transform.game_object(), make_path_track(transform, std::move(points)), duration);
}

// ---------------------------------------------------------------- Tweens

Tweens::Tweens(Engine& engine) : TweenMaker(this, 0), engine_(engine) {}

// Defaulted here, where TweenRecord is complete; destroying the record blocks in the header would
// not compile.
Tweens::~Tweens() = default;

void Tweens::late_step() {
    step(engine_.delta_time(), engine_.unscaled_delta_time());
}

void Tweens::step(float scaled_dt, float unscaled_dt) {
    // A callback or setter may call step(). A nested walk would advance tweens twice and could
    // reset records that the outer walk still uses.
    if (stepping_) {
        log().warning("Tweens: step called from inside a step; ignored");
        return;
    }
    // Runs on every way out, an exception from a setter included. Otherwise stepping_ would stay
    // true and all later steps would be ignored. With the frame times back at 0, a complete() made
    // between steps has no frame to share out.
    struct Guard {
        Tweens& self;
        ~Guard() {
            self.stepping_ = false;
            self.frame_scaled_ = self.frame_unscaled_ = 0.0f;
        }
    } guard{*this};
    stepping_ = true;
    frame_scaled_ = finite_non_negative(scaled_dt) ? scaled_dt : 0.0f;
    frame_unscaled_ = finite_non_negative(unscaled_dt) ? unscaled_dt : 0.0f;

    // Sweeping is done before and after the walk, never during it, because it shortens running_
    // and resets records.
    compact();
    // Tweens started during the loop (by callbacks, or appended ones that have had their share) wait for
    // the next frame. Those found over leave the running list after the walk, so later frames do not step
    // over them.
    const std::size_t n = running_.size();
    bool any_over = false;
    // Goes by index because start() may append to running_ and move its storage. The reference to
    // the record stays good, as records keep their place in their block.
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = *running_[i];
        if (r.state == Record::State::Running) {
            if (target_alive(r)) {
                advance(r, r.unscaled ? frame_unscaled_ : frame_scaled_);
            } else {
                drop(r);
            }
        }
        any_over = any_over || r.state == Record::State::Over;
    }
    // Trims running_ alone. The records remain in by_id_ and in the over_ count until compact()
    // frees them.
    if (any_over) std::erase_if(running_, [](const Record* r) { return r->state == Record::State::Over; });
    compact();
}

bool Tweens::is_active(Tween tween) const {
    return find(tween) != nullptr;
}

void Tweens::kill(Tween tween) {
    if (Record* r = find(tween)) drop(*r);
}

void Tweens::kill_all_of(const Object& target) {
    // Dropping only marks records, so the walk is safe; the order does not show.
    for (auto& [id, r] : by_id_) {
        if (r->state != Record::State::Over && r->target && r->target->target == &target) drop(*r);
    }
}

// Works for a waiting tween as well: start() reads its start value first, and the predecessor
// later skips it because it is no longer Waiting. With nothing left over, an appended tween that
// has a duration and no delay just sets its start value now.
void Tweens::complete(Tween tween) {
    Record* r = find(tween);
    if (!r) return;
    if (!target_alive(*r)) return drop(*r);
    if (r->state == Record::State::Waiting) start(*r);
    r->delay_left = 0.0;
    r->applied = true;
    finish(*r, 0.0);
}

// The record is registered before start(), since reading the start value runs the caller's getter.
// Ids are handed out in rising order and added at the back, which keeps by_id_ sorted for the
// binary search in find().
Tween Tweens::create(Object& target, std::unique_ptr<TweenTrack> track, float duration, TweenId after) {
    if (!finite_non_negative(duration)) {
        log().warning("Tweens: duration " + number_text(duration) + " is not a non-negative number; using 0");
        duration = 0.0f;
    }
    Record& r = new_record();
    r.id = next_id_++;
    r.target = target.life_token();
    r.track = std::move(track);
    r.duration = duration;
    by_id_.emplace_back(r.id, &r);
    ++live_;
    // With `after` 0, or a predecessor that is already over, there is nothing to wait for.
    if (Record* first = after ? find(after) : nullptr) {
        first->next.push_back(r.id);
    } else {
        start(r);
    }
    return Tween(this, r.id, &r);
}

Tweens::Record& Tweens::new_record() {
    if (free_records_.empty()) {
        blocks_.push_back(std::make_unique<Record[]>(kRecordsPerBlock));
        Record* block = blocks_.back().get();
        // Pushed back to front, so that records are taken from the block's first one upwards.
        for (std::size_t i = kRecordsPerBlock; i-- > 0;) free_records_.push_back(block + i);
    }
    Record* r = free_records_.back();
    free_records_.pop_back();
    return *r;
}

// Used for appended tweens, of which just the id is kept. An ended record counts as not found even
// while it is still in by_id_.
Tweens::Record* Tweens::find(TweenId id) const {
    auto it = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                               [](const std::pair<TweenId, Record*>& e, TweenId x) { return e.first < x; });
    if (it == by_id_.end() || it->first != id || it->second->state == Record::State::Over) return nullptr;
    return it->second;
}

// The owner is compared first, so an empty handle ends here. The id check catches reuse: if the
// record of tween 12 now serves tween 90, a handle to 12 no longer matches.
Tweens::Record* Tweens::find(const Tween& tween) const {
    if (tween.owner_ != this) return nullptr;
    Record* r = tween.record_;
    return r && r->id == tween.id_ && r->state != Record::State::Over ? r : nullptr;
}

bool Tweens::target_alive(const Record& r) const {
    return r.target && r.target->target != nullptr;
}

// Appends to the end of running_. During a step that is past the stretch being walked, so a tween
// started by finish() gets its share from there and is not advanced a second time.
void Tweens::start(Record& r) {
    r.state = Record::State::Running;
    r.track->capture(log());
    running_.push_back(&r);
}

// Uses up the delay first and spends the rest on passes: with 0.2 s of delay left and a step of
// 0.5 s, the first pass gets 0.3 s.
void Tweens::advance(Record& r, double dt) {
    if (r.delay_left > 0.0) {
        if (dt < r.delay_left) {
            r.delay_left -= dt;
            return;
        }
        dt -= r.delay_left;
        r.delay_left = 0.0;
    }
    // A first step of zero length still goes on, so that the start value is set once.
    if (dt <= 0.0 && r.applied) return;  // a paused clock leaves the value to others
    r.applied = true;

    if (r.duration <= 0.0) {
        if (r.loops < 0) return r.track->apply(1.0f, 0.0);
        // No pass takes any time, so the whole step is left over for the appended tweens.
        return finish(r, dt);
    }
    r.elapsed += dt;
    if (r.elapsed >= r.duration) {
        // With a duration of 0.5 and 1.2 elapsed, two passes are done and 0.2 remains, a share of
        // 0.4. If only two passes were left to run, the tween finishes instead and 0.2 goes to the
        // appended tweens.
        const double passes = std::min(std::floor(r.elapsed / r.duration), kMaxPassesPerStep);
        if (r.loops >= 0) {
            const double remaining = static_cast<double>(r.loops) - static_cast<double>(r.pass);
            if (passes >= remaining) return finish(r, std::max(0.0, r.elapsed - remaining * r.duration));
        }
        r.pass += static_cast<std::int64_t>(passes);
        r.elapsed = std::max(0.0, r.elapsed - passes * r.duration);
    }
    // Rounding, or the cap on passes, can leave elapsed at or beyond the duration; the share must
    // not pass 1.
    apply_at(r, std::min(r.elapsed / r.duration, 1.0));
}

// A yoyo mirrors the time before easing, so pass 1 at share 0.25 shows the value that pass 0 had
// at 0.75 and retraces the same curve.
void Tweens::apply_at(Record& r, double share_of_pass) {
    const bool backwards = r.loop_type == LoopType::Yoyo && r.pass % 2 == 1;
    const auto u = static_cast<float>(backwards ? 1.0 - share_of_pass : share_of_pass);
    const double passes = r.loop_type == LoopType::Incremental ? static_cast<double>(r.pass) : 0.0;
    r.track->apply(eased(r.ease, u), passes);
}

// Sets the final value from the number of the last pass, not from elapsed time. A yoyo of 2 loops
// has last pass 1, which runs backwards, so share 0 is set. An incremental tween of 3 loops ends
// at share 1 plus 2 passes, three distances from its start.
void Tweens::finish(Record& r, double leftover) {
    const std::int64_t last = r.loops < 0 ? r.pass : r.loops - 1;
    const bool backwards = r.loop_type == LoopType::Yoyo && last % 2 == 1;
    r.track->apply(backwards ? 0.0f : 1.0f,
                   r.loop_type == LoopType::Incremental ? static_cast<double>(last) : 0.0);

    // Marked Over before the callback, so a kill() or complete() on this tween from inside it
    // finds nothing and cannot finish it twice.
    r.state = Record::State::Over;
    --live_;
    ++over_;
    // Everything needed later is taken out of the record now. When complete() runs outside a step,
    // the callback may call step(), whose sweep can reset this record.
    auto call = std::move(r.on_complete);
    const auto next = std::move(r.next);
    const bool unscaled = r.unscaled;
    if (call) {
        // A failing callback is logged and goes no further, so the appended tweens still start and
        // the rest of the frame's tweens still advance.
        try {
            call();
        } catch (const std::exception& e) {
            log().error(std::string("Tweens: on_complete failed: ") + e.what());
        } catch (...) {
            log().error("Tweens: on_complete failed");
        }
    }
    for (TweenId id : next) {
        Record* n = find(id);
        if (!n || n->state != Record::State::Waiting) continue;  // killed, or completed early by hand
        if (!target_alive(*n)) {
            drop(*n);
            continue;
        }
        start(*n);
        double dt = leftover;
        if (n->unscaled != unscaled) {
            // The same share of this frame, on the other clock.
            const double from = unscaled ? frame_unscaled_ : frame_scaled_;
            const double to = n->unscaled ? frame_unscaled_ : frame_scaled_;
            // With a scaled frame of 0.01 and an unscaled one of 0.02, 0.005 left on the scaled
            // clock becomes 0.01 on the other. A frame of 0 has no share to carry over.
            dt = from > 0.0 ? leftover * to / from : 0.0;
        }
        // May finish this tween too and so go on down the chain: several short tweens in a row can
        // complete within one frame.
        advance(*n, dt);
    }
}

// Ends a tween without setting a value or calling back, and takes everything queued behind it
// along, however long the chain.
void Tweens::drop(Record& r) {
    // Keeps live_ and over_ right: a record must be counted out just once.
    if (r.state == Record::State::Over) return;
    r.state = Record::State::Over;
    --live_;
    ++over_;
    r.on_complete = nullptr;
    for (TweenId id : r.next) {
        if (Record* n = find(id)) drop(*n);
    }
    r.next.clear();
}

// Waits until enough records are over: 16 with up to 64 records listed, 25 with 100. Must not run
// while step() walks running_.
void Tweens::compact() {
    if (over_ < std::max(kSweepAtLeast, by_id_.size() / 4)) return;
    // Has to come before the records are reset: a leftover pointer here would later refer to
    // whichever tween reuses the record.
    std::erase_if(running_, [](const Record* r) { return r->state == Record::State::Over; });
    freed_.clear();
    std::erase_if(by_id_, [this](const std::pair<TweenId, Record*>& e) {
        if (e.second->state != Record::State::Over) return false;
        freed_.push_back(e.second);
        return true;
    });
    over_ = 0;
    // Emptied once the lists agree (letting go of a track or callback may run code that asks back), and
    // offered for reuse only once emptied.
    for (Record* r : freed_) {
        *r = Record{};
        // The reset also set the id to 0, which no tween has because ids start at 1, so old
        // handles stop matching even before the record is reused.
        free_records_.push_back(r);
    }
}

}  // namespace fr
