/*
 * Builds each pose from sines of a cycle count or of seconds and returns it by value, keeping
 * nothing between calls. Channels a pose does not set stay at BodyPose's zeros, and mix() blends
 * those zeros like any other value, so an unset channel pulls toward rest.
 */
#include "game/player/runner_poses.hpp"

#include <algorithm>
#include <cmath>

namespace fr::poses {

namespace {

constexpr float kTau = 6.28318531f;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float smooth(float t) {
    // The clamp lets callers pass values beyond 1 and get 1, which cheer() relies on. Inside the
    // range 0.25 gives 0.156 and 0.5 gives 0.5.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The left side's value and the right's, opposite.
void opposed(std::array<float, 2>& side, float amount) {
    side = {amount, -amount};
}

}  // namespace

// A channel added to BodyPose must be added here too, or each blend resets it to 0. Angles blend
// as plain numbers, not the shorter way round: a spin of 350 mixed evenly with 0 gives 175. t is
// not clamped.
BodyPose mix(const BodyPose& a, const BodyPose& b, float t) {
    BodyPose out;
    out.bob = lerp(a.bob, b.bob, t);
    out.pitch = lerp(a.pitch, b.pitch, t);
    out.roll = lerp(a.roll, b.roll, t);
    out.spin = lerp(a.spin, b.spin, t);
    out.twist = lerp(a.twist, b.twist, t);
    out.head = lerp(a.head, b.head, t);
    for (int i = 0; i < 2; ++i) {
        out.arm_swing[i] = lerp(a.arm_swing[i], b.arm_swing[i], t);
        out.arm_spread[i] = lerp(a.arm_spread[i], b.arm_spread[i], t);
        out.leg_swing[i] = lerp(a.leg_swing[i], b.leg_swing[i], t);
        out.leg_spread[i] = lerp(a.leg_spread[i], b.leg_spread[i], t);
    }
    out.scarf = lerp(a.scarf, b.scarf, t);
    return out;
}

BodyPose idle(float t) {
    BodyPose p;
    const float breath = std::sin(kTau * t / 2.4f);
    p.bob = 0.008f * breath;
    p.head = -2.0f + 2.0f * breath;
    p.arm_spread = {8.0f + 2.0f * breath, 8.0f + 2.0f * breath};
    p.arm_swing = {4.0f, 4.0f};
    p.leg_spread = {3.0f, 3.0f};
    p.scarf = 4.0f;
    return p;
}

BodyPose run(float phase) {
    BodyPose p;
    const float s = std::sin(kTau * phase);
    opposed(p.leg_swing, kLegSwing * s);
    // The minus sets each arm against the leg of its side. At phase 0.25 the left leg is at 38 and
    // the left arm at -30.
    opposed(p.arm_swing, -kArmSwing * s);
    p.arm_spread = {10.0f, 10.0f};
    p.bob = kBob * std::fabs(s);
    p.pitch = 9.0f;
    p.twist = 7.0f * s;  // the chest turns with the forward arm
    p.head = -6.0f;      // eyes kept on the track
    // The 0.7 radians keep the scarf from peaking together with the bob; it moves between 38 and
    // 52 degrees.
    p.scarf = 38.0f + 14.0f * std::fabs(std::sin(kTau * phase + 0.7f));
    return p;
}

BodyPose skate(float phase) {
    BodyPose p;
    const float s = std::sin(kTau * phase);
    opposed(p.leg_swing, 18.0f * s);
    // Only the pushing leg widens: at s = 1 the left is at 18 and the right stays at 8.
    p.leg_spread = {8.0f + 10.0f * std::max(s, 0.0f), 8.0f + 10.0f * std::max(-s, 0.0f)};
    p.arm_spread = {60.0f - 10.0f * s, 60.0f + 10.0f * s};
    opposed(p.arm_swing, -12.0f * s);
    p.bob = 0.02f * std::fabs(s);
    p.pitch = 16.0f;
    p.roll = 6.0f * s;  // weight over the pushing foot
    p.head = -10.0f;
    p.scarf = 30.0f;
    return p;
}

BodyPose hot_feet(float phase) {
    BodyPose p;
    // The sign of s picks the raised leg: at 0.5 the left goes 29 forward and the right 7 back.
    const float s = std::sin(kTau * phase);
    // Each knee comes up high in front and barely goes back.
    p.leg_swing = {s > 0 ? 58.0f * s : 14.0f * s, s < 0 ? -58.0f * s : -14.0f * s};
    p.arm_spread = {70.0f + 25.0f * s, 70.0f - 25.0f * s};
    opposed(p.arm_swing, 20.0f * s);
    p.bob = 0.09f * std::fabs(s);
    p.pitch = -4.0f;
    p.head = -4.0f;
    p.scarf = 55.0f + 20.0f * std::fabs(s);
    return p;
}

BodyPose cheer(float t) {
    constexpr float kHop = 0.6f;          // one hop
    constexpr float kSpin = 2.0f * kHop;  // a full turn every second hop
    BodyPose p;
    // Half a sine per hop: on the ground at 0, 0.6 and 1.2 s, highest at 0.3 s.
    const float hop = std::fabs(std::sin(kTau * 0.5f * t / kHop));
    p.bob = 0.28f * hop;
    p.leg_swing = {22.0f * hop, 22.0f * hop};  // knees tucked in the air
    p.leg_spread = {6.0f, 6.0f};
    const float wave = std::sin(kTau * t / kHop);
    p.arm_swing = {165.0f, 165.0f};
    p.arm_spread = {28.0f + 12.0f * wave, 28.0f - 12.0f * wave};
    p.pitch = -6.0f;
    p.head = -12.0f;  // looking up
    const float turn = t / kSpin - std::floor(t / kSpin);
    // The factor 1.25 ends the turn at 0.96 s of the 1.2 s. It then stays at 360, which faces the
    // same way as the 0 it restarts from.
    p.spin = 360.0f * smooth(turn * 1.25f);  // turns in the air, lands facing forward
    p.scarf = 20.0f + 40.0f * hop;
    return p;
}

BodyPose cheer_running(float phase, float t) {
    // Legs, bob, twist and scarf stay those of the run; the spin of cheer() is left out.
    BodyPose p = run(phase);
    const BodyPose up = cheer(t);
    p.arm_swing = up.arm_swing;
    p.arm_spread = up.arm_spread;
    p.pitch = 2.0f;
    p.head = -10.0f;
    return p;
}

BodyPose slump(float t) {
    BodyPose p;
    const float sigh = std::sin(kTau * t / 3.0f);
    p.bob = -0.03f;
    p.pitch = 8.0f;
    p.head = 28.0f + 3.0f * sigh;
    p.arm_swing = {-4.0f, -4.0f};
    p.arm_spread = {2.0f, 2.0f};
    p.leg_spread = {4.0f, 4.0f};
    p.scarf = 2.0f;
    return p;
}

BodyPose flail(float t) {
    BodyPose p;
    // Rates of 2.2 and 1.7 per second fall back into step only every 10 s, so the flailing does
    // not look like a cycle.
    const float a = std::sin(kTau * 2.2f * t);
    const float b = std::sin(kTau * 1.7f * t + 1.3f);
    p.arm_swing = {60.0f + 50.0f * a, 60.0f - 50.0f * a};
    p.arm_spread = {95.0f + 25.0f * b, 95.0f - 25.0f * b};
    opposed(p.leg_swing, 32.0f * b);
    p.leg_spread = {18.0f, 18.0f};
    p.head = -15.0f;
    p.scarf = 70.0f;
    return p;
}

BodyPose limp() {
    BodyPose p;
    // Constant and uneven from left to right, so the figure lies still once this pose has full
    // weight.
    p.arm_swing = {40.0f, 15.0f};
    p.arm_spread = {75.0f, 60.0f};
    p.leg_swing = {12.0f, -6.0f};
    p.leg_spread = {16.0f, 10.0f};
    p.head = 12.0f;
    p.scarf = 10.0f;
    return p;
}

}  // namespace fr::poses
