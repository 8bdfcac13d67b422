/*
 * Turns a curve number and a time into an eased share. eased() settles the two ends and NaN first,
 * then splits the curve's place in Ease into a family and a side. ease_side() builds the "out" and
 * "in-out" shapes from ease_in() by mirroring both time and result, so a family needs just one
 * formula. The split is plain arithmetic, so Ease and Family must list the families in the same
 * order.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// The "in" half of each family; "out" mirrors it and "in-out" joins the two halves.
enum class Family { Linear, Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Back, Elastic, Bounce };
enum class Side { In, Out, InOut };

float ease_in(Family f, float t) {
    switch (f) {
        case Family::Linear:
            return t;
        case Family::Quad:
            return t * t;
        case Family::Cubic:
            return t * t * t;
        case Family::Quart:
            return t * t * t * t;
        case Family::Quint:
            return t * t * t * t * t;
        case Family::Sine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Family::Expo:
            // 2^-10 is about 0.001 rather than 0, so time 0 gets its own result.
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Family::Circ:
            return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Family::Back:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Family::Elastic:
            if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
            return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
        case Family::Bounce: {
            // Mirror of the falling ball: four bounces of shrinking height.
            float u = 1.0f - t;
            constexpr float n = 7.5625f, d = 2.75f;
            float out;
            if (u < 1.0f / d) {
                out = n * u * u;
            } else if (u < 2.0f / d) {
                u -= 1.5f / d;
                out = n * u * u + 0.75f;
            } else if (u < 2.5f / d) {
                u -= 2.25f / d;
                out = n * u * u + 0.9375f;
            } else {
                u -= 2.625f / d;
                out = n * u * u + 0.984375f;
            }
            return 1.0f - out;
        }
    }
    return t;
}

float ease_side(Family f, Side s, float t) {
    switch (s) {
        case Side::In:
            return ease_in(f, t);
        case Side::Out:
            return 1.0f - ease_in(f, 1.0f - t);
        case Side::InOut:
            // Each half runs at double speed and half height: Quad at 0.75 gives 1 - 0.5 * 0.5 *
            // 0.5 = 0.875.
            return t < 0.5f ? 0.5f * ease_in(f, 2.0f * t) : 1.0f - 0.5f * ease_in(f, 2.0f - 2.0f * t);
    }
    return t;
}

}  // namespace

float eased(Ease curve, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    // The default curve, as the general path below works it out, without the family lookup.
    if (curve == Ease::OutQuad) {
        const float u = 1.0f - t;
        return 1.0f - u * u;
    }
    const int index = static_cast<int>(curve);
    // Bounce is family 10, so the curves after Linear are 1 to 30, and 31 is the first number past
    // the end.
    constexpr int kCurves = 1 + 3 * (static_cast<int>(Family::Bounce));
    if (index <= 0 || index >= kCurves) return t;
    // InOutCubic is 6: 5 / 3 = 1 gives family 2, Cubic, and 5 % 3 = 2 gives InOut.
    const auto family = static_cast<Family>(1 + (index - 1) / 3);
    const auto side = static_cast<Side>((index - 1) % 3);
    return ease_side(family, side, t);
}

}  // namespace fr
