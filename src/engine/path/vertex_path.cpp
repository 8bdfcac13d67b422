#include "engine/path/vertex_path.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <limits>
#include <memory>

#include "engine/base/lanes.hpp"

namespace fr {
namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
// Curve samples per vertex gap when measuring arc length before resampling.
constexpr float kDenseSamplesPerGap = 4.0f;
constexpr std::size_t kChunkSegments = 16;
constexpr std::size_t kGroupChunks = 16;
constexpr std::size_t kLanes = 4;
// Blocks of four group boxes a path can have at most (the vertex cap bounds the groups).
constexpr std::size_t kMaxGroupBlocks =
    (VertexPath::kMaxVertices / (kChunkSegments * kGroupChunks) + 1 + kLanes - 1) / kLanes;
constexpr float kTiny = 1e-6f;

// x, y, z (and an unused lane) in lanes: glm's vec3 operations, coordinate for coordinate, so the
// samples keep their bits in far fewer instructions.
Lanes lanes(glm::vec3 v) {
    return Lanes{v.x, v.y, v.z, 0.0f};
}

// One segment's anchors and controls, with the differences between neighbours that both the first
// De Casteljau step and the derivative take (worked out once instead of at every sample).
struct Curve {
    Lanes p0, c0, c1, p1;
    Lanes d0, d1, d2;  // c0 - p0, c1 - c0, p1 - c1
};

Curve curve_of(const std::array<glm::vec3, 4>& segment) {
    Curve c{lanes(segment[0]), lanes(segment[1]), lanes(segment[2]), lanes(segment[3]), {}, {}, {}};
    c.d0 = c.c0 - c.p0;
    c.d1 = c.c1 - c.c0;
    c.d2 = c.p1 - c.c1;
    return c;
}

// BezierPath::point, lane by lane.
Lanes point_on(const Curve& curve, float t) {
    const Lanes a = curve.p0 + t * curve.d0, b = curve.c0 + t * curve.d1, c = curve.c1 + t * curve.d2;
    const Lanes d = a + t * (b - a), e = b + t * (c - b);
    return t >= 1.0f ? curve.p1 : d + t * (e - d);
}

// BezierPath::derivative, lane by lane.
Lanes derivative_on(const Curve& curve, float t) {
    const float u = 1.0f - t;
    return (3.0f * u * u) * curve.d0 + (6.0f * u * t) * curve.d1 + (3.0f * t * t) * curve.d2;
}

glm::vec3 vec3_of(Lanes v) {
    return {v[0], v[1], v[2]};
}

// What a comparison of lanes gives: all ones in a lane where it holds.
typedef std::int32_t Mask __attribute__((vector_size(16)));

bool any(Mask m) {
    std::uint64_t halves[2];
    std::memcpy(halves, &m, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

Lanes splat(float v) {
    return Lanes{v, v, v, v};
}

// Four floats in a row.
Lanes load4(const float* values) {
    Lanes l;
    std::memcpy(&l, values, sizeof l);
    return l;
}

// A stored vertex, tangent or normal (x, y, z and a 0) as lanes and back: one load, one store.
Lanes load(const glm::vec4& v) {
    Lanes l;
    std::memcpy(&l, &v, sizeof l);
    return l;
}

glm::vec4 packed(Lanes l) {
    glm::vec4 v;
    std::memcpy(&v, &l, sizeof v);
    return v;
}

// A curve's coordinates one by one, each spread over four lanes.
struct SpreadCurve {
    Lanes p0[3], c0[3], c1[3];
    Lanes d0[3], d1[3], d2[3];
};

SpreadCurve spread(const Curve& curve) {
    SpreadCurve out;
    for (int i = 0; i < 3; ++i) {
        out.p0[i] = splat(curve.p0[i]);
        out.c0[i] = splat(curve.c0[i]);
        out.c1[i] = splat(curve.c1[i]);
        out.d0[i] = splat(curve.d0[i]);
        out.d1[i] = splat(curve.d1[i]);
        out.d2[i] = splat(curve.d2[i]);
    }
    return out;
}

// point_on for four times t < 1 of one segment at once, one time per lane, one coordinate at a time:
// per lane the very operations point_on does on that coordinate.
struct FourPoints {
    Lanes x, y, z;
};

FourPoints four_points_on(const SpreadCurve& curve, Lanes t) {
    auto coordinate = [&](int i) {
        const Lanes a = curve.p0[i] + t * curve.d0[i];
        const Lanes b = curve.c0[i] + t * curve.d1[i];
        const Lanes c = curve.c1[i] + t * curve.d2[i];
        const Lanes d = a + t * (b - a), e = b + t * (c - b);
        return d + t * (e - d);
    };
    return {coordinate(0), coordinate(1), coordinate(2)};
}

// The last lane of before, then the first three of now (in two steps that each take two lanes of
// either side, which a single shuffle instruction does).
Lanes shifted_in(Lanes before, Lanes now) {
    const Lanes edge = __builtin_shufflevector(before, now, 3, 3, 4, 4);  // b3 b3 n0 n0
    return __builtin_shufflevector(edge, now, 0, 2, 5, 6);
}

// glm::dot: ((x * x') + (y * y')) + (z * z').
float dot(Lanes a, Lanes b) {
    const Lanes m = a * b;
    return m[0] + m[1] + m[2];
}

// dot of three pairs at once, lane i for pair i (the fourth lane repeats the third): per lane the very
// sums dot does, without adding up each product's lanes one pair at a time.
Lanes dots(Lanes a0, Lanes b0, Lanes a1, Lanes b1, Lanes a2, Lanes b2) {
    const Lanes m0 = a0 * b0, m1 = a1 * b1, m2 = a2 * b2;
    const Lanes low = __builtin_shufflevector(m0, m1, 0, 4, 1, 5);   // x0 x1 y0 y1
    const Lanes high = __builtin_shufflevector(m0, m1, 2, 6, 3, 7);  // z0 z1 w0 w1
    const Lanes x = __builtin_shufflevector(low, m2, 0, 1, 4, 4);
    const Lanes y = __builtin_shufflevector(low, m2, 2, 3, 5, 5);
    const Lanes z = __builtin_shufflevector(high, m2, 0, 1, 6, 6);
    return (x + y) + z;
}

// glm::normalize: v times 1 / sqrt(dot(v, v)).
Lanes normalize(Lanes v) {
    return v * (1.0f / std::sqrt(dot(v, v)));
}

// glm::distance(a, b): the root of ((x * x + y * y) + z * z) of b - a.
float distance(Lanes a, Lanes b) {
    const Lanes v = b - a;
    const Lanes sq = v * v;
    return std::sqrt(sq[0] + sq[1] + sq[2]);
}

// glm::cross: (a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y).
// (The fourth lane gets a.w * b.w - b.w * a.w, which is 0 for the 0 there.)
Lanes cross(Lanes a, Lanes b) {
    const Lanes a_yzx = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Lanes a_zxy = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Lanes b_yzx = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Lanes b_zxy = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    return a_yzx * b_zxy - b_yzx * a_zxy;
}

// Some unit vector perpendicular to the unit vector v.
glm::vec3 perpendicular(glm::vec3 v) {
    glm::vec3 h = glm::cross(kWorldUp, v);
    if (glm::length(h) < kTiny) h = glm::cross(v, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::normalize(h);
}

// Maps local +z to forward and local +y to (the part of) up perpendicular to it.
glm::quat look_rotation(Lanes forward, Lanes up) {
    Lanes right = cross(up, forward);
    const float right_length = std::sqrt(dot(right, right));
    right = right_length < kTiny ? lanes(perpendicular(vec3_of(forward))) : right * (1.0f / right_length);
    const Lanes true_up = cross(forward, right);
    // glm::quat_cast of the matrix with the columns right, true_up and forward, step for step.
    const float m00 = right[0], m01 = right[1], m02 = right[2];
    const float m10 = true_up[0], m11 = true_up[1], m12 = true_up[2];
    const float m20 = forward[0], m21 = forward[1], m22 = forward[2];
    const float four_x = m00 - m11 - m22, four_y = m11 - m00 - m22, four_z = m22 - m00 - m11;
    float biggest = m00 + m11 + m22;
    int index = 0;
    if (four_x > biggest) {
        biggest = four_x;
        index = 1;
    }
    if (four_y > biggest) {
        biggest = four_y;
        index = 2;
    }
    if (four_z > biggest) {
        biggest = four_z;
        index = 3;
    }
    const float value = std::sqrt(biggest + 1.0f) * 0.5f;
    const float mult = 0.25f / value;
    glm::quat q;
    switch (index) {
        case 0:
            q = glm::quat(value, (m12 - m21) * mult, (m20 - m02) * mult, (m01 - m10) * mult);
            break;
        case 1:
            q = glm::quat((m12 - m21) * mult, value, (m01 + m10) * mult, (m20 + m02) * mult);
            break;
        case 2:
            q = glm::quat((m20 - m02) * mult, (m01 + m10) * mult, value, (m12 + m21) * mult);
            break;
        default:
            q = glm::quat((m01 - m10) * mult, (m20 + m02) * mult, (m12 + m21) * mult, value);
            break;
    }
    return glm::normalize(q);
}

// a + t * (b - a) between vertex i and the next of one of the per-vertex lists.
Lanes lerp_at(const glm::vec4* values, std::size_t i, float t) {
    const Lanes a = load(values[i]);
    return a + t * (load(values[i + 1]) - a);
}

// The tangent between vertex i and the next, made unit; the vertex's own where it vanishes.
Lanes unit_direction(const glm::vec4* tangents, std::size_t i, float t) {
    const Lanes dir = lerp_at(tangents, i, t);
    const float length = std::sqrt(dot(dir, dir));
    return length < kTiny ? load(tangents[i]) : dir * (1.0f / length);
}

// The normal between vertex i and the next, made perpendicular to the unit direction and unit.
Lanes unit_normal(const glm::vec4* normals, std::size_t i, float t, Lanes direction) {
    Lanes n = lerp_at(normals, i, t);
    n -= dot(n, direction) * direction;
    const float length = std::sqrt(dot(n, n));
    return length < kTiny ? load(normals[i]) : n * (1.0f / length);
}

}  // namespace

VertexPath::VertexPath(const BezierPath& path, float spacing, float global_normal_angle)
    : closed_(path.closed()), normal_angle_(std::isfinite(global_normal_angle) ? global_normal_angle : 0.0f) {
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) spacing = kDefaultSpacing;

    const std::size_t segments = path.segment_count();
    // The control polygon is never shorter than the curve, so it bounds the sample counts.
    std::vector<float> polygon(segments);
    double polygon_total = 0.0;
    for (std::size_t s = 0; s < segments; ++s) {
        auto [p0, c0, c1, p1] = path.segment(s);
        polygon[s] = glm::distance(p0, c0) + glm::distance(c0, c1) + glm::distance(c1, p1);
        polygon_total += polygon[s];
    }
    spacing = std::max(spacing, static_cast<float>(polygon_total / static_cast<double>(kMaxVertices - 1)));
    const float step = spacing / kDenseSamplesPerGap;

    // Arc length by dense sampling; each segment starts with its own t = 0 sample, which adds nothing.
    // Counts stay far below 2^53, so the signed conversions give the floats the unsigned ones did.
    // Segment s has steps_of[s] + 1 samples, k = 0 ... steps at t = k / steps (1 at the last); its first
    // is sample first_sample[s] of all.
    std::vector<std::int64_t> steps_of(segments);
    std::vector<std::size_t> first_sample(segments + 1);
    std::size_t sample_count = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        steps_of[s] = static_cast<std::int64_t>(std::max(1.0f, std::ceil(polygon[s] / step)));
        first_sample[s] = sample_count;
        sample_count += static_cast<std::size_t>(steps_of[s]) + 1;
    }
    first_sample[segments] = sample_count;
    // The arc length from the start at each sample. Four more, NaN, stop the resampling's walk (single
    // steps and strides of four) without a count check: no comparison with NaN holds, not even with an
    // infinite target.
    // (Left uninitialised: every sample is written before it is read.)
    const std::unique_ptr<double[]> arcs(new double[sample_count + kLanes]);
    for (std::size_t i = 0; i < kLanes; ++i)
        arcs[sample_count + i] = std::numeric_limits<double>::quiet_NaN();
    double* out = arcs.get();
    std::vector<Curve> curves;
    curves.reserve(segments);
    for (std::size_t s = 0; s < segments; ++s) curves.push_back(curve_of(path.segment(s)));
    Lanes previous = point_on(curves[0], 0.0f);
    double arc = 0.0;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::int64_t steps = steps_of[s];
        const Curve curve = curves[s];  // a copy the samples' stores cannot alias
        const float steps_f = static_cast<float>(steps);
        std::int64_t k = 0;
        // Four samples at a time while all four lie before the end: below 2^24 steps, k / steps rounds
        // to less than 1 for every k < steps, so point_on would not take its end branch for any of them.
        // The times count up in float lanes, exactly: every count stays below 2^24.
        if (steps < (std::int64_t{1} << 24) && steps >= 4) {
            const SpreadCurve spread_curve = spread(curve);
            Lanes last_x = splat(previous[0]), last_y = splat(previous[1]), last_z = splat(previous[2]);
            Lanes counts{0.0f, 1.0f, 2.0f, 3.0f};
            for (; k + 4 <= steps; k += 4) {
                const Lanes t = counts / steps_f;
                counts += 4.0f;
                const FourPoints p = four_points_on(spread_curve, t);
                const Lanes dx = p.x - shifted_in(last_x, p.x);
                const Lanes dy = p.y - shifted_in(last_y, p.y);
                const Lanes dz = p.z - shifted_in(last_z, p.z);
                const Lanes sq = dx * dx + dy * dy + dz * dz;
                for (int i = 0; i < 4; ++i) {
                    arc += std::sqrt(sq[i]);
                    *out++ = arc;
                }
                last_x = p.x;
                last_y = p.y;
                last_z = p.z;
            }
            previous = Lanes{last_x[3], last_y[3], last_z[3], 0.0f};
        }
        for (; k <= steps; ++k) {
            const float t = k == steps ? 1.0f : static_cast<float>(k) / steps_f;
            const Lanes p = point_on(curve, t);
            arc += distance(previous, p);
            previous = p;
            *out++ = arc;
        }
    }

