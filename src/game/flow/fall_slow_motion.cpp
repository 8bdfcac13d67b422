#include "game/flow/fall_slow_motion.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(FallSlowMotion) {
    type.name("FallSlowMotion");
    type.field("slowScale", &FallSlowMotion::slowScale);
    type.field("easeInSeconds", &FallSlowMotion::easeInSeconds);
    type.field("holdSeconds", &FallSlowMotion::holdSeconds);
    type.field("easeOutSeconds", &FallSlowMotion::easeOutSeconds);
}

namespace {

constexpr float kLowestScale = 0.05f;    // a near-stop reads as a hang, not as slow motion
constexpr float kLongestStretch = 2.0f;  // each part of the curve, so it always ends before the panel

bool sane_scale(float s) {
    return s >= kLowestScale && s <= 1.0f;
}

bool sane_seconds(float s) {
    return s >= 0.0f && s <= kLongestStretch;
}

float smooth(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace

float FallSlowMotion::Duration() const {
    return easeInSeconds + holdSeconds + easeOutSeconds;
}

float FallSlowMotion::ScaleAt(float t) const {
    if (!(t >= 0.0f) || t >= Duration()) return 1.0f;
    if (t < easeInSeconds) {
        // Braking hard at first, as the hit does.
        const float u = t / easeInSeconds;
        return 1.0f + (slowScale - 1.0f) * (u * (2.0f - u));
    }
    if (t < easeInSeconds + holdSeconds) return slowScale;
    return slowScale + (1.0f - slowScale) * smooth((t - easeInSeconds - holdSeconds) / easeOutSeconds);
}

float FallSlowMotion::Depth() const {
    if (!running() || !(slowScale < 1.0f)) return 0.0f;
    return std::clamp((1.0f - applied_) / (1.0f - slowScale), 0.0f, 1.0f);
}

void FallSlowMotion::Begin() {
    if (running()) return;
    // A hand-edited scene must not stop the game or hold it slowed past the panel.
    auto fix = [&](float& value, bool sane, float fallback, const char* field) {
        if (sane) return;
        engine().log().warning(std::string("FallSlowMotion: '") + field +
                               "' is out of range; the default is used");
        value = fallback;
    };
    fix(slowScale, sane_scale(slowScale), kSlowScale, "slowScale");
    fix(easeInSeconds, sane_seconds(easeInSeconds), kEaseInSeconds, "easeInSeconds");
    fix(holdSeconds, sane_seconds(holdSeconds), kHoldSeconds, "holdSeconds");
    fix(easeOutSeconds, sane_seconds(easeOutSeconds), kEaseOutSeconds, "easeOutSeconds");
    t_ = 0.0f;
    applied_ = 1.0f;  // the frame after this one starts at full speed either way
}

void FallSlowMotion::update() {
    if (!running()) return;
    Engine& e = engine();
    const float dt = e.unscaled_delta_time();
    const float delta = e.delta_time();
    // The frame's delta was taken at its start, before input and before anyone could change the scale:
    // the same product means it ran on this curve's scale.
    if (delta == dt * applied_) {
        t_ += dt;
        owed_ += static_cast<double>(dt) - static_cast<double>(delta);
    } else {
        t_ += delta;  // paused (0) or someone else's scale: game time, nothing owed
    }
    if (e.time_scale() == 0.0f) return;  // paused by someone else: hold until they let go
    if (t_ >= Duration()) {
        Release();
        return;
    }
    applied_ = ScaleAt(t_);
    e.set_time_scale(applied_);
}

void FallSlowMotion::on_disable() {
    Release();
}

void FallSlowMotion::Release() {
    if (!running()) return;
    t_ = -1.0f;
    // Back to full speed, unless a pause holds the scale now: it keeps its 0 and its owner lets go.
    if (engine().time_scale() > 0.0f) engine().set_time_scale(1.0f);
    applied_ = 1.0f;
}

}  // namespace fr
