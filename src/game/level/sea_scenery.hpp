// SeaScenery: the frozen sea around the track (ice floes on the water, icebergs further out), planned from the track's centre points and a seed, so the same run always shows the same world.
//
// It is decoration only: every piece is a box (flat-shaded facets at any turn), with no collider, so
// nothing the game tests for can meet it. plan_sea_scenery() is a pure function; the level generator
// turns the plan into objects after the track stands (see LevelGenerator::PlaceScenery).
//
// Choices: pieces keep a clearance from every track point (floes 9 m plus their own reach, icebergs 14 m),
// so they stay clear of the track's silhouette, yet near enough to be seen: a phone held upright sees
// only about 18 degrees to each side. The distant ridge is beyond anything drawn, so the renderer paints
// it on the horizon. Pieces sit on the sea's surface at `sea_level`, half sunk, and face every way.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace fr {

enum class SceneryKind { Floe, Iceberg };

struct SceneryPiece {
    SceneryKind kind = SceneryKind::Floe;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

struct SceneryRules {
    float sea_level = -8.65f;
    float floe_clearance = 9.0f;
    float iceberg_clearance = 14.0f;
};

// `track` is the centre line as points in order (a few metres apart); empty gives an empty plan.
std::vector<SceneryPiece> plan_sea_scenery(const std::vector<glm::vec3>& track, std::uint64_t seed,
                                           const SceneryRules& rules = {});

// The smallest distance on the sea's plane (x, z) from `p` to any track point.
float distance_to_track(const std::vector<glm::vec3>& track, glm::vec3 p);

}  // namespace fr
