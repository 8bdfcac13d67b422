/*
 * Scatters floes and icebergs on both sides of the track and returns them as a plain list, without
 * creating objects. For each track point it finds the local direction, draws candidates to either
 * side from a generator seeded by the caller, and keeps those that stay far enough from the whole
 * track. Pieces are tested against the track but not against each other, so they may overlap.
 */
#include "game/level/sea_scenery.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/random.hpp"

namespace fr {

namespace {

// Turns degrees into radians, the unit glm::angleAxis takes.
constexpr float kDegrees = 0.017453292f;

// The track's direction at point i on the sea's plane, and its left (the side +90 degrees of it).
glm::vec2 direction_at(const std::vector<glm::vec3>& track, std::size_t i) {
    // Uses the neighbours on both sides, which smooths the direction at a bend; the first and last
    // points use themselves in place of the missing neighbour. The track must not be empty, or
    // size() - 1 wraps around.
    const std::size_t a = i == 0 ? 0 : i - 1;
    const std::size_t b = std::min(i + 1, track.size() - 1);
    glm::vec2 d(track[b].x - track[a].x, track[b].z - track[a].z);
    const float len = glm::length(d);
    // A single point, or neighbours that coincide on the plane, have no direction, so +x stands in
    // and the division by zero is avoided.
    return len > 1e-4f ? d / len : glm::vec2(1.0f, 0.0f);
}

// Yaw about y last, so a pitch turns a piece about its own length.
glm::quat turned(float yaw, float pitch, float roll) {
    return glm::angleAxis(yaw * kDegrees, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch * kDegrees, glm::vec3(1, 0, 0)) *
           glm::angleAxis(roll * kDegrees, glm::vec3(0, 0, 1));
}

}  // namespace

// Height is ignored and distance is taken to the points, not to the lines between them, so widely
// spaced points would let pieces closer in. An empty track gives the largest float.
float distance_to_track(const std::vector<glm::vec3>& track, glm::vec3 p) {
    float best = std::numeric_limits<float>::max();
    for (const glm::vec3& t : track) best = std::min(best, glm::length(glm::vec2(p.x - t.x, p.z - t.z)));
    return best;
}

std::vector<SceneryPiece> plan_sea_scenery(const std::vector<glm::vec3>& track, std::uint64_t seed,
                                           const SceneryRules& rules) {
    std::vector<SceneryPiece> plan;
    if (track.empty()) return plan;
    Random random(seed);
    // A piece goes in only where it keeps its clearance (plus its own reach) from the whole track.
    auto place = [&](SceneryKind kind, glm::vec3 at, glm::quat rotation, glm::vec3 scale, float clearance) {
        // Half the longer horizontal side. A floe 6 by 4 has a reach of 3, so with a clearance of
        // 9 its centre must be at least 12 from each track point.
        const float reach = 0.5f * std::max(scale.x, scale.z);
        if (distance_to_track(track, at) < clearance + reach) return false;
        plan.push_back({kind, at, rotation, scale});
        return true;
    };
    const float sea = rules.sea_level;
    for (std::size_t i = 0; i < track.size(); ++i) {
        const glm::vec2 along = direction_at(track, i);
        const glm::vec2 left(-along.y, along.x);
        const glm::vec3 base(track[i].x, sea, track[i].z);
        // Moves from the track point sideways and along the track. Heading +x, side 1, lateral 10
        // and ahead 2 give an offset of x 2, z 10.
        auto beside = [&](float side, float lateral, float ahead) {
            const glm::vec2 o = left * (side * lateral) + along * ahead;
            return base + glm::vec3(o.x, 0.0f, o.y);
        };
        for (float side : {-1.0f, 1.0f}) {
            // Floes: every point, each side, now and then a pair.
            if (random.value() < 0.45f) {
                const int count = random.value() < 0.3f ? 2 : 1;
                for (int k = 0; k < count; ++k) {
                    const glm::vec3 scale(random.range(2.0f, 6.5f), random.range(0.35f, 0.6f),
                                          random.range(1.5f, 4.5f));
                    // The sideways distance starts at the bare clearance, without the reach, so
                    // near draws can be refused by place(). A refused floe is not drawn again,
                    // which makes the real density lower than the thresholds suggest.
                    const glm::vec3 at = beside(side, random.range(rules.floe_clearance, rules.floe_clearance + 14.0f),
                                                random.range(-2.5f, 2.5f));
                    place(SceneryKind::Floe, at, turned(random.range(0.0f, 180.0f), random.range(-3.0f, 3.0f), 0),
                          scale, rules.floe_clearance);
                }
            }
            // Icebergs: now and then, a big block with a smaller one leaning on it.
            if (random.value() < 0.2f) {
                const float height = random.range(14.0f, 26.0f);
                const glm::vec3 scale(random.range(4.0f, 9.0f), height, random.range(4.0f, 8.0f));
                const glm::vec3 at = beside(side, random.range(rules.iceberg_clearance, rules.iceberg_clearance + 14.0f), 0.0f);
                const float yaw = random.range(0.0f, 90.0f);
                // The smaller block is drawn only once the big one is accepted, so it never stands
                // alone. At a bend a candidate may be far from its own point and still be refused
                // for being near another.
                if (place(SceneryKind::Iceberg, at, turned(yaw, random.range(-14.0f, 14.0f), random.range(-14.0f, 14.0f)),
                          scale, rules.iceberg_clearance)) {
                    const glm::vec3 small = scale * glm::vec3(random.range(0.5f, 0.8f), random.range(0.45f, 0.7f),
                                                              random.range(0.5f, 0.8f));
                    // Shifts the small block by at most half the big one's size on each axis, so
                    // the two overlap: with scale.x at 8 it moves up to 4 either way. It must pass
                    // the clearance test itself and may be dropped.
                    const glm::vec3 offset(random.range(-0.5f, 0.5f) * scale.x, 0.0f,
                                           random.range(-0.5f, 0.5f) * scale.z);
                    place(SceneryKind::Iceberg, at + offset,
                          turned(yaw + random.range(20.0f, 60.0f), random.range(-25.0f, 25.0f),
                                 random.range(-25.0f, 25.0f)),
                          small, rules.iceberg_clearance);
                }
            }
        }
    }
    return plan;
}

}  // namespace fr
