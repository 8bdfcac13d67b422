#include "engine/physics/shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace fr::physics {

// The shapes are floats only, without padding between them: same_bits compares their bytes.
static_assert(sizeof(Box) == 10 * sizeof(float) && sizeof(Sphere) == 4 * sizeof(float) &&
              sizeof(Capsule) == 7 * sizeof(float));

bool same_bits(const Shape& a, const Shape& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return std::memcmp(&x, &std::get<T>(b), sizeof(T)) == 0;
        },
        a);
}

namespace {

constexpr float kTiny = 1e-12f;
// Below this, a separation vector is too short to give a direction.
constexpr float kNormalEpsilon = 1e-6f;
// An edge-edge axis must beat the best face axis by this factor, so resting boxes keep a face normal.
constexpr float kFaceBias = 0.95f;

// Closest points of a segment and a box, in the box's frame: `on_segment` equals `on_box` exactly when the
// segment meets the box.
struct SegmentBoxLocal {
    float t;  // along the segment
    glm::vec3 on_segment;
    glm::vec3 on_box;
};
SegmentBoxLocal closest_segment_box_local(glm::vec3 a, glm::vec3 b, const Box& box);
SegmentBoxLocal closest_local(glm::vec3 p, glm::vec3 d, glm::vec3 h);

struct Axes {
    glm::vec3 u[3];
};

Axes axes_of(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(q);
    return {{m[0], m[1], m[2]}};
}

float projected_radius(const Axes& ax, glm::vec3 h, glm::vec3 n) {
    return h.x * std::abs(glm::dot(ax.u[0], n)) + h.y * std::abs(glm::dot(ax.u[1], n)) +
           h.z * std::abs(glm::dot(ax.u[2], n));
}

glm::vec3 to_local(const Box& box, glm::vec3 p) {
    return glm::conjugate(box.rotation) * (p - box.center);
}

// Whether a box's rotation is exactly the identity, as for most of a track's boxes. Turning a finite
// vector by it only adds zeros, which can flip the sign of a zero coordinate and nothing else; the tests
// that only answer yes or no (overlap, ray_hits) compare sizes and square their gaps, so they may take
// the vector as it is. (A vector that is not finite would come out of the turn as NaNs.)
bool unturned(const glm::quat& q) {
    return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}
bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// An offset from a box's centre and a direction, turned into the box's frame for those yes-or-no tests;
// an unturned box's taken as they are.
void to_box_frame(const Box& box, glm::vec3& offset, glm::vec3& direction) {
    if (unturned(box.rotation) && finite(offset) && finite(direction)) return;
    const glm::quat inv = glm::conjugate(box.rotation);
    offset = inv * offset;
    direction = inv * direction;
}

float segment_distance2(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 q = closest_point_on_segment(p, a, b);
    const glm::vec3 d = p - q;
    return glm::dot(d, d);
}

// A direction to leave along when two centres coincide: across both segments if they cross, else across the
// one segment there is, preferring up.
glm::vec3 fallback_normal(glm::vec3 d1, glm::vec3 d2) {
    const glm::vec3 up(0, 1, 0);
    glm::vec3 c = glm::cross(d1, d2);
    if (glm::dot(c, c) > kTiny) {
        c = glm::normalize(c);
        return c.y < 0 ? -c : c;
    }
    glm::vec3 d = glm::dot(d1, d1) > kTiny ? d1 : d2;
    if (glm::dot(d, d) > kTiny) {
        d = glm::normalize(d);
        const glm::vec3 n = up - d * glm::dot(up, d);
        if (glm::dot(n, n) > kTiny) return glm::normalize(n);
        return {1, 0, 0};
    }
    return up;
}

// Minimum translation along the candidate axes for two convex sets given by their projections. Each axis
// is tried both ways, so a deeply sunk shape leaves through the nearest side, not towards its centre.
struct AxisSearch {
    float best_face = kInfinity;
    glm::vec3 face_normal{0, 1, 0};
    float best_edge = kInfinity;
    glm::vec3 edge_normal{0, 1, 0};
    bool separated = false;

