/*
 * Checks how a level's track is put together: filling the pool of pieces, chaining them, setting
 * up each piece's bridge puzzle, joining waypoints into one path and laying out collectables.
 * Every test but the last builds a TrackScene, then either runs one engine frame, so that the
 * controller builds the track, or calls a generator method directly. Where chance is involved, a
 * second Random with the same seed is advanced in the same order as the engine's, so the test
 * computes the expected result itself. A draw that is added, left out or moved puts the two out of
 * step and fails the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/track_fixture.hpp"

namespace fr::test {
namespace {

// Yields null when there is no such child, which the tests for absent children rely on.
GameObject* find(GameObject& parent, const char* name) {
    return parent.find_child(name);
}

std::vector<std::string> names(const std::vector<Ref<GameObject>>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r ? r->name() : "<none>");
    return out;
}

// The controller's length rule, to replay its draws.
int track_length(int level, Random& random) {
    // Levels 1 to 3 take no draw at all, so the twin must not be advanced for them. The upper
    // bound of range is exclusive: level 5 gives 3 to 6 pieces and level 40 gives 8 or 9.
    if (level == 1) return 1;
    if (level < 4) return 2;
    if (level <= 10) return random.range(3, 7);
    if (level < 35) return random.range(6, 8);
    if (level < 50) return random.range(8, 10);
    return random.range(8, 12);
}

// The pool grows in steps: 3 pieces up to level 3, 5 up to level 6, 7 up to level 9 and 9 from
// level 10 on. The cases sit on both sides of each step, so a limit shifted by one level fails.
TEST(TrackPool, FillsByLevelBeforeTheControllerBuildsAndKeepsTheScenesEntries) {
    struct Case {
        int level;
        std::size_t size;
    };
    for (Case c : {Case{1, 3}, {3, 3}, {4, 5}, {6, 5}, {7, 7}, {9, 7}, {10, 9}, {50, 9}}) {
        SCOPED_TRACE(c.level);
        TrackScene scene(c.level);
        // Added before the first frame, so the fill has to append behind it. At level 4 the list
        // must read Track9, then Track1 to Track5.
        scene.generator->genericTracks.push_back(scene.generator->Track9);  // the scene's own entry
        scene.engine.frame(0.02f);
        std::vector<std::string> expected{"Track9"};
        for (std::size_t i = 1; i <= c.size; ++i) expected.push_back("Track" + std::to_string(i));
        EXPECT_EQ(names(scene.generator->genericTracks), expected);
        // The controller's start step found the pool filled: a whole track with its end piece stands.
        ASSERT_FALSE(scene.pieces().empty());
        EXPECT_EQ(scene.pieces().back()->name(), "TrackEnd");
    }
}

// Replays every draw of a scene start in the stated order and checks the track against it.
TEST(TrackAssembly, ChainsDrawnPiecesEndToEndInTheStatedDrawOrder) {
    struct Case {
        int level;
        std::uint64_t seed;
    };
    for (Case c : {Case{1, 3}, {2, 4}, {5, 11}, {12, 12}, {40, 13}, {50, 14}, {77, 15}}) {
        SCOPED_TRACE(c.level);
        TrackScene scene(c.level, c.seed);
        scene.engine.frame(0.02f);

        // Gives the same values as the scene's generator only while the calls below keep the
        // generator's order and bounds.
        Random twin(c.seed);
        const int length = track_length(c.level, twin);
        // The length rule is drawn twice, and from level 4 on the two results can differ. The
        // first decides how many middle pieces are built, the second is what TrackLength reports.
        const int recorded = track_length(c.level, twin);
        std::vector<std::string> expected{"Track1"};
        twin.range(0, 3), twin.range(0, 2);  // the start piece's puzzle draws
        const int pool = c.level >= 10 ? 9 : c.level >= 7 ? 7 : c.level >= 4 ? 5 : 3;
        for (int i = 0; i < length; ++i) {
            // A draw of 0 stands for Track1, hence the + 1. With a pool of 5 the highest draw is
            // 4, which gives Track5.
            expected.push_back("Track" + std::to_string(twin.range(0, pool) + 1));
            // Each piece takes its two puzzle draws right after its own pool draw, before the next
            // piece is chosen. The comma operator evaluates left to right, so the order of the
            // pair is fixed.
            twin.range(0, 3), twin.range(0, 2);
        }
        // The end piece is not picked from the pool, but it gets a puzzle too and so uses up two
        // draws.
        twin.range(0, 3), twin.range(0, 2);
        expected.push_back("TrackEnd");
        // Equal next values mean both generators stand at the same point of the sequence. This
        // catches a surplus draw even when the names below happen to match.
        EXPECT_EQ(scene.engine.random().next_u64(), twin.next_u64()) << "no other draws were made";

        std::vector<GameObject*> pieces = scene.pieces();
        std::vector<std::string> got;
        for (GameObject* p : pieces) got.push_back(p->name());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(scene.generator->TrackLength, recorded);

        EXPECT_EQ(pieces[0]->transform().position(), LevelGenerator::kStartPosition);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->transform().rotation(), glm::quat(1, 0, 0, 0));
            if (i > 0) {
                // Compared exactly, without a tolerance: each piece takes over the position of its
                // predecessor's End child unchanged, so no gap can add up along the track.
                EXPECT_EQ(pieces[i]->transform().position(),
                          find(*pieces[i - 1], "End")->transform().position());
            }
        }
    }
}

// The length counts middle pieces only. Zero and negative values both leave the start piece
// directly followed by the end piece.
TEST(TrackAssembly, NoMiddlePiecesForLengthZeroOrBelow) {
    for (int length : {0, -4}) {
        TrackScene scene(20);
        scene.controller->levelGenerator = nullptr;  // build by hand, after the pool step
        scene.engine.frame(0.02f);
        scene.generator->GenerateLevelTracks(length);
        std::vector<GameObject*> pieces = scene.pieces();
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0]->name(), "Track1");
        EXPECT_EQ(pieces[1]->name(), "TrackEnd");
        EXPECT_EQ(pieces[1]->transform().position(), find(*pieces[0], "End")->transform().position());
    }
}

// The incomplete piece itself is still placed and counted: a gap in Track1 leaves one piece, a gap
// in TrackEnd leaves two. In each case no path is built.
TEST(TrackAssembly, APieceWithoutARequiredChildEndsTheTrackThereAndSaysWhich) {
    struct Case {
        const char* piece;
        const char* child;
        std::size_t pieces;
    };
    for (Case c : {Case{"Track1", "End", 1}, {"TrackEnd", "bridge3", 2}, {"Track1", "button2Pos", 1}}) {
        SCOPED_TRACE(std::string(c.piece) + "/" + c.child);
        TrackScene scene(1);
        // A reference to the generator's own slot, so assigning to it replaces the template that
        // the generator copies from.
        Ref<GameObject>& slot =
            std::string(c.piece) == "Track1" ? scene.generator->Track1 : scene.generator->TrackEnd;
        slot = &scene.make_piece(c.piece, {.missing = c.child});
        scene.generator->genericTracks.push_back(scene.generator->Track2);
        scene.generator->genericTracks.push_back(scene.generator->Track2);
        // Keeps the controller from building a track in the frame below, so the pieces counted
        // come from the direct call alone.
        scene.controller->levelGenerator = nullptr;
        scene.engine.frame(0.02f);
        scene.generator->GenerateLevelTracks(0);

        EXPECT_EQ(scene.pieces().size(), c.pieces);
        EXPECT_TRUE(scene.engine.log().contains(std::string("LevelGenerator: piece '") + c.piece +
                                                "' has no child '" + c.child +
                                                "'; the track stops at this piece"));
        EXPECT_FALSE(scene.path->has_path());
        // A piece missing a puzzle child is left as it was copied.
        GameObject* last = scene.pieces().back();
        // The puzzle's children must all be found before the first change is made. An active
        // bridge1 and an empty button1Pos show that no half-made puzzle remains when bridge3 or
        // button2Pos is missing. With End missing the puzzle children are complete, so nothing is
        // asserted about them.
        if (GameObject* b1 = find(*last, "bridge1"); b1 && std::string(c.child) != "End") {
            EXPECT_TRUE(b1->active_self());
            EXPECT_TRUE(find(*last, "button1Pos")->children().empty());
        }
    }
}

// Puzzle set-up on fresh copies, with the draws replayed from the same seed.
class Puzzle : public ::testing::Test {
protected:
    // Shared by the scene and the twin, which start at the same point of the same sequence.
    static constexpr std::uint64_t kSeed = 99;
    // No frame is run here, so no track is built and the first draws taken from the scene are
    // those of the test's own RelocateBridge calls.
    Puzzle() : scene(2, kSeed), twin(kSeed) { piece = &scene.make_piece("Puzzle", {.gates = true}); }

    // Set-up moves anchors, hangs buttons under them and switches bridges on or off, so each trial
    // needs an untouched copy.
    GameObject& fresh() { return scene.engine.instantiate(*piece, {0, 0, 0}, glm::quat(1, 0, 0, 0)); }

    TrackScene scene;
    Random twin;
    GameObject* piece = nullptr;
};

TEST_F(Puzzle, VariantsAndSidesFollowTheDraws) {
    // Gathers the drawn pairs. The check after the loop wants all 3 x 2 = 6 of them, so that no
    // variant or side goes untested; the fixed seed makes the 60 trials repeatable.
    std::set<std::pair<int, int>> seen;
    for (int n = 0; n < 60; ++n) {
        GameObject& p = fresh();
        ASSERT_TRUE(scene.generator->RelocateBridge(p.transform()));
        // The variant is drawn before the side. Swapping these two lines would put the twin out of
        // step.
        const int variant = twin.range(0, 3);
        const int side = twin.range(0, 2);
        seen.insert({variant, side});
        SCOPED_TRACE(std::to_string(variant) + "/" + std::to_string(side));

        GameObject& b1pos = *find(p, "button1Pos");
        GameObject& b2pos = *find(p, "button2Pos");
        // Side 0 puts button1Pos at kButton2 and button2Pos at kButton1, side 1 the other way
        // round. Blue hangs under button1Pos and red under button2Pos on either side, so the
        // buttons change places by moving their anchors.
        EXPECT_EQ(b1pos.transform().local_position(), side == 0 ? kButton2 : kButton1);
        EXPECT_EQ(b2pos.transform().local_position(), side == 0 ? kButton1 : kButton2);

        ASSERT_EQ(b1pos.children().size(), 1u);
        ASSERT_EQ(b2pos.children().size(), 1u);
        GameObject& blue = *b1pos.child(0);
        GameObject& red = *b2pos.child(0);
        EXPECT_EQ(blue.name(), "BlueBridgeButton");
        EXPECT_EQ(red.name(), "RedBridgeButton");
        EXPECT_EQ(blue.transform().local_position(), kButtonPose);
        EXPECT_NEAR(blue.transform().local_euler_angles().y, 90.0f, 1e-3f);
        EXPECT_EQ(find(*find(p, "buttonG1Pos"), "BlueGateButton")->active_self(), true);
        EXPECT_EQ(find(*find(p, "buttonG2Pos"), "RedGateButton")->active_self(), true);

        GameObject& bridge = *find(p, "bridge");
        GameObject& bridge1 = *find(p, "bridge1");
        GameObject& bridge3 = *find(p, "bridge3");
        // Where a moved bridge belongs: its own x and y, with the z of kButton1 whichever side was
        // drawn.
        const glm::vec3 kept{kBridge.x, kBridge.y, kButton1.z};
        EXPECT_EQ(bridge.active_self(), variant == 0);
        EXPECT_EQ(bridge1.active_self(), variant == 1);
        EXPECT_EQ(bridge3.active_self(), variant == 2);
        // Variant 0 still gets both bridge buttons, merely switched off, which is why the child
        // counts above hold for each variant.
        EXPECT_EQ(blue.active_self(), variant != 0);
        EXPECT_EQ(red.active_self(), variant != 0);
        const auto* renderer = bridge1.get_component<MeshRenderer>();
        const auto* color = bridge1.get_component<BridgeColor>();
        if (variant == 0) {
            EXPECT_EQ(bridge.transform().local_position(), kept);
        }
        if (variant == 1) {
            EXPECT_EQ(bridge1.transform().local_position(), kept);
            EXPECT_EQ(renderer->shared_material(), scene.blue);
            EXPECT_TRUE(color->isBlue);
            EXPECT_FALSE(color->isRed);
        } else {
            // Outside variant 1, bridge1 stays in place and is red in both material and flag,
            // although a new BridgeColor starts out blue.
            EXPECT_EQ(bridge1.transform().local_position(), kBridge1);
            EXPECT_EQ(renderer->shared_material(), scene.red);
            EXPECT_TRUE(color->isRed);
        }
        // bridge3 is only shown or hidden; it keeps its position even in variant 2.
        EXPECT_EQ(bridge3.transform().local_position(), kBridge3);
    }
    // Fails if the trials missed a combination, in which case the checks above would have proved
    // less than they seem to.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(Puzzle, LevelOneAlwaysShowsThePlainBridgeButStillDrawsAndPlacesGates) {
    // The fixture's scene was made for level 2. Setting the field is enough because the level is
    // read when a piece is set up.
    scene.controller->currentLevel = 1;
    std::set<int> variants;
    for (int n = 0; n < 30; ++n) {
        GameObject& p = fresh();
        ASSERT_TRUE(scene.generator->RelocateBridge(p.transform()));
        // The drawn variant is recorded but has no effect on level 1. Finding all three values
        // after the loop shows that the plain bridge was forced and not just drawn each time.
        variants.insert(twin.range(0, 3));
        const int side = twin.range(0, 2);
        EXPECT_EQ(find(p, "button1Pos")->transform().local_position(), side == 0 ? kButton2 : kButton1);
        EXPECT_TRUE(find(p, "bridge")->active_self());
        EXPECT_FALSE(find(p, "bridge1")->active_self());
        EXPECT_FALSE(find(p, "bridge3")->active_self());
        EXPECT_FALSE(find(p, "button1Pos")->child(0)->active_self());
        EXPECT_FALSE(find(p, "button2Pos")->child(0)->active_self());
        EXPECT_EQ(find(p, "bridge")->transform().local_position(),
                  glm::vec3(kBridge.x, kBridge.y, kButton1.z));
        EXPECT_TRUE(find(p, "buttonG1Pos")->child(0)->active_self());
        EXPECT_TRUE(find(p, "buttonG2Pos")->child(0)->active_self());
    }
    EXPECT_EQ(variants.size(), 3u);
    // Proves that level 1 takes the same two draws per piece as other levels, so the sequence
    // behind them is not shifted.
    EXPECT_EQ(scene.engine.random().next_u64(), twin.next_u64());
}

// Gate anchors are optional: set-up must still succeed without them, whereas a missing button2Pos
// or bridge3 stops the track.
TEST_F(Puzzle, GateButtonsOnlyWhereTheirAnchorsExist) {
    GameObject& plain = scene.engine.instantiate(*scene.generator->Track1);  // no gate anchors
    ASSERT_TRUE(scene.generator->RelocateBridge(plain.transform()));
    int gates = 0;
    // The comparison adds 1 for each child that holds a blue gate button, so a button hung under a
    // wrong anchor is found as well.
    for (GameObject* child : plain.children()) gates += child->find_child("BlueGateButton") != nullptr;
    EXPECT_EQ(gates, 0);
    EXPECT_EQ(find(plain, "buttonG1Pos"), nullptr);
}

TEST(TrackPoints, OnlyDirectPathChildrenInChildOrderAfterTheScenesPoints) {
    TrackScene scene(3);
    // Stands for a waypoint the scene already had. It has to stay in front, so collecting points
    // must append and not start the list afresh.
    GameObject& lead = scene.engine.create_object("Lead");
    scene.builder->waypoints.emplace_back(&lead);
    GameObject& a = scene.engine.instantiate(*scene.generator->Track1);
    GameObject& b = scene.engine.instantiate(*scene.generator->Track2);
    scene.generator->GetTrackPoints(a.transform());
    scene.generator->GetTrackPoints(b.transform());

    std::vector<GameObject*> expected{&lead};
    for (GameObject* piece : {&a, &b}) {
        // Walks direct children only, in child order. A tagged object found deeper in a piece
        // would make the result longer than this list.
        for (GameObject* child : piece->children()) {
            if (child->compare_tag("Path")) expected.push_back(child);
        }
    }
    // One lead point and two from each of the two pieces. This keeps the comparison below from
    // passing on lists that lack the path points.
    ASSERT_EQ(expected.size(), 5u);
    std::vector<GameObject*> got;
    for (auto& w : scene.builder->waypoints) got.push_back(w.get());
    EXPECT_EQ(got, expected);
}

TEST(CombinedPath, DropsTheFirstWaypointAndTurnsNormalsUpOnlyWhenThereArePoints) {
    TrackScene scene(3);
    scene.generator->GenerateCombinedPath();
    EXPECT_FALSE(scene.path->has_path());
    EXPECT_EQ(scene.path->global_normal_angle(), 0.0f);

    // One point left after the drop makes no path: nothing changes.
    for (glm::vec3 p : {glm::vec3(9, 9, 9), glm::vec3(1, 0, 1)}) {
        scene.builder->waypoints.emplace_back(&scene.make_child(*scene.templates, "W", p));
    }
    scene.generator->GenerateCombinedPath();
    EXPECT_FALSE(scene.path->has_path());
    EXPECT_EQ(scene.path->global_normal_angle(), 0.0f);
    // Emptied so that no point left from the earlier stage is taken for the first waypoint, the
    // one that gets dropped.
    scene.builder->waypoints.clear();

    // The first point lies far from the others, so a path that still ran through it would be
    // noticed. Dropping it leaves three points, the first at the origin.
    std::vector<glm::vec3> points{{50, 0, -50}, {0, 0, 0}, {0, 0, 10}, {3, 1, 20}};
    for (glm::vec3 p : points)
        scene.builder->waypoints.emplace_back(&scene.make_child(*scene.templates, "W", p));
    scene.generator->GenerateCombinedPath();
    ASSERT_TRUE(scene.path->has_path());
    EXPECT_EQ(scene.path->global_normal_angle(), 90.0f);
    EXPECT_EQ(scene.builder->waypoints.size(), 3u);
    EXPECT_EQ(scene.path->point_at_distance(0.0f), points[1]);
    EXPECT_EQ(scene.path->point_at_distance(scene.path->length()), points[3]);
    EXPECT_NEAR(scene.path->point_at_distance(scene.path->length()).y, 1.0f, 1e-5f);  // in full 3D
    // If the dropped point were still on the path, the distance would be 0. The origin, where the
    // path starts, is about 70.7 away from it.
    EXPECT_GT(
        glm::distance(scene.path->point_at_distance(scene.path->closest_distance(points[0])), points[0]),
        40.0f);
}

TEST(CombinedPath, TheWholeTrackGivesOnePathThroughItsPoints) {
    TrackScene scene(12, 5);
    scene.engine.frame(0.02f);
    ASSERT_TRUE(scene.path->has_path());
    std::vector<GameObject*> pieces = scene.pieces();
    // At level 12 there are 6 or 7 middle pieces plus start and end, so 8 or 9 pieces give 15 or
    // 17 points.
    const std::size_t points = pieces.size() * 2 - 1;  // two per piece, the first dropped
    ASSERT_EQ(scene.builder->waypoints.size(), points);
    const glm::vec3 last = scene.builder->waypoints.back()->transform().position();
    EXPECT_NEAR(glm::distance(scene.path->point_at_distance(scene.path->length()), last), 0.0f, 1e-4f);
}

TEST(Collectables, TwoRowsOneAllFireOneAllIceAtTheRowsCoordinatesAsWorldPositions) {
    std::set<bool> orders;
    // Tries seeds until both row orders have come up. The limit of 40 ends the loop if one never
    // does, and the last check then fails.
    for (std::uint64_t seed = 1; orders.size() < 2 && seed < 40; ++seed) {
        TrackScene scene(3, seed);
        GameObject& fire = scene.make_button("Fire");
        GameObject& ice = scene.make_button("Ice");
        scene.generator->fireTemplate = &fire;
        scene.generator->iceTemplate = &ice;
        GameObject& piece = scene.engine.create_object("Piece");
        // Moved off the origin so that an added offset would show: the first item of the first row
        // must stand at (1, 0, 2), not at (11, 0, 7).
        piece.transform().set_position({10, 0, 5});
        const glm::vec3 r0{1, 0, 2}, r1{-1, 0, 4};
        scene.make_child(piece, "CollectablesPos", r0);
        scene.make_child(piece, "CollectablesPos1", r1);

        scene.generator->GenerateTrackCollectables(piece.transform(), 3);
        // A single draw settles both rows: 1 puts fire in the first row and ice in the second, 0
        // the reverse. A fresh Random can replay it because nothing was drawn from the scene
        // before.
        const bool fireFirst = Random(seed).range(0, 2) == 1;
        orders.insert(fireFirst);
        ASSERT_EQ(piece.children().size(), 2u + 6u);
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 step{1.05f * i, 0, 0};
            // Items are added in pairs, one for each row, behind the two anchors. Column 0 is
            // children 2 and 3, and column 2 is children 6 and 7.
            GameObject& a = *piece.child(2 + 2 * i);
            GameObject& b = *piece.child(3 + 2 * i);
            EXPECT_EQ(a.name(), fireFirst ? "Fire" : "Ice");
            EXPECT_EQ(b.name(), fireFirst ? "Ice" : "Fire");
            EXPECT_NEAR(glm::distance(a.transform().position(), r0 + step), 0.0f, 1e-5f);
            EXPECT_NEAR(glm::distance(b.transform().position(), r1 + step), 0.0f, 1e-5f);
            EXPECT_EQ(a.transform().rotation(), glm::quat(1, 0, 0, 0));
        }
    }
    EXPECT_EQ(orders.size(), 2u);
}

// Each setter has to write both flags; writing one alone would leave a bridge that is blue and red
// at once.
TEST(BridgeColorTest, StartsBlueAndSwitches) {
    Engine engine;
    BridgeColor& c = engine.create_object("b").add_component<BridgeColor>();
    EXPECT_TRUE(c.isBlue);
    EXPECT_FALSE(c.isRed);
    c.SetRed();
    EXPECT_TRUE(c.isRed);
    EXPECT_FALSE(c.isBlue);
    c.SetBlue();
    EXPECT_TRUE(c.isBlue);
    EXPECT_FALSE(c.isRed);
}

}  // namespace
}  // namespace fr::test