    // Resample at equal arc length.
    const double total = arcs[sample_count - 1];
    const auto gaps = static_cast<std::size_t>(
        std::clamp<double>(std::round(total / spacing), 1.0, static_cast<double>(kMaxVertices - 1)));
    const double gap = total / static_cast<double>(gaps);
    vertices_.resize(gaps + 1);
    tangents_.resize(gaps + 1);
    std::size_t placed = 0;
    auto add_vertex = [&](std::size_t segment, float t) {
        vertices_[placed] = packed(point_on(curves[segment], t));
        tangents_[placed] = packed(derivative_on(curves[segment], t));
        ++placed;
    };
    const std::size_t samples = sample_count;
    std::size_t k = 0;
    std::size_t segment = 0;
    for (std::size_t j = 0; j < gaps; ++j) {
        double target = gap * static_cast<double>(j);
        // The arc lengths never fall (once NaN they stay NaN), so when the fourth sample on is not past
        // target, neither are the three before it.
        while (arcs[k + 4] <= target) k += 4;
        while (arcs[k + 1] <= target) ++k;
        if (k + 1 >= samples) break;
        // Sample k + 1 is past target and k is not, so both lie on one segment (a segment's leading
        // sample adds no length, so a span never straddles two segments).
        while (k >= first_sample[segment + 1]) ++segment;
        const auto local = static_cast<std::int64_t>(k - first_sample[segment]);
        const std::int64_t steps = steps_of[segment];
        const auto steps_f = static_cast<float>(steps);
        const float ta = local == steps ? 1.0f : static_cast<float>(local) / steps_f;
        const float tb = local + 1 == steps ? 1.0f : static_cast<float>(local + 1) / steps_f;
        auto f = static_cast<float>((target - arcs[k]) / (arcs[k + 1] - arcs[k]));
        add_vertex(segment, ta + f * (tb - ta));
    }
    add_vertex(segments - 1, 1.0f);
    vertices_.resize(placed);
    tangents_.resize(placed);
    if (closed_) vertices_.back() = vertices_.front();