    // [mmin, mmax]: the moving shape's projection; [fmin, fmax]: the fixed one's.
    void test(glm::vec3 n, float mmin, float mmax, float fmin, float fmax, bool face) {
        const float up = fmax - mmin;    // push along +n
        const float down = mmax - fmin;  // push along -n
        if (up < 0 || down < 0) {
            separated = true;
            return;
        }
        const float depth = std::min(up, down);
        const glm::vec3 dir = up <= down ? n : -n;
        if (face) {
            if (depth < best_face) best_face = depth, face_normal = dir;
        } else if (depth < best_edge) {
            best_edge = depth, edge_normal = dir;
        }
    }

    Contact result() const {
        if (best_edge < best_face * kFaceBias) return {edge_normal, best_edge};
        return {face_normal, best_face};
    }
};

// Segment [a, b] swept by radius r against a box they overlap. The Minkowski difference of a segment and a
// box has the box's face normals and the segment x box-edge crosses as its face normals.
std::optional<Contact> segment_box_sat(glm::vec3 a, glm::vec3 b, float r, const Box& box) {
    const Axes ax = axes_of(box.rotation);
    AxisSearch search;
    auto test = [&](glm::vec3 n, bool face) {
        const float pa = glm::dot(a, n), pb = glm::dot(b, n);
        const float c = glm::dot(box.center, n);
        const float rb = projected_radius(ax, box.half_extents, n);
        search.test(n, std::min(pa, pb) - r, std::max(pa, pb) + r, c - rb, c + rb, face);
    };
    for (const auto& u : ax.u) test(u, true);
    const glm::vec3 d = b - a;
    if (glm::dot(d, d) > kTiny) {
        for (const auto& u : ax.u) {
            const glm::vec3 n = glm::cross(d, u);
            const float len2 = glm::dot(n, n);
            if (len2 > kTiny * glm::dot(d, d)) test(n / std::sqrt(len2), false);
        }
    }
    if (search.separated) return std::nullopt;
    return search.result();
}

// A segment-swept sphere (sphere or capsule) leaving a box. Distances are taken in the box's frame so a
// segment that meets the box is recognised exactly, not through a rounded round trip to world space.
std::optional<Contact> swept_vs_box(glm::vec3 a, glm::vec3 b, float r, const Box& box) {
    const SegmentBoxLocal l = closest_segment_box_local(a, b, box);
    const glm::vec3 diff = l.on_segment - l.on_box;
    const float d2 = glm::dot(diff, diff);
    if (d2 > r * r) return std::nullopt;
    const float dist = std::sqrt(d2);
    if (dist > kNormalEpsilon) return Contact{box.rotation * (diff / dist), r - dist};
    return segment_box_sat(a, b, r, box);
}

// Two segment-swept spheres.
std::optional<Contact> swept_vs_swept(glm::vec3 a0, glm::vec3 a1, float ra, glm::vec3 b0, glm::vec3 b1,
                                      float rb) {
    const SegmentPoints cp = closest_points_segments(a0, a1, b0, b1);
    const glm::vec3 diff = cp.on_first - cp.on_second;
    const float d2 = glm::dot(diff, diff);
    const float rr = ra + rb;
    if (d2 > rr * rr) return std::nullopt;
    const float dist = std::sqrt(d2);
    if (dist > kNormalEpsilon) return Contact{diff / dist, rr - dist};
    return Contact{fallback_normal(a1 - a0, b1 - b0), rr - dist};
}

std::optional<Contact> box_vs_box(const Box& m, const Box& f) {
    const Axes am = axes_of(m.rotation), af = axes_of(f.rotation);
    AxisSearch search;
    auto test = [&](glm::vec3 n, bool face) {
        const float cm = glm::dot(m.center, n), cf = glm::dot(f.center, n);
        const float rm = projected_radius(am, m.half_extents, n),
                    rf = projected_radius(af, f.half_extents, n);
        search.test(n, cm - rm, cm + rm, cf - rf, cf + rf, face);
    };
    for (const auto& u : af.u) test(u, true);
    for (const auto& u : am.u) test(u, true);
    for (const auto& u : am.u) {
        for (const auto& v : af.u) {
            const glm::vec3 n = glm::cross(u, v);
            const float len2 = glm::dot(n, n);
            if (len2 > 1e-10f) test(n / std::sqrt(len2), false);
        }
    }
    if (search.separated) return std::nullopt;
    return search.result();
}

Contact flipped(Contact c) {
    c.normal = -c.normal;
    return c;
}

// Sweep parts of a shape: sphere = degenerate capsule.
struct Swept {
    glm::vec3 a, b;
    float r;
};
Swept swept_of(const Sphere& s) {
    return {s.center, s.center, s.radius};
}
Swept swept_of(const Capsule& c) {
    return {c.a, c.b, c.radius};
}

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// ---------------------------------------------------------------- closest points

glm::vec3 closest_point_on_segment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= kTiny) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

