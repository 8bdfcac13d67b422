/*
 * Assembles the track from template pieces and hands its path points to the scene's path builder.
 * start() prepares the pool; GenerateLevelTracks() then loops through spawning a piece, setting up
 * its bridge puzzle and collecting its points, and uses the piece just placed to find where the
 * next one goes. Piece choice and puzzle layout both draw from the engine's shared random numbers,
 * so the order of those draws decides the level. The path is built only after the last piece, and
 * the scenery is planned from the builder's remaining waypoints.
 */
#include "game/level/level_generator.hpp"

#include <array>
#include <string>

#include "game/flow/game_controller.hpp"
#include "game/level/bridge_color.hpp"
#include "game/level/level_path_builder.hpp"
#include "game/level/sea_scenery.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/renderer.hpp"

namespace fr {

namespace {

const char* const kPathTag = "Path";
const char* const kEnd = "End";

GameObject* child_named(Transform& parent, const char* name) {
    Transform* child = parent.find(name);
    return child ? &child->game_object() : nullptr;
}

}  // namespace

FR_DEFINE_COMPONENT(LevelGenerator) {
    // Its start fills the pool, which the game controller's start step needs.
    type.name("LevelGenerator").order(-20);
    type.field("TrackLength", &LevelGenerator::TrackLength);
    type.field("genericTracks", &LevelGenerator::genericTracks);
    type.field("Track1", &LevelGenerator::Track1).required();
    type.field("Track2", &LevelGenerator::Track2).required();
    type.field("Track3", &LevelGenerator::Track3).required();
    type.field("Track4", &LevelGenerator::Track4).required();
    type.field("Track5", &LevelGenerator::Track5).required();
    type.field("Track6", &LevelGenerator::Track6).required();
    type.field("Track7", &LevelGenerator::Track7).required();
    type.field("Track8", &LevelGenerator::Track8).required();
    type.field("Track9", &LevelGenerator::Track9).required();
    type.field("TrackAngled", &LevelGenerator::TrackAngled);
    type.field("TrackEnd", &LevelGenerator::TrackEnd).required();
    type.field("BridgeButtonBlueTemplate", &LevelGenerator::BridgeButtonBlueTemplate).required();
    type.field("GateButtonBlueTemplate", &LevelGenerator::GateButtonBlueTemplate).required();
    type.field("BridgeButtonRedTemplate", &LevelGenerator::BridgeButtonRedTemplate).required();
    type.field("GateButtonRedTemplate", &LevelGenerator::GateButtonRedTemplate).required();
    type.field("iceTemplate", &LevelGenerator::iceTemplate);
    type.field("fireTemplate", &LevelGenerator::fireTemplate);
    type.field("redColor", &LevelGenerator::redColor);
    type.field("blueColor", &LevelGenerator::blueColor).required();
    type.field("floeMaterial", &LevelGenerator::floeMaterial);
    type.field("icebergMaterial", &LevelGenerator::icebergMaterial);
}

// Reads the controller afresh on each call, so a controller that registers later is picked up;
// only the error is limited to one.
int LevelGenerator::current_level() {
    if (GameController::Instance) return GameController::Instance->currentLevel;
    if (!reported_no_controller_) {
        reported_no_controller_ = true;
        engine().log().error("LevelGenerator: no game controller is registered; building as on level 1");
    }
    return 1;
}

// The builder is looked up on first use and kept. A search that finds nothing is repeated on the
// next call, but logged once. Callers must handle null: the track is still laid then, only without
// a path or scenery.
LevelPathBuilder* LevelGenerator::path_builder() {
    if (!path_builder_) path_builder_ = engine().find_object_of_type<LevelPathBuilder>();
    if (!path_builder_ && !reported_no_builder_) {
        reported_no_builder_ = true;
        engine().log().error(
            "LevelGenerator: the scene has no LevelPathBuilder; no path points are collected");
    }
    return path_builder_.get();
}

// Appends to whatever the scene already put in genericTracks. With an empty list, levels 1 to 3
// draw from 3 pieces, 4 to 6 from 5, 7 to 9 from 7, and level 10 onwards from 9. An entry that
// appears twice is drawn twice as often, so this must run just once.
void LevelGenerator::start() {
    const int level = current_level();
    genericTracks.push_back(Track1);
    genericTracks.push_back(Track2);
    genericTracks.push_back(Track3);
    if (level >= 4) {
        genericTracks.push_back(Track4);
        genericTracks.push_back(Track5);
    }
    if (level >= 7) {
        genericTracks.push_back(Track6);
        genericTracks.push_back(Track7);
    }
    if (level >= 10) {
        genericTracks.push_back(Track8);
        genericTracks.push_back(Track9);
    }
}

void LevelGenerator::SetTrackLength(int length) {
    TrackLength = length;
}

// isStart wins over isEnd, and only a middle piece uses up a random number. Pieces are placed
// without rotation, so the track goes on in the same orientation whatever way an "End" child is
// turned.
Transform* LevelGenerator::SpawnTrackAt(glm::vec3 pos, bool isStart, bool /*isBeforeEnd*/, bool isEnd,
                                        bool /*isPuzzle*/) {
    GameObject* original = nullptr;
    const char* what = nullptr;
    if (isStart) {
        original = Track1.get();
        what = "Track1";
    } else if (isEnd) {
        original = TrackEnd.get();
        what = "TrackEnd";
    } else if (genericTracks.empty()) {
        engine().log().error("LevelGenerator: the pool of middle pieces is empty; the track stops here");
        return nullptr;
    } else {
        // The upper bound is exclusive, which keeps the index inside the pool.
        const int index = engine().random().range(0, static_cast<int>(genericTracks.size()));
        original = genericTracks[static_cast<std::size_t>(index)].get();
        if (!original) {
            engine().log().error("LevelGenerator: pool entry " + std::to_string(index) +
                                 " is empty; the track stops here");
            return nullptr;
        }
    }
    if (!original) {
        engine().log().error(std::string("LevelGenerator: '") + what + "' is not set; the track stops here");
        return nullptr;
    }
    GameObject& copy = engine().instantiate(*original, pos, glm::quat(1, 0, 0, 0));
    return &copy.transform();
}

Transform* LevelGenerator::end_of(Transform& piece) {
    Transform* end = piece.find(kEnd);
    if (!end) {
        engine().log().error("LevelGenerator: piece '" + piece.game_object().name() + "' has no child '" +
                             kEnd + "'; the track stops at this piece");
    }
    return end;
}

// The parameter sets how many middle pieces are laid; TrackLength merely records the controller's
// figure. With a length of 0 or less the end piece follows the start piece directly. On an early
// return the pieces already placed stay in the scene and their points stay in the builder.
void LevelGenerator::GenerateLevelTracks(int length) {
    if (GameController::Instance) {
        TrackLength = GameController::Instance->GetTrackLength();
    } else {
        current_level();  // reports the missing controller
    }

    Transform* piece = SpawnTrackAt(kStartPosition, true, false, false, false);
    if (!piece || !RelocateBridge(*piece)) return;
    GetTrackPoints(*piece);

    for (int i = 0; i < length; ++i) {
        Transform* end = end_of(*piece);
        if (!end) return;
        // Takes the world position of "End", since the next piece is not parented to this one.
        piece = SpawnTrackAt(end->position(), false, false, false, false);
        if (!piece || !RelocateBridge(*piece)) return;
        GetTrackPoints(*piece);
    }

    Transform* end = end_of(*piece);
    if (!end) return;
    piece = SpawnTrackAt(end->position(), false, false, true, false);
    if (!piece || !RelocateBridge(*piece)) return;
    GetTrackPoints(*piece);

    // Must come after the last GetTrackPoints, as the path is made from the waypoints gathered so
    // far. The scenery follows because it reads the same list, by then without its first point.
    GenerateCombinedPath();
    PlaceScenery();
}

void LevelGenerator::PlaceScenery() {
    if (!engine().presenting()) return;  // decoration only: nobody would see it
    if (!floeMaterial && !icebergMaterial) return;
    LevelPathBuilder* builder = path_builder();
    if (!builder) return;
    // Drawing from a copy leaves the engine's generator where it was, so a run without scenery
    // gets the same later draws as one with it.
    Random copy = engine().random();
    const std::uint64_t seed = copy.next_u64() ^ 0x5ea5ce7e5ea5ce7eull;
    const auto plan = plan_sea_scenery(builder->waypoint_positions(), seed);
    if (plan.empty()) return;
    GameObject& root = engine().create_object("Scenery");
    for (const SceneryPiece& piece : plan) {
        const bool floe = piece.kind == SceneryKind::Floe;
        const MaterialRef& material = floe ? floeMaterial : icebergMaterial;
        // With only one of the two materials set, just that kind is shown; the plan itself is the
        // same.
        if (!material) continue;
        GameObject& o = engine().create_object(floe ? "Floe" : "Iceberg", &root);
        o.transform().set_local_position(piece.position);
        o.transform().set_local_rotation(piece.rotation);
        o.transform().set_local_scale(piece.scale);
        auto& renderer = o.add_component<MeshRenderer>();
        renderer.mesh = "box";
        renderer.set_shared_material(material);
    }
}

// Picks one of three layouts: the plain bridge, bridge1 with buttons, or bridge3 with buttons. The
// other two bridges are switched off, and the character's button rules test for that to know which
// bridge a press should move.
bool LevelGenerator::RelocateBridge(Transform& track) {
    static constexpr std::array<const char*, 5> kRequired{"button1Pos", "button2Pos", "bridge", "bridge1",
                                                          "bridge3"};
    std::array<GameObject*, 5> found{};
    for (std::size_t i = 0; i < kRequired.size(); ++i) {
        found[i] = child_named(track, kRequired[i]);
        if (!found[i]) {
            engine().log().error("LevelGenerator: piece '" + track.game_object().name() + "' has no child '" +
                                 kRequired[i] + "'; the track stops at this piece");
            return false;
        }
    }
    GameObject& button1Pos = *found[0];
    GameObject& button2Pos = *found[1];
    GameObject& bridge = *found[2];
    GameObject& bridge1 = *found[3];
    GameObject& bridge3 = *found[4];
    GameObject* buttonG1Pos = child_named(track, "buttonG1Pos");
    GameObject* buttonG2Pos = child_named(track, "buttonG2Pos");

    // All three positions are read before anything moves, because the swap and the bridge
    // placement below both need the original values.
    const glm::vec3 p1 = button1Pos.transform().local_position();
    const glm::vec3 p2 = button2Pos.transform().local_position();
    const glm::vec3 b = bridge.transform().local_position();

    auto place = [this](const Ref<GameObject>& original, const char* field,
                        GameObject& anchor) -> GameObject* {
        if (!original) {
            engine().log().error(std::string("LevelGenerator: '") + field + "' is not set; no button on '" +
                                 anchor.name() + "'");
            return nullptr;
        }
        return &engine().instantiate_local(*original, anchor.transform());
    };
    // The copies become children of their anchors, so swapping the anchors later carries the
    // buttons along. It also fixes the depth at which CharacterControl::TrackPieceOf climbs from a
    // button back to the piece.
    GameObject* blueButton = place(BridgeButtonBlueTemplate, "BridgeButtonBlueTemplate", button1Pos);
    GameObject* redButton = place(BridgeButtonRedTemplate, "BridgeButtonRedTemplate", button2Pos);
    // Gate anchors are optional: a piece without them simply gets no gate buttons. These copies
    // are not touched by show_buttons.
    if (buttonG1Pos) place(GateButtonBlueTemplate, "GateButtonBlueTemplate", *buttonG1Pos);
    if (buttonG2Pos) place(GateButtonRedTemplate, "GateButtonRedTemplate", *buttonG2Pos);

    Random& random = engine().random();
    // Both numbers are drawn before the level is looked at, so level 1 uses up as many draws as
    // any other level. The ranges exclude their upper bound: variant is 0, 1 or 2, and side is 0
    // or 1.
    const int variant = random.range(0, 3);
    const int side = random.range(0, 2);

    if (side == 0) {
        button1Pos.transform().set_local_position(p2);
        button2Pos.transform().set_local_position(p1);
    }

    auto show_buttons = [&](bool on) {
        if (blueButton) blueButton->set_active(on);
        if (redButton) redButton->set_active(on);
    };
    // Only z changes, to the side where button1Pos stood before any swap. With p1.z at 2 and p2.z
    // at -2 the bridge goes to z 2; on side 0 the blue button is then at -2, across from it.
    const glm::vec3 remaining_bridge_position{b.x, b.y, p1.z};
    // Level 1 gets the plain bridge whatever was drawn, so its buttons stay hidden.
    if (variant == 0 || current_level() == 1) {
        bridge1.set_active(false);
        bridge3.set_active(false);
        show_buttons(false);
        bridge.transform().set_local_position(remaining_bridge_position);
    } else if (variant == 1) {
        bridge.set_active(false);
        bridge3.set_active(false);
        show_buttons(true);
        if (auto* renderer = bridge1.get_component<Renderer>()) {
            renderer->set_shared_material(blueColor);
        } else {
            engine().log().warning("LevelGenerator: 'bridge1' of piece '" + track.game_object().name() +
                                   "' has no renderer to colour");
        }
        // OnBlueButton lowers bridge1 only when this component says blue, so the flag has to agree
        // with the material set above. Without the component the bridge stays up, hence the
        // warning.
        if (auto* color = bridge1.get_component<BridgeColor>()) {
            color->SetBlue();
        } else {
            engine().log().warning("LevelGenerator: 'bridge1' of piece '" + track.game_object().name() +
                                   "' has no BridgeColor");
        }
        bridge1.transform().set_local_position(remaining_bridge_position);
    } else {
        // bridge3 keeps its authored position; of the two bridge buttons, only the blue one opens
        // it.
        bridge.set_active(false);
        bridge1.set_active(false);
        show_buttons(true);
    }
    return true;
}

// Looks at direct children only and appends them in child order. Since pieces are handled from
// start to end, the waypoints come out in track order, which the path and the scenery's direction
// both rely on.
void LevelGenerator::GetTrackPoints(Transform& track) {
    LevelPathBuilder* builder = path_builder();
    if (!builder) return;
    for (GameObject* child : track.game_object().children()) {
        if (child->compare_tag(kPathTag)) builder->waypoints.emplace_back(child);
    }
}

void LevelGenerator::GenerateCombinedPath() {
    if (LevelPathBuilder* builder = path_builder()) builder->BuildCombinedPath();
}

void LevelGenerator::GenerateTrackCollectables(Transform& track, int length) {
    GameObject* row0 = child_named(track, "CollectablesPos");
    GameObject* row1 = child_named(track, "CollectablesPos1");
    if (!row0 || !row1) {
        engine().log().error("LevelGenerator: piece '" + track.game_object().name() + "' has no child '" +
                             (row0 ? "CollectablesPos1" : "CollectablesPos") + "'; no pickups are laid");
        return;
    }
    const glm::vec3 r0 = row0->transform().local_position();
    const glm::vec3 r1 = row1->transform().local_position();
    // Decides which kind goes in which row: 1 puts fire at CollectablesPos and ice at
    // CollectablesPos1, 0 the reverse.
    const bool fireFirst = engine().random().range(0, 2) == 1;
    GameObject* first = fireFirst ? fireTemplate.get() : iceTemplate.get();
    GameObject* second = fireFirst ? iceTemplate.get() : fireTemplate.get();
    if (!first || !second) {
        // Names one template only: if both are unset, the message mentions fireTemplate.
        engine().log().error(std::string("LevelGenerator: '") +
                             (fireTemplate ? "iceTemplate" : "fireTemplate") +
                             "' is not set; no pickups are laid");
        return;
    }
    const glm::quat none(1, 0, 0, 0);
    for (int i = 0; i < length; ++i) {
        // Rows run along +x from their anchor: pickup 0 sits on it, pickup 3 is 3.15 further on.
        const glm::vec3 step{kCollectableSpacing * static_cast<float>(i), 0.0f, 0.0f};
        // The rows' local coordinates are taken as world positions: the rows line up with their anchors
        // only on a piece that stands at the origin.
        engine().instantiate(*first, r0 + step, none, &track);
        engine().instantiate(*second, r1 + step, none, &track);
    }
}

}  // namespace fr