    distances_.resize(vertices_.size());
    double along = 0.0;
    distances_[0] = 0.0f;
    for (std::size_t i = 1; i < vertices_.size(); ++i) {
        along += distance(load(vertices_[i - 1]), load(vertices_[i]));
        distances_[i] = static_cast<float>(along);
    }
    if (length() > 0.0f) vertices_per_length_ = static_cast<float>(vertices_.size() - 1) / length();

    // Unit tangents; where the curve stops for an instant (a cusp), the neighbouring vertices decide.
    const std::size_t count = vertices_.size();
    auto length = [](Lanes v) { return std::sqrt(dot(v, v)); };
    for (std::size_t i = 0; i < count; ++i) {
        Lanes d = load(tangents_[i]);
        if (length(d) < kTiny) {
            d = load(vertices_[std::min(i + 1, count - 1)]) - load(vertices_[i > 0 ? i - 1 : 0]);
        }
        if (length(d) < kTiny) {
            d = i > 0 ? load(tangents_[i - 1]) : Lanes{0.0f, 0.0f, 1.0f, 0.0f};
        }
        tangents_[i] = packed(normalize(d));
    }
    if (closed_) tangents_.back() = tangents_.front();

    // The slack (a hundred thousandth of the coordinates' size, and a little more) keeps rounding from
    // ever making a box look farther than a point on a segment inside it.
    // (glm::min and glm::max lane by lane: the same comparisons, so the same picks.)
    auto add_box = [&](std::vector<BoxBlock>& blocks, std::size_t place, std::size_t first,
                       std::size_t last) {
        Lanes lo = load(vertices_[first]), hi = lo;
        for (std::size_t i = first; i <= last; ++i) {
            const Lanes v = load(vertices_[i]);
            lo = v < lo ? v : lo;
            hi = hi < v ? v : hi;
        }
        float size = 0.0f;
        for (int i = 0; i < 3; ++i) size = std::max({size, std::abs(lo[i]), std::abs(hi[i])});
        const float slack = 1e-4f + 1e-5f * size;
        if (place % kLanes == 0) {
            constexpr float inf = std::numeric_limits<float>::infinity();
            BoxBlock& empty = blocks.emplace_back();
            for (std::size_t k = 0; k < kLanes; ++k) {
                empty.lo_x[k] = empty.lo_y[k] = empty.lo_z[k] = inf;
                empty.hi_x[k] = empty.hi_y[k] = empty.hi_z[k] = -inf;
            }
        }
        BoxBlock& block = blocks.back();
        const std::size_t k = place % kLanes;
        block.lo_x[k] = lo[0] - slack;
        block.lo_y[k] = lo[1] - slack;
        block.lo_z[k] = lo[2] - slack;
        block.hi_x[k] = hi[0] + slack;
        block.hi_y[k] = hi[1] + slack;
        block.hi_z[k] = hi[2] + slack;
    };
    for (std::size_t first = 0; first + 1 < count; first += kChunkSegments)
        add_box(chunk_boxes_, chunk_count_++, first, std::min(first + kChunkSegments, count - 1));
    for (std::size_t first = 0; first < chunk_count_; first += kGroupChunks) {
        const std::size_t last = std::min(first + kGroupChunks, chunk_count_) - 1;
        add_box(group_boxes_, group_count_++, first * kChunkSegments,
                std::min((last + 1) * kChunkSegments, count - 1));
    }
    for (auto* list : {&xs_, &ys_, &zs_, &ds_}) list->resize(count + kLanes - 1);
    for (std::size_t i = 0; i < count; ++i) {
        xs_[i] = vertices_[i].x;
        ys_[i] = vertices_[i].y;
        zs_[i] = vertices_[i].z;
    }
    std::copy(distances_.begin(), distances_.end(), ds_.begin());
    for (std::size_t i = count; i < count + kLanes - 1; ++i) {
        xs_[i] = xs_[count - 1];
        ys_[i] = ys_[count - 1];
        zs_[i] = zs_[count - 1];
        ds_[i] = ds_[count - 1];
    }

