// The sea's floes and icebergs: the same seed gives the same world, pieces stay clear of the track and
// come on both sides, and placing them neither adds a collider nor changes the run's random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/collider.hpp"
#include "game/level/sea_scenery.hpp"
#include "support/track_fixture.hpp"

namespace fr::test {
namespace {

// A track that runs straight, then bends.
std::vector<glm::vec3> bent_track() {
    // The first leg runs along x from 0 to 145. The second moves by (4, 0, 3) per point, which is
    // again 5 units, so the spacing stays even through the bend.
    std::vector<glm::vec3> points;
    for (int i = 0; i < 30; ++i) points.push_back({5.0f * i, 0.0f, 0.0f});
    for (int i = 1; i < 30; ++i) points.push_back({145.0f + 4.0f * i, 0.0f, 3.0f * i});
    return points;
}

TEST(SeaScenery, TheSameSeedPlansTheSameWorldClearOfTheTrackOnBothSides) {
    const auto track = bent_track();
    const auto plan = plan_sea_scenery(track, 42);
    const auto again = plan_sea_scenery(track, 42);
    ASSERT_EQ(plan.size(), again.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].position, again[i].position);
        EXPECT_EQ(plan[i].scale, again[i].scale);
    }
    const auto other = plan_sea_scenery(track, 43);
    // Another seed may plan another number of pieces. Positions are compared only when the counts
    // agree.
    EXPECT_TRUE(other.size() != plan.size() || other[0].position != plan[0].position);

    const SceneryRules rules;
    int floes = 0, icebergs = 0, left = 0, right = 0;
    for (const SceneryPiece& p : plan) {
        const bool floe = p.kind == SceneryKind::Floe;
        (floe ? floes : icebergs) += 1;
        // Clearance is measured from the piece's edge, not its centre: a piece 4 by 6 units
        // reaches 3 from its centre. The longer side is used for any direction.
        const float reach = 0.5f * std::max(p.scale.x, p.scale.z);
        EXPECT_GE(distance_to_track(track, p.position),
                  (floe ? rules.floe_clearance : rules.iceberg_clearance) + reach - 1e-3f);
        EXPECT_EQ(p.position.y, rules.sea_level);
        // The track lies on z = 0 only along its straight leg, so only there does the sign of z
        // tell the side. Pieces beyond the bend are not counted.
        if (p.position.x < 140.0f) (p.position.z > 0 ? left : right) += 1;
    }
    EXPECT_GT(floes, 20);
    EXPECT_GT(icebergs, 2);
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
    EXPECT_TRUE(plan_sea_scenery({}, 42).empty());
}

TEST(SeaScenery, TheGeneratorPlacesItWithoutCollidersOrChangingTheRunsDraws) {
    std::uint64_t after[2];
    std::size_t pieces[2];
    // Both rounds use the same level and seed and differ only in the two materials. Without them
    // no Scenery object may appear.
    for (int with = 0; with < 2; ++with) {
        TrackScene scene(12, 9);
        // Set before the first frame, because the scenery is placed while the scene starts.
        if (with) {
            scene.generator->floeMaterial = std::make_shared<Material>("Floe");
            scene.generator->icebergMaterial = std::make_shared<Material>("Iceberg");
        }
        scene.engine.frame(0.02f);
        GameObject* root = scene.engine.find_object("Scenery");
        ASSERT_EQ(root != nullptr, with == 1);
        pieces[with] = root ? root->children().size() : 0;
        if (root) {
            for (GameObject* piece : root->children()) {
                EXPECT_EQ(piece->get_component<Collider>(), nullptr);
                ASSERT_NE(piece->get_component<MeshRenderer>(), nullptr);
                EXPECT_EQ(piece->get_component<MeshRenderer>()->mesh, "box");
            }
        }
        // Read after the scene start, so a scenery draw taken from the engine's generator would
        // make the two rounds differ.
        after[with] = scene.engine.random().next_u64();
    }
    EXPECT_GT(pieces[1], 0u);
    EXPECT_EQ(after[0], after[1]) << "the run's next draw is the same with or without scenery";
}

}  // namespace
}  // namespace fr::test
