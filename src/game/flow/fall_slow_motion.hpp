// FallSlowMotion: the short slow motion as the runner goes down. The game controller owns one and starts
// it when the body goes limp; the game's time scale then eases from 1 down to slowScale, holds, and eases
// back to 1, all within a second or so and well before the lost panel. It is game time, so the ragdoll's
// physics and everything else in the world slows with it, headless too. The physics step shrinks with the
// scale, so the body still moves on as many frames as at full speed.
//
// The level's clock: the game-over sequence's waits and the camera's push run on scaled time plus what
// the slowed frames have not counted (owed()), so the slow motion costs them no frames: the lost panel
// opens on the same frame as without it and recorded input that clicks Retry keeps working. A pause
// still stops it.
//
// The scale: it owns the engine's time scale only while the curve runs. Whoever else sets it meanwhile
// wins: a 0 (the settings panel) holds the curve where it is, with nothing owed, and once the game
// resumes the curve goes on from there, so nothing jumps. When the curve ends, or its owner is disabled
// or destroyed (a reload, Retry, the main menu) while it holds the scale, the scale goes back to 1.
// No wall clock: the curve advances by the frames' unscaled deltas, so a replay is the same bit for bit.
//
// Sound: clips and the music keep their pitch and pace (they do not follow the time scale), as a phone
// runner's do; the fall's haptic pulse and the camera carry the moment.
//
// Choices: a plain value inside the controller, not a component of its own, so the scene's objects keep
// their ids (particle effects draw their patterns from them) and every other picture stays as it was.
#pragma once

namespace fr {

class Engine;

class FallSlowMotion {
public:
    static constexpr float kSlowScale = 0.35f;

    float slowScale = kSlowScale;  // 1 (or more) turns the slow motion off
    float easeInSeconds = 0.15f;   // unscaled, like the other two
    float holdSeconds = 0.45f;
    float easeOutSeconds = 0.4f;

    // The time scale the curve asks for `t` unscaled seconds into it (1 before and after).
    float ScaleAt(float t) const;
    float Duration() const;

    // The body goes down: the curve starts from 1 on the next frame, unless it would still run
    // `endsWithin` unscaled seconds from now (when the lost panel comes up).
    void Begin(float endsWithin);
    bool running() const { return t_ >= 0.0f; }
    // Scaled seconds the slowed frames have not counted so far.
    double owed() const { return owed_; }
    // How deep into the slow motion it is: 0 at full speed, 1 at slowScale (held through a pause).
    float Depth() const;

    // Once a frame, in the update phase (before routines test their waits).
    void Step(Engine& engine);
    // Its owner goes away: back to full speed if the curve still holds the scale.
    void Release(Engine& engine);

private:
    float t_ = -1.0f;       // unscaled seconds into the curve; below 0 when not running
    float applied_ = 1.0f;  // the scale this last set
    double owed_ = 0.0;
};

}  // namespace fr