glm::vec3 closest_point_on_box(glm::vec3 p, const Box& box) {
    const glm::vec3 local = glm::clamp(to_local(box, p), -box.half_extents, box.half_extents);
    return box.center + box.rotation * local;
}

SegmentPoints closest_points_segments(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return {p1, p2};
    if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments: any s works; start from p1 and let t's clamp settle it.
            s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return {p1 + d1 * s, p2 + d2 * t};
}

// The squared distance from a moving point p + t d to the box is convex and piecewise quadratic in t, with
// pieces bounded where the point crosses a face plane; minimise each piece exactly.
namespace {
// The segment p + t d, t in [0, 1], against the box [-h, h], all in the box's frame.
SegmentBoxLocal closest_local(glm::vec3 p, glm::vec3 d, glm::vec3 h) {
    std::array<float, 8> ts{};
    int n = 0;
    ts[n++] = 0.0f;
    ts[n++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kTiny) continue;
        for (float bound : {-h[i], h[i]}) {
            const float t = (bound - p[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) {  // at most eight values
        for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
    }

    auto dist2_at = [&](float t) {
        const glm::vec3 q = p + d * t;
        const glm::vec3 e = q - glm::clamp(q, -h, h);
        return glm::dot(e, e);
    };
    float best_t = 0, best = dist2_at(0);
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = ts[k], t1 = ts[k + 1];
        const glm::vec3 mid = p + d * (0.5f * (t0 + t1));
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            float bound;
            if (mid[i] < -h[i]) {
                bound = -h[i];
            } else if (mid[i] > h[i]) {
                bound = h[i];
            } else {
                continue;
            }
            num += d[i] * (bound - p[i]);
            den += d[i] * d[i];
        }
        const float t = den > kTiny ? std::clamp(num / den, t0, t1) : t0;
        const float f = dist2_at(t);
        if (f < best) best = f, best_t = t;
    }
    if (dist2_at(1) < best) best_t = 1;

    const glm::vec3 q = p + d * best_t;
    return {best_t, q, glm::clamp(q, -h, h)};
}

// The one axis along which the segment p + t d, t in [0, 1], may leave the box [-h, h], or -1. On the
// two others it stays inside the box's span from end to end and moves too little (at most kTiny) for
// closest_local to cut pieces there, so every point's gap along them is exactly zero.
int only_open_axis(glm::vec3 p, glm::vec3 d, glm::vec3 h) {
    int open = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kTiny && std::abs(p[i]) + std::abs(d[i]) < h[i]) continue;
        if (open >= 0) return -1;
        open = i;
    }
    return open;
}

// closest_local's steps on one axis alone, for a segment only_open_axis() found: the squared gap at the
// closest point, to the bit what closest_local's point would give (the other axes add exact zeros).
float closest_gap2_on_axis(float p, float d, float h) {
    std::array<float, 4> ts{};
    int n = 0;
    ts[n++] = 0.0f;
    ts[n++] = 1.0f;
    if (std::abs(d) > kTiny) {
        for (float bound : {-h, h}) {
            const float t = (bound - p) / d;
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && ts[j - 1] > ts[j]; --j) std::swap(ts[j - 1], ts[j]);
    }

    auto dist2_at = [&](float t) {
        const float q = p + d * t;
        const float e = q - glm::clamp(q, -h, h);
        return e * e;
    };
    float best_t = 0, best = dist2_at(0);
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = ts[k], t1 = ts[k + 1];
        const float mid = p + d * (0.5f * (t0 + t1));
        float num = 0, den = 0;
        if (mid < -h || mid > h) {
            const float bound = mid < -h ? -h : h;
            num += d * (bound - p);
            den += d * d;
        }
        const float t = den > kTiny ? std::clamp(num / den, t0, t1) : t0;
        const float f = dist2_at(t);
        if (f < best) best = f, best_t = t;
    }
    if (dist2_at(1) < best) best_t = 1;
    return dist2_at(best_t);
}

