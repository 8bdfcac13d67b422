// Cost of building a level-50 track: start piece, 11 middle pieces and the end piece, each with its bridge
// puzzle and path points, then the level path through all of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/flow/game_controller.hpp"
#include "game/level/bridge_color.hpp"
#include "game/level/level_generator.hpp"
#include "game/level/level_path_builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"

namespace {

constexpr int kMiddlePieces = 11;

// The position is local to the parent, so a piece can be placed anywhere and its parts keep their
// layout.
fr::GameObject& child(fr::Engine& e, fr::GameObject& parent, const char* name, glm::vec3 p) {
    fr::GameObject& o = e.create_object(name, &parent);
    o.transform().set_local_position(p);
    return o;
}

// A piece about as big as the game's: floor tiles, the puzzle, gate anchors and four path points.
fr::GameObject& piece(fr::Engine& e, fr::GameObject& holder, const std::string& name,
                      const fr::MaterialRef& m) {
    fr::GameObject& root = e.create_object(name, &holder);
    // The end anchor lies at 14 units, where the row of 20 tiles spaced 0.7 apart finishes. The
    // 0.4 sideways makes the anchor differ from the piece's own axis.
    child(e, root, "End", {0.4f, 0.0f, 14.0f});
    for (int i = 0; i < 20; ++i) {
        child(e, root, "Tile", {0.0f, 0.0f, 0.7f * i})
            .add_component<fr::MeshRenderer>()
            .set_shared_material(m);
    }
    child(e, root, "button1Pos", {-1.5f, 0.0f, 4.0f});
    child(e, root, "button2Pos", {1.5f, 0.0f, 4.0f});
    child(e, root, "bridge", {0.0f, 0.0f, 7.0f}).add_component<fr::MeshRenderer>();
    // Of the three bridge parts at this spot, this one alone carries the shared material and the
    // BridgeColor component.
    fr::GameObject& bridge1 = child(e, root, "bridge1", {0.0f, 0.0f, 7.0f});
    bridge1.add_component<fr::MeshRenderer>().set_shared_material(m);
    bridge1.add_component<fr::BridgeColor>();
    child(e, root, "bridge3", {0.0f, 0.0f, 7.0f}).add_component<fr::MeshRenderer>();
    child(e, root, "buttonG1Pos", {-1.0f, 0.0f, 11.0f});
    child(e, root, "buttonG2Pos", {1.0f, 0.0f, 11.0f});
    // The points stand at z = 0.5, 4, 7.5 and 11, each 0.1 further to the side than the last, so
    // they bend slightly and all lie before the end anchor.
    for (int i = 0; i < 4; ++i) child(e, root, "Point", {0.1f * i, 0.0f, 3.5f * i + 0.5f}).set_tag("Path");
    return root;
}

// The tag goes on the child named "Collider", not on the button itself, so code that looks for the
// tag finds the child.
fr::GameObject& button(fr::Engine& e, fr::GameObject& holder, const char* name, const char* tag) {
    fr::GameObject& b = e.create_object(name, &holder);
    b.add_component<fr::MeshRenderer>();
    child(e, b, "Collider", {0.0f, 0.1f, 0.0f}).set_tag(tag);
    return b;
}

// range(0): 1 with the level path, 0 with nothing to build the path into (pieces, puzzles and points alone).
void BM_BuildLevel50Track(benchmark::State& state) {
    const bool withPath = state.range(0) != 0;
    fr::Engine engine;
    engine.log().set_echo(false);
    // Must be set before the first frame below, because the controller's start already builds a
    // track in it.
    engine.prefs().set_int("Last_Level", 50);
    auto material = std::make_shared<fr::Material>("track");
    fr::GameObject& templates = engine.create_object("Templates");
    // Made inactive before any piece is created under it, so the templates are never live parts of
    // the scene.
    templates.set_active(false);
    engine.create_object("Game").add_component<fr::GameController>();
    auto& generator = engine.create_object("Generator").add_component<fr::LevelGenerator>();
    fr::GameObject& pathHolder = engine.create_object("LevelPath");
    // Without a path component the builder on the same object has nothing to build into. The
    // difference between the two runs is therefore the cost of the path.
    fr::PathComponent* path = withPath ? &pathHolder.add_component<fr::PathComponent>() : nullptr;
    auto& builder = pathHolder.add_component<fr::LevelPathBuilder>();
    // Pointers to the generator's nine separate fields let the loop below fill them by index: i =
    // 0 puts the piece "Track1" into Track1.
    fr::Ref<fr::GameObject>* tracks[] = {&generator.Track1, &generator.Track2, &generator.Track3,
                                         &generator.Track4, &generator.Track5, &generator.Track6,
                                         &generator.Track7, &generator.Track8, &generator.Track9};
    for (int i = 0; i < 9; ++i)
        *tracks[i] = &piece(engine, templates, "Track" + std::to_string(i + 1), material);
    generator.TrackEnd = &piece(engine, templates, "TrackEnd", material);
    generator.BridgeButtonBlueTemplate = &button(engine, templates, "BlueButton", "BlueButton");
    generator.BridgeButtonRedTemplate = &button(engine, templates, "RedButton", "RedButton");
    generator.GateButtonBlueTemplate = &button(engine, templates, "BlueGate", "BlueGB");
    generator.GateButtonRedTemplate = &button(engine, templates, "RedGate", "RedGB");
    generator.blueColor = std::make_shared<fr::Material>("blue");
    engine.frame(0.02f);  // fills the pool (the controller's start builds the first track)

    for (auto _ : state) {
        state.PauseTiming();
        // Clears away the previous track, untimed. Only root objects are looked at, so the
        // templates survive although their names begin with "Track" too: they hang under
        // "Templates", which does not match the prefix.
        for (fr::GameObject* root : engine.roots()) {
            if (root->name().rfind("Track", 0) == 0) engine.destroy(*root);
        }
        // Gives the engine a frame after the destroy calls, so that cleaning up is not charged to
        // the timed build.
        engine.frame(0.02f);
        // Points left from the previous track would otherwise still be in the list when the next
        // one is built.
        builder.waypoints.clear();
        state.ResumeTiming();

        generator.GenerateLevelTracks(kMiddlePieces);
        // The path is null in the run without one, hence the check; reading the length keeps the
        // result in use.
        benchmark::DoNotOptimize(path ? path->length() : 0.0f);
    }
}
BENCHMARK(BM_BuildLevel50Track)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
