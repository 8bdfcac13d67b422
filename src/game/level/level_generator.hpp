// LevelGenerator: builds the level's track when the scene starts: a start piece, `length` middle pieces
// drawn from a pool that grows with the level, and the end piece, each placed at the previous piece's
// "End". Right after a piece is placed its bridge puzzle is set up and its path points are collected;
// after the end piece the level path is built through all of them.
//
// Its start step fills the pool and runs before the game controller's start step, which asks for the
// track: the type's execution order is lower than the controller's.
//
// Choices where the design is silent:
// - A piece that lacks a required child ("End" when another piece follows, or one of the five puzzle
//   children) is reported in the log with the piece and the child, and the assembly stops there: no
//   further piece and no path. The puzzle children are all checked before the piece is touched.
// - Copies keep their template's active state; only the bridge-button copies are switched by the puzzle
//   set-up. An empty pool or a missing template is reported and stops the assembly in the same way.
// - Without a live game controller the level counts as 1 (reported once).
// - Once the path stands, the sea around the track gets its floes and icebergs (sea_scenery.hpp) in the
//   scenery materials, when the scene sets them. Their seed is drawn from a copy of the engine's random
//   numbers, so the run's own draws are untouched and a replay shows the same world. They have no
//   colliders.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/reflect.hpp"
#include "game/flow/level_views.hpp"

namespace fr {

class LevelPathBuilder;

class LevelGenerator : public Component, public TrackBuilder {
    FR_COMPONENT(LevelGenerator)
public:
    static constexpr glm::vec3 kStartPosition{0.0f, -0.254f, 1.236f};
    // Spacing of the pickups in a row.
    static constexpr float kCollectableSpacing = 1.05f;

    int TrackLength = 5;  // last recorded track length; nothing reads it
    std::vector<Ref<GameObject>> genericTracks;
    Ref<GameObject> Track1, Track2, Track3, Track4, Track5, Track6, Track7, Track8, Track9;
    Ref<GameObject> TrackAngled;  // unused
    Ref<GameObject> TrackEnd;
    Ref<GameObject> BridgeButtonBlueTemplate, GateButtonBlueTemplate, BridgeButtonRedTemplate,
        GateButtonRedTemplate;
    Ref<GameObject> iceTemplate, fireTemplate;
    MaterialRef redColor, blueColor;  // redColor is never put on a bridge
    MaterialRef floeMaterial, icebergMaterial;  // the scenery's; none set, no scenery

    void start() override;

    void GenerateLevelTracks(int length) override;
    // Places one piece; isBeforeEnd and isPuzzle are ignored. Empty when there is nothing to copy.
    Transform* SpawnTrackAt(glm::vec3 pos, bool isStart, bool isBeforeEnd, bool isEnd, bool isPuzzle);
    void SetTrackLength(int length);

    // Puzzle set-up of one piece; false (piece untouched) when a required child is missing.
    bool RelocateBridge(Transform& track);
    void GetTrackPoints(Transform& track);
    void GenerateCombinedPath();
    // Floes and icebergs around the track's path points, under one "Scenery" object; none when nobody sees
    // the frames (Engine::presenting off).
    void PlaceScenery();
    // Two rows of `length` fire and ice pickups; nothing in the game calls it.
    void GenerateTrackCollectables(Transform& track, int length);

private:
    int current_level();
    LevelPathBuilder* path_builder();
    // The previous piece's "End", or empty (reported) when it has none.
    Transform* end_of(Transform& piece);

    Ref<LevelPathBuilder> path_builder_;
    bool reported_no_controller_ = false;
    bool reported_no_builder_ = false;
};

}  // namespace fr