// The axis a segment p + t d moves along when d is exactly zero on the two others (an upright capsule in
// an unturned box's frame), or -1.
int only_moving_axis(glm::vec3 d) {
    if (d.y == 0.0f && d.z == 0.0f) return 0;
    if (d.x == 0.0f && d.z == 0.0f) return 1;
    if (d.x == 0.0f && d.y == 0.0f) return 2;
    return -1;
}

// The squared gap at closest_local's point, to the bit, for a finite segment only_moving_axis() found.
// On the fixed axes every point's gap is p's own, and those axes add nothing to closest_local's pieces or
// steps, so its candidates are the moving axis's. The sum grows with that axis's term alone, so the
// candidate with the least term gives the least sum: closest_gap2_on_axis's, plus the fixed gaps.
float closest_gap2_moving_on(int axis, glm::vec3 p, glm::vec3 d, glm::vec3 h) {
    glm::vec3 e2;
    for (int i = 0; i < 3; ++i) {
        const float e = p[i] - glm::clamp(p[i], -h[i], h[i]);
        e2[i] = e * e;
    }
    e2[axis] = closest_gap2_on_axis(p[axis], d[axis], h[axis]);
    return e2.x + e2.y + e2.z;  // as glm::dot adds them
}

SegmentBoxLocal closest_segment_box_local(glm::vec3 a, glm::vec3 b, const Box& box) {
    return closest_local(to_local(box, a), glm::conjugate(box.rotation) * (b - a), box.half_extents);
}
}  // namespace

SegmentPoints closest_points_segment_box(glm::vec3 a, glm::vec3 b, const Box& box) {
    const SegmentBoxLocal l = closest_segment_box_local(a, b, box);
    return {a + (b - a) * l.t, box.center + box.rotation * l.on_box};
}

// ---------------------------------------------------------------- bounds

Aabb bounds(const Box& s) {
    const Axes ax = axes_of(s.rotation);
    const glm::vec3 e = glm::abs(ax.u[0]) * s.half_extents.x + glm::abs(ax.u[1]) * s.half_extents.y +
                        glm::abs(ax.u[2]) * s.half_extents.z;
    return {s.center - e, s.center + e};
}

Aabb bounds(const Sphere& s) {
    return {s.center - glm::vec3(s.radius), s.center + glm::vec3(s.radius)};
}

Aabb bounds(const Capsule& s) {
    return {glm::min(s.a, s.b) - glm::vec3(s.radius), glm::max(s.a, s.b) + glm::vec3(s.radius)};
}

Aabb bounds(const Shape& s) {
    return std::visit([](const auto& x) { return bounds(x); }, s);
}

// ---------------------------------------------------------------- overlap

bool overlap(const Box& a, const Box& b) {
    const Axes aa = axes_of(a.rotation), ab = axes_of(b.rotation);
    const glm::vec3 t = b.center - a.center;
    auto separates = [&](glm::vec3 n) {
        return std::abs(glm::dot(t, n)) >
               projected_radius(aa, a.half_extents, n) + projected_radius(ab, b.half_extents, n);
    };
    for (const auto& u : aa.u) {
        if (separates(u)) return false;
    }
    for (const auto& u : ab.u) {
        if (separates(u)) return false;
    }
    for (const auto& u : aa.u) {
        for (const auto& v : ab.u) {
            const glm::vec3 n = glm::cross(u, v);
            const float len2 = glm::dot(n, n);
            // Near-parallel edges give no axis the face tests have not covered.
            if (len2 > 1e-10f && separates(n / std::sqrt(len2))) return false;
        }
    }
    return true;
}

