// Easing curves: map a tween's normalised time (0 at its start, 1 at its end) to the share of the way
// from the start value to the end value.
//
// Every curve gives exactly 0 at 0 and exactly 1 at 1; times outside 0..1 are clamped first. Back and
// elastic curves overshoot (values below 0 or above 1 in between); the others stay within 0..1. Each
// "out" curve is its "in" curve mirrored, and each "in-out" curve runs the "in" curve over the first half
// and the "out" curve over the second. Back uses the usual overshoot constant 1.70158 (about 10 %),
// elastic a period of 0.3 of its time, bounce four bounces. A value that is not one of the listed curves
// (say, a bad number in a scene file) eases linearly.
#pragma once

namespace fr {

// After Linear, each family in the order in, out, in-out (the curve code relies on this layout).
// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The share of the way at normalised time t.
float eased(Ease curve, float t);

}  // namespace fr
