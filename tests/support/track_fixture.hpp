// A small runner scene for track tests: a game controller, a level generator wired to hand-built piece
// templates (kept under an inactive holder, so only copies show), and the level path builder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/game_controller.hpp"
#include "game/level/bridge_color.hpp"
#include "game/level/level_generator.hpp"
#include "game/level/level_path_builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr::test {

// What varies between piece templates. The defaults describe a piece with all its puzzle children
// and no gate anchors; make_piece applies the missing name to End, the two button anchors and the
// bridges, but not to the Path points or gate anchors.
struct PieceShape {
    glm::vec3 end{0.5f, 0.0f, 10.0f};
    bool gates = false;
    const char* missing = nullptr;  // a child to leave out
};

// Local poses of the puzzle children in every template.
inline constexpr glm::vec3 kButton1{-1.5f, 0.1f, 3.0f};
// No two of these five poses share a coordinate on any axis, so an object placed at the wrong
// anchor differs in x, y and z alike.
inline constexpr glm::vec3 kButton2{1.5f, 0.2f, 3.5f};
inline constexpr glm::vec3 kBridge{0.3f, 0.4f, 6.0f};
inline constexpr glm::vec3 kBridge1{0.7f, 0.5f, 7.0f};
inline constexpr glm::vec3 kBridge3{0.1f, 0.6f, 8.0f};
// A button that keeps this pose under the unrotated anchor at kButton1 stands at (-1.5, 0.15,
// 3.25) in the piece's space.
inline constexpr glm::vec3 kButtonPose{0.0f, 0.05f, 0.25f};  // a button's pose relative to its anchor

// Builds the configuration in one expression, so that TrackScene can pass it in its initializer
// list, where the engine is constructed.
inline EngineConfig seeded(std::uint64_t seed) {
    EngineConfig config;
    config.seed = seed;
    return config;
}

// Builds the whole scene in its constructor: the holder and components first, then the references
// between them, then the templates. The tests reach the parts through the public pointers and step
// the engine themselves.
class TrackScene {
public:
    // The stored level is set before the controller reads it at creation.
    explicit TrackScene(int level, std::uint64_t seed = 1) : engine(seeded(seed)) {
        engine.log().set_echo(false);
        engine.prefs().set_int(GameController::kLevelKey, level);
        blue = std::make_shared<Material>("blue");
        red = std::make_shared<Material>("red");

        // Must exist before the first make_piece or make_button call, as both create their objects
        // under it.
        templates = &engine.create_object("Templates");
        templates->set_active(false);
        ui = &engine.create_object("UI").add_component<UIManager>();
        controller = &engine.create_object("Game").add_component<GameController>();
        generator = &engine.create_object("Generator").add_component<LevelGenerator>();
        GameObject& holder = engine.create_object("LevelPath");
        path = &holder.add_component<PathComponent>();
        builder = &engine.create_object("PathBuilder").add_component<LevelPathBuilder>();
        // The references are wired by hand because no scene file is loaded to fill them.
        builder->path = path;
        controller->uIManager = ui;
        controller->levelGenerator = generator;

        Ref<GameObject>* tracks[] = {&generator->Track1, &generator->Track2, &generator->Track3,
                                     &generator->Track4, &generator->Track5, &generator->Track6,
                                     &generator->Track7, &generator->Track8, &generator->Track9};
        // Each template ends at a different point, so the end tells which one was used: Track1 at
        // (0, 0, 10), Track2 at (0.5, 0, 11), Track9 at (4, 0, 18). Odd i adds gate anchors, which
        // gives them to Track2, Track4, Track6 and Track8.
        for (int i = 0; i < 9; ++i) {
            *tracks[i] =
                &make_piece("Track" + std::to_string(i + 1), {{0.5f * i, 0.0f, 10.0f + i}, i % 2 == 1});
        }
        // An empty shape takes the defaults: end at (0.5, 0, 10) and no gates.
        generator->TrackEnd = &make_piece("TrackEnd", {});
        generator->BridgeButtonBlueTemplate = &make_button("BlueBridgeButton");
        generator->BridgeButtonRedTemplate = &make_button("RedBridgeButton");
        generator->GateButtonBlueTemplate = &make_button("BlueGateButton");
        generator->GateButtonRedTemplate = &make_button("RedGateButton");
        generator->blueColor = blue;
        generator->redColor = red;
    }