    compute_normals();
}

std::vector<glm::vec3> VertexPath::xyz_of(const std::vector<glm::vec4>& values) {
    std::vector<glm::vec3> out;
    out.reserve(values.size());
    for (const glm::vec4& v : values) out.emplace_back(v);
    return out;
}

void VertexPath::set_global_normal_angle(float degrees) {
    normal_angle_ = std::isfinite(degrees) ? degrees : 0.0f;
    compute_normals();
}

void VertexPath::compute_normals() {
    const std::size_t count = vertices_.size();
    normals_.resize(count);
    const glm::vec3 t0(tangents_[0]);
    const glm::vec3 h = perpendicular(t0);
    const float angle = glm::radians(normal_angle_);
    normals_[0] = glm::vec4(glm::normalize(std::cos(angle) * h + std::sin(angle) * glm::cross(t0, h)), 0.0f);

    // Double reflection: mirror the frame across the plane between two vertices, then across the plane
    // that carries the mirrored tangent onto the next tangent.
    Lanes normal = load(normals_[0]);
    Lanes vertex = load(vertices_[0]);
    Lanes tangent = load(tangents_[0]);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Lanes r = normal;
        const Lanes next_vertex = load(vertices_[i + 1]);
        const Lanes next_tangent = load(tangents_[i + 1]);
        const Lanes v1 = next_vertex - vertex;
        const Lanes first = dots(v1, v1, v1, r, v1, tangent);
        const float c1 = first[0];
        if (c1 > 0.0f) {
            const Lanes r_l = r - (2.0f / c1) * first[1] * v1;
            const Lanes t_l = tangent - (2.0f / c1) * first[2] * v1;
            const Lanes v2 = next_tangent - t_l;
            const Lanes second = dots(v2, v2, v2, r_l, v2, r_l);
            const float c2 = second[0];
            r = c2 > 0.0f ? r_l - (2.0f / c2) * second[1] * v2 : r_l;
        }
        r -= dot(r, next_tangent) * next_tangent;  // keep rounding from tilting the frame off the tangent
        if (std::sqrt(dot(r, r)) < kTiny) {
            normals_[i + 1] = glm::vec4(perpendicular(vec3_of(next_tangent)), 0.0f);
            normal = load(normals_[i + 1]);
        } else {
            normal = normalize(r);
            normals_[i + 1] = packed(normal);
        }
        vertex = next_vertex;
        tangent = next_tangent;
    }

    if (closed_ && length() > 0.0f) {
        const glm::vec3 end(normals_.back());
        const glm::vec3 first(normals_[0]);
        const float mismatch = std::atan2(glm::dot(glm::cross(end, first), t0), glm::dot(end, first));
        for (std::size_t i = 1; i < count; ++i) {
            float a = mismatch * (distances_[i] / length());
            const glm::vec3 t(tangents_[i]);
            const glm::vec3 n(normals_[i]);
            normals_[i] = glm::vec4(glm::normalize(std::cos(a) * n + std::sin(a) * glm::cross(t, n)), 0.0f);
        }
        normals_.back() = normals_.front();
    }
}

