// FallSlowMotion: the short slow motion as the runner goes down. The game-over sequence starts it when the
// body goes limp; the game's time scale then eases from 1 down to slowScale, holds, and eases back to 1,
// all within a second or so and well before the lost panel. It is game time, so the ragdoll's physics and
// everything else in the world slows with it, headless too.
//
// The level's clock: the sequence's waits and the camera's push run on scaled time plus what the slowed
// frames have not counted (owed()), so the slow motion costs them no frames: the lost panel opens on the
// same frame as without it and recorded input that clicks Retry keeps working. A pause still stops it.
//
// The scale: it owns the engine's time scale only while the curve runs. Whoever else sets it meanwhile
// wins: a 0 (the settings panel) holds the curve where it is, with nothing owed, and once the game
// resumes the curve goes on from there, so nothing jumps. When the curve ends, or this is disabled or
// destroyed (a reload, Retry, the main menu) while it holds the scale, the scale goes back to 1.
// No wall clock: the curve advances by the frames' unscaled deltas, so a replay is the same bit for bit.
//
// Sound: clips and the music keep their pitch and pace (they do not follow the time scale), as a phone
// runner's do; the fall's haptic pulse and the camera carry the moment.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class FallSlowMotion : public Component {
    FR_COMPONENT(FallSlowMotion)
public:
    static constexpr float kSlowScale = 0.35f;
    static constexpr float kEaseInSeconds = 0.15f;
    static constexpr float kHoldSeconds = 0.45f;
    static constexpr float kEaseOutSeconds = 0.4f;

    // Out of range (scale 0.05 to 1, each stretch 0 to 2 unscaled seconds) is reported and the default used.
    float slowScale = kSlowScale;
    float easeInSeconds = kEaseInSeconds;
    float holdSeconds = kHoldSeconds;
    float easeOutSeconds = kEaseOutSeconds;

    // The time scale the curve asks for `t` unscaled seconds into it (1 before and after).
    float ScaleAt(float t) const;
    float Duration() const;

    // The body goes down: the curve starts from 1 on the next frame.
    void Begin();
    bool running() const { return t_ >= 0.0f; }
    // Scaled seconds the slowed frames have not counted so far.
    double owed() const { return owed_; }
    // How deep into the slow motion it is: 0 at full speed, 1 at slowScale (held through a pause).
    float Depth() const;

    void update() override;
    void on_disable() override;

private:
    void Release();

    float t_ = -1.0f;       // unscaled seconds into the curve; below 0 when not running
    float applied_ = 1.0f;  // the scale this last set
    double owed_ = 0.0;
};

}  // namespace fr