    // The position is in the parent's space. Without a tag the object keeps the one it was created
    // with.
    GameObject& make_child(GameObject& parent, const char* name, glm::vec3 local, const char* tag = nullptr) {
        GameObject& o = engine.create_object(name, &parent);
        o.transform().set_local_position(local);
        if (tag) o.set_tag(tag);
        return o;
    }

    // A piece template: the puzzle children, two "Path" points and a decoy with a "Path" grandchild.
    GameObject& make_piece(const std::string& name, const PieceShape& shape) {
        GameObject& root = engine.create_object(name, templates);
        // An offset far from the origin, so a copy that wrongly kept its template's position would
        // stand out.
        root.transform().set_local_position({40.0f, 5.0f, -3.0f});
        root.transform().set_local_euler_angles({0.0f, 30.0f, 0.0f});  // copies must stand unrotated
        // With no missing name every child is wanted. The names are compared as strings, since
        // comparing the pointers would not compare the text.
        auto wanted = [&](const char* child) {
            return !shape.missing || std::string(shape.missing) != child;
        };
        make_child(root, "Path", {0.0f, 0.0f, 1.0f}, "Path");
        if (wanted("End")) {
            // End is turned as well, so a placement that took over its rotation and not just its
            // position would show.
            make_child(root, "End", shape.end).transform().set_local_euler_angles({0.0f, 45.0f, 0.0f});
        }
        if (wanted("button1Pos")) make_child(root, "button1Pos", kButton1);
        if (wanted("button2Pos")) make_child(root, "button2Pos", kButton2);
        if (wanted("bridge")) make_child(root, "bridge", kBridge);
        if (wanted("bridge1")) {
            GameObject& b1 = make_child(root, "bridge1", kBridge1);
            // The material starts red to agree with the flags below, so a change to blue can be
            // seen on the renderer too.
            b1.add_component<MeshRenderer>().set_shared_material(red);
            BridgeColor& color = b1.add_component<BridgeColor>();
            color.isRed = true;  // authored red, so the set-up's SetBlue shows
            color.isBlue = false;
        }
        if (wanted("bridge3")) make_child(root, "bridge3", kBridge3);
        if (shape.gates) {
            make_child(root, "buttonG1Pos", {-1.0f, 0.0f, 9.0f});
            make_child(root, "buttonG2Pos", {1.0f, 0.0f, 9.0f});
        }
        // The nested Path has the same name and tag as the real points but is a grandchild. A
        // search through all descendants would find three points where only two are direct
        // children.
        GameObject& decoy = make_child(root, "Decor", {0.0f, 1.0f, 2.0f});
        make_child(decoy, "Path", {0.0f, 0.0f, 0.0f}, "Path");
        // The second point lies one unit before the end: z = 9 for Track1, whose end is at 10, and
        // z = 17 for Track9. It is created after the decoy, so the real points are not neighbours
        // in the child list.
        make_child(root, "Path", {0.0f, 0.0f, shape.end.z - 1.0f}, "Path");
        return root;
    }

    GameObject& make_button(const char* name) {
        GameObject& b = engine.create_object(name, templates);
        // Position and rotation are both non-zero, so a copy that loses its local pose under the
        // anchor can be told from one that keeps it.
        b.transform().set_local_position(kButtonPose);
        b.transform().set_local_euler_angles({0.0f, 90.0f, 0.0f});
        return b;
    }

    // Placed pieces, in placement order.
    std::vector<GameObject*> pieces() const {
        std::vector<GameObject*> out;
        for (GameObject* root : engine.roots()) {
            // A test for the prefix, which takes in TrackEnd as well. The templates have such
            // names too, but they sit under the holder and are therefore not roots.
            if (root->name().rfind("Track", 0) == 0) out.push_back(root);
        }
        return out;
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // raw pointers below refer to objects created through it and own nothing, so they must not be
    // used once their object is destroyed.
    Engine engine;
    MaterialRef blue, red;
    GameObject* templates = nullptr;
    UIManager* ui = nullptr;
    GameController* controller = nullptr;
    LevelGenerator* generator = nullptr;
    PathComponent* path = nullptr;
    LevelPathBuilder* builder = nullptr;
};

}  // namespace fr::test