float VertexPath::resolve_distance(float d, EndOfPath end) const {
    const float len = length();
    if (std::isnan(d) || len <= 0.0f) return 0.0f;
    if (end == EndOfPath::Stop) return std::clamp(d, 0.0f, len);
    if (!std::isfinite(d)) return 0.0f;
    if (end == EndOfPath::Loop) {
        float m = std::fmod(d, len);
        if (m < 0.0f) m += len;
        return std::min(m, len);
    }
    float m = std::fmod(d, 2.0f * len);
    if (m < 0.0f) m += 2.0f * len;
    return m <= len ? m : std::max(0.0f, 2.0f * len - m);
}

VertexPath::Span VertexPath::locate(float d) const {
    // The last vertex at or before d. Vertices lie at nearly equal distances, so the even-spacing guess is
    // at most a step or two off and a short walk finds the vertex a binary search would.
    const std::size_t count = distances_.size();
    std::size_t index = 0;
    if (d > 0.0f && length() > 0.0f) {
        const float guess = d * vertices_per_length_;
        // (guess is at least 0 here, so the signed conversion gives what the unsigned one would.)
        index = guess < static_cast<float>(count - 1)
                    ? static_cast<std::size_t>(static_cast<std::int64_t>(guess))
                    : count - 1;
    }
    while (index + 1 < count && distances_[index + 1] <= d) ++index;
    while (index > 0 && distances_[index] > d) --index;
    index = std::min(index, count - 2);
    const float gap = distances_[index + 1] - distances_[index];
    const float t = gap > 0.0f ? std::clamp((d - distances_[index]) / gap, 0.0f, 1.0f) : 0.0f;
    return {index, t};
}