bool overlap(const Box& a, const Sphere& b) {
    const glm::vec3 q = to_local(a, b.center);
    const glm::vec3 d = q - glm::clamp(q, -a.half_extents, a.half_extents);
    return glm::dot(d, d) <= b.radius * b.radius;
}

bool overlap(const Box& a, const Capsule& b) {
    // Most pairs the broad phase offers are plainly apart: in the box's frame the whole segment lies
    // beyond one face by more than the radius. The slack is far beyond any rounding of the exact test,
    // which works from the same local segment, so this never answers differently from it.
    glm::vec3 p = b.a - a.center;
    glm::vec3 d = b.b - b.a;
    to_box_frame(a, p, d);
    const glm::vec3 h = a.half_extents;
    for (int i = 0; i < 3; ++i) {
        const float end = p[i] + d[i];
        const float lo = std::min(p[i], end), hi = std::max(p[i], end);
        const float reach = h[i] + b.radius + 1e-5f * (std::abs(p[i]) + std::abs(d[i]) + h[i] + b.radius);
        if (lo > reach || hi < -reach) return false;
    }
    // A capsule standing on a floor tile: one axis decides.
    if (const int axis = only_open_axis(p, d, h); axis >= 0)
        return closest_gap2_on_axis(p[axis], d[axis], h[axis]) <= b.radius * b.radius;
    if (const int axis = only_moving_axis(d); axis >= 0 && finite(p) && finite(d) && finite(h))
        return closest_gap2_moving_on(axis, p, d, h) <= b.radius * b.radius;
    const SegmentBoxLocal l = closest_local(p, d, h);
    const glm::vec3 gap = l.on_segment - l.on_box;
    return glm::dot(gap, gap) <= b.radius * b.radius;
}

bool overlap(const Sphere& a, const Sphere& b) {
    const glm::vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool overlap(const Sphere& a, const Capsule& b) {
    const float r = a.radius + b.radius;
    return segment_distance2(a.center, b.a, b.b) <= r * r;
}

bool overlap(const Capsule& a, const Capsule& b) {
    const SegmentPoints cp = closest_points_segments(a.a, a.b, b.a, b.b);
    const glm::vec3 d = cp.on_first - cp.on_second;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool overlap(const Shape& a, const Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return overlap(x, y); }, a, b);
}

// ---------------------------------------------------------------- ray casts

std::optional<float> raycast(const Ray& ray, const Aabb& box, float max_distance) {
    float tmin = 0, tmax = max_distance;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i], d = ray.direction[i];
        if (std::abs(d) <= kTiny) {
            if (o < box.min[i] || o > box.max[i]) return std::nullopt;
            continue;
        }
        float t1 = (box.min[i] - o) / d, t2 = (box.max[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

std::optional<RayHit> raycast(const Ray& ray, const Sphere& s, float max_distance) {
    const glm::vec3 m = ray.origin - s.center;
    const float c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0) return RayHit{0.0f, ray.origin, -ray.direction};
    const float b = glm::dot(m, ray.direction);
    if (b > 0) return std::nullopt;  // outside and heading away
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > max_distance) return std::nullopt;
    const glm::vec3 point = ray.origin + ray.direction * t;
    const glm::vec3 out = point - s.center;
    const float len = glm::length(out);
    return RayHit{t, point, len > kNormalEpsilon ? out / len : -ray.direction};
}

