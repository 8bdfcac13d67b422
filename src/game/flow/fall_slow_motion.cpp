#include "game/flow/fall_slow_motion.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace fr {

namespace {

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

void FallSlowMotion::Begin(float endsWithin) {
    // A scale of 0 would stop the game for good, 1 or more means none; a curve that would still run at
    // the lost panel is no slow motion either.
    const bool sane = slowScale > 0.0f && slowScale < 1.0f && easeInSeconds >= 0.0f && holdSeconds >= 0.0f &&
                      easeOutSeconds >= 0.0f && Duration() < endsWithin;
    if (running() || !sane) return;
    t_ = 0.0f;
    applied_ = 1.0f;  // the frame after this one starts at full speed either way
}

void FallSlowMotion::Step(Engine& engine) {
    if (!running()) return;
    const float dt = engine.unscaled_delta_time();
    const float delta = engine.delta_time();
    // The frame's delta was taken at its start, before input and before anyone could change the scale:
    // the same product means it ran on this curve's scale.
    if (delta == dt * applied_) {
        t_ += dt;
        owed_ += static_cast<double>(dt) - static_cast<double>(delta);
    } else {
        t_ += delta;  // paused (0) or someone else's scale: game time, nothing owed
    }
    if (engine.time_scale() == 0.0f) return;  // paused by someone else: hold until they let go
    if (t_ >= Duration()) {
        Release(engine);
        return;
    }
    applied_ = ScaleAt(t_);
    engine.set_time_scale(applied_);
    // The physics step shrinks with the scale: the falling body still moves every frame, not every third.
    engine.set_fixed_step(Engine::kFixedStep * applied_);
}

void FallSlowMotion::Release(Engine& engine) {
    if (!running()) return;
    t_ = -1.0f;
    // Back to full speed, unless a pause holds the scale now: it keeps its 0 and its owner lets go.
    if (engine.time_scale() > 0.0f) engine.set_time_scale(1.0f);
    engine.set_fixed_step(Engine::kFixedStep);
    applied_ = 1.0f;
}

}  // namespace fr