glm::vec3 VertexPath::point_at(Span at) const {
    auto [i, t] = at;
    return vec3_of(lerp_at(vertices_.data(), i, t));
}

glm::vec3 VertexPath::point_at_distance(float d, EndOfPath end) const {
    return point_at(locate(resolve_distance(d, end)));
}

glm::vec3 VertexPath::direction_at_distance(float d, EndOfPath end) const {
    auto [i, t] = locate(resolve_distance(d, end));
    return vec3_of(unit_direction(tangents_.data(), i, t));
}

glm::vec3 VertexPath::normal_at_distance(float d, EndOfPath end) const {
    auto [i, t] = locate(resolve_distance(d, end));
    return vec3_of(unit_normal(normals_.data(), i, t, unit_direction(tangents_.data(), i, t)));
}

glm::quat VertexPath::rotation_at(Span at) const {
    auto [i, t] = at;
    const Lanes direction = unit_direction(tangents_.data(), i, t);
    return look_rotation(direction, unit_normal(normals_.data(), i, t, direction));
}

glm::quat VertexPath::rotation_at_distance(float d, EndOfPath end) const {
    return rotation_at(locate(resolve_distance(d, end)));
}

VertexPath::Pose VertexPath::pose_at_distance(float d, EndOfPath end) const {
    const Span at = locate(resolve_distance(d, end));
    return {point_at(at), rotation_at(at)};
}