namespace {
// Where the ray o + t d, in a box's frame, enters [-h, h]: at tmin, through a face across `axis` (-1 when
// it moves along no axis at all); nothing when it misses the box or the box lies behind its origin.
struct BoxEntry {
    float tmin;
    int axis;
};
inline std::optional<BoxEntry> box_entry(glm::vec3 o, glm::vec3 d, glm::vec3 h) {
    float tmin = -kInfinity, tmax = kInfinity;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kTiny) {
            if (o[i] < -h[i] || o[i] > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1, axis = i;
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (tmax < 0) return std::nullopt;  // behind the origin
    return BoxEntry{tmin, axis};
}
}  // namespace

std::optional<RayHit> raycast(const Ray& ray, const Box& s, float max_distance) {
    const glm::quat inv = glm::conjugate(s.rotation);
    const glm::vec3 d = inv * ray.direction;
    const std::optional<BoxEntry> entry = box_entry(inv * (ray.origin - s.center), d, s.half_extents);
    if (!entry) return std::nullopt;
    if (entry->tmin <= 0 || entry->axis < 0) return RayHit{0.0f, ray.origin, -ray.direction};
    if (entry->tmin > max_distance) return std::nullopt;
    glm::vec3 n(0.0f);
    n[entry->axis] = d[entry->axis] > 0 ? -1.0f : 1.0f;
    return RayHit{entry->tmin, ray.origin + ray.direction * entry->tmin, s.rotation * n};
}

std::optional<RayHit> raycast(const Ray& ray, const Capsule& s, float max_distance) {
    if (segment_distance2(ray.origin, s.a, s.b) <= s.radius * s.radius) {
        return RayHit{0.0f, ray.origin, -ray.direction};
    }
    // Outside the whole capsule, the first entry is the first entry into the side or either cap.
    std::optional<RayHit> best = raycast(ray, Sphere{s.a, s.radius}, max_distance);
    if (auto cap = raycast(ray, Sphere{s.b, s.radius}, max_distance);
        cap && (!best || cap->distance < best->distance)) {
        best = cap;
    }
    const glm::vec3 ba = s.b - s.a, oa = ray.origin - s.a;
    const float baba = glm::dot(ba, ba);
    if (baba > kTiny) {
        const float bard = glm::dot(ba, ray.direction), baoa = glm::dot(ba, oa);
        const float rdoa = glm::dot(ray.direction, oa), oaoa = glm::dot(oa, oa);
        const float qa = baba - bard * bard;
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - s.radius * s.radius * baba;
        const float disc = qb * qb - qa * qc;
        if (qa > kTiny && disc >= 0) {
            const float t = (-qb - std::sqrt(disc)) / qa;
            const float y = baoa + t * bard;
            if (t >= 0 && t <= max_distance && y >= 0 && y <= baba && (!best || t < best->distance)) {
                const glm::vec3 point = ray.origin + ray.direction * t;
                const glm::vec3 n = (oa + ray.direction * t - ba * (y / baba)) / s.radius;
                best = RayHit{t, point, glm::normalize(n)};
            }
        }
    }
    return best;
}

std::optional<RayHit> raycast(const Ray& ray, const Shape& s, float max_distance) {
    return std::visit([&](const auto& x) { return raycast(ray, x, max_distance); }, s);
}

// raycast()'s answer for a box without its point and normal, from the same entry test.
bool ray_hits(const Ray& ray, const Shape& s, float max_distance) {
    const Box* box = std::get_if<Box>(&s);
    if (!box) return raycast(ray, s, max_distance).has_value();
    glm::vec3 o = ray.origin - box->center;
    glm::vec3 d = ray.direction;
    to_box_frame(*box, o, d);
    const std::optional<BoxEntry> entry = box_entry(o, d, box->half_extents);
    return entry && (entry->tmin <= 0 || entry->axis < 0 || !(entry->tmin > max_distance));
}

// ---------------------------------------------------------------- push-out

std::optional<Contact> penetration(const Shape& moving, const Shape& fixed) {
    return std::visit(Overload{
                          [](const Box& m, const Box& f) { return box_vs_box(m, f); },
                          [](const Box& m, const auto& f) -> std::optional<Contact> {
                              const Swept s = swept_of(f);
                              if (auto c = swept_vs_box(s.a, s.b, s.r, m)) return flipped(*c);
                              return std::nullopt;
                          },
                          [](const auto& m, const Box& f) {
                              const Swept s = swept_of(m);
                              return swept_vs_box(s.a, s.b, s.r, f);
                          },
                          [](const auto& m, const auto& f) {
                              const Swept a = swept_of(m), b = swept_of(f);
                              return swept_vs_swept(a.a, a.b, a.r, b.a, b.b, b.r);
                          },
                      },
                      moving, fixed);
}

}  // namespace fr::physics