VertexPath::Frame VertexPath::frame_at_distance(float d, EndOfPath end) const {
    const Span at = locate(resolve_distance(d, end));
    auto [i, t] = at;
    const Lanes direction = unit_direction(tangents_.data(), i, t);
    return {point_at(at), vec3_of(direction),
            look_rotation(direction, unit_normal(normals_.data(), i, t, direction))};
}

float VertexPath::closest_distance(glm::vec3 p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return 0.0f;
    const Lanes px = splat(p.x), py = splat(p.y), pz = splat(p.z);
    // The squared distances from p to four boxes: no point inside a box is nearer.
    auto bounds = [&](const BoxBlock& block) {
        auto gap = [](Lanes lo, Lanes hi, Lanes at) {
            const Lanes below = lo - at, above = at - hi;
            const Lanes out = below < above ? above : below;
            return out < Lanes{} ? Lanes{} : out;
        };
        const Lanes x = gap(load4(block.lo_x), load4(block.hi_x), px);
        const Lanes y = gap(load4(block.lo_y), load4(block.hi_y), py);
        const Lanes z = gap(load4(block.lo_z), load4(block.hi_z), pz);
        return x * x + y * y + z * z;
    };
    // A box is skipped only when it is farther than the best by more than rounding could ever make up.
    constexpr float kShrink = 1.0f - 1e-4f;
    auto beyond = [](float bound, float best) { return bound * kShrink > best; };

    float best = std::numeric_limits<float>::infinity();
    float best_along = 0.0f;
    // Four segments at a time, one per lane, each lane doing exactly what glm does for one segment:
    // t = clamp(dot(p - a, ab) / dot(ab, ab), 0, 1) (0 for a segment of no length), q = a + t * ab,
    // d2 = dot(p - q, p - q), along = the distances' a + t * (b - a).
    auto scan = [&](std::size_t chunk) {
        const std::size_t first = chunk * kChunkSegments;
        const std::size_t last = std::min(first + kChunkSegments, vertices_.size() - 1);
        for (std::size_t i = first; i < last; i += kLanes) {
            const Lanes ax = load4(&xs_[i]), ay = load4(&ys_[i]), az = load4(&zs_[i]);
            const Lanes abx = load4(&xs_[i + 1]) - ax, aby = load4(&ys_[i + 1]) - ay,
                        abz = load4(&zs_[i + 1]) - az;
            const Lanes ab2 = abx * abx + aby * aby + abz * abz;
            const Lanes towards = (px - ax) * abx + (py - ay) * aby + (pz - az) * abz;
            Lanes t = towards / ab2;
            t = t < Lanes{} ? Lanes{} : t;  // std::clamp: min(max(t, 0), 1)
            t = splat(1.0f) < t ? splat(1.0f) : t;
            t = ab2 > Lanes{} ? t : Lanes{};
            const Lanes dx = px - (ax + t * abx), dy = py - (ay + t * aby), dz = pz - (az + t * abz);
            const Lanes d2 = dx * dx + dy * dy + dz * dz;
            const Lanes da = load4(&ds_[i]);
            const Lanes along = da + t * (load4(&ds_[i + 1]) - da);
            // Ties go to the earlier distance so the answer does not depend on the scan order.
            if (!any(d2 <= splat(best))) continue;
            const std::size_t here = std::min(kLanes, last - i);
            for (std::size_t k = 0; k < here; ++k) {
                if (d2[k] < best || (d2[k] == best && along[k] < best_along)) {
                    best = d2[k];
                    best_along = along[k];
                }
            }
        }
    };
    // The box of [first, end) with the lowest bound, the earliest on a tie (first when none is below
    // infinity); first is a multiple of four and block_bounds[0] holds the bounds of its block.
    auto nearest = [&](const Lanes* block_bounds, std::size_t first, std::size_t end) {
        std::size_t at = first;
        float lowest = std::numeric_limits<float>::infinity();
        for (std::size_t block = first / kLanes; block * kLanes < end; ++block) {
            const Lanes b = block_bounds[block - first / kLanes];
            if (!any(b < splat(lowest))) continue;
            const std::size_t here = std::min(kLanes, end - block * kLanes);
            for (std::size_t k = 0; k < here; ++k) {
                if (b[k] < lowest) {
                    lowest = b[k];
                    at = block * kLanes + k;
                }
            }
        }
        return at;
    };
    // The bounds of every group and of the chunks of the most promising one, each worked out once: the
    // pick of where to start and the sweep after it both read them.
    std::array<Lanes, kMaxGroupBlocks> group_bounds;
    for (std::size_t block = 0; block * kLanes < group_count_; ++block)
        group_bounds[block] = bounds(group_boxes_[block]);
    std::array<Lanes, kGroupChunks / kLanes> start_chunk_bounds;
    // Every segment of a chunk, and every chunk of a group, lies inside its box, so a box farther than the
    // best so far holds nothing nearer: skipping it never changes the answer. Scanning the most promising
    // chunk of the most promising group first lets the bound rule out most of the rest.
    const std::size_t start_group = nearest(group_bounds.data(), 0, group_count_);
    const std::size_t start_first = start_group * kGroupChunks;
    const std::size_t start_end = std::min(start_first + kGroupChunks, chunk_count_);
    for (std::size_t block = start_first / kLanes; block * kLanes < start_end; ++block)
        start_chunk_bounds[block - start_first / kLanes] = bounds(chunk_boxes_[block]);
    const std::size_t start = nearest(start_chunk_bounds.data(), start_first, start_end);
    scan(start);
    for (std::size_t block = 0; block * kLanes < group_count_; ++block) {
        const Lanes these_bounds = group_bounds[block];
        if (!any(these_bounds * splat(kShrink) <= splat(best))) continue;
        for (std::size_t k = 0; k < kLanes; ++k) {
            const std::size_t group = block * kLanes + k;
            if (group >= group_count_ || beyond(these_bounds[k], best)) continue;
            const std::size_t first = group * kGroupChunks;
            const std::size_t end = std::min(first + kGroupChunks, chunk_count_);
            for (std::size_t chunk_block = first / kLanes; chunk_block * kLanes < end; ++chunk_block) {
                const Lanes chunk_bounds = group == start_group
                                               ? start_chunk_bounds[chunk_block - first / kLanes]
                                               : bounds(chunk_boxes_[chunk_block]);
                if (!any(chunk_bounds * splat(kShrink) <= splat(best))) continue;
                for (std::size_t j = 0; j < kLanes; ++j) {
                    const std::size_t chunk = chunk_block * kLanes + j;
                    if (chunk < end && chunk != start && !beyond(chunk_bounds[j], best)) scan(chunk);
                }
            }
        }
    }
    return best_along;
}

}  // namespace fr
