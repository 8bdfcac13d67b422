// The real scene (data/scene/main.json) against what the game code finds by name, tag, child position
// and layer: piece templates, tags, control bindings, the wheel's swing, the level path of every band, and
// the geometry of each piece's gap as the floor probe sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/session.hpp"
#include "support/scene_contract.hpp"
#include "content/scene_loader.hpp"
#include "content/scene_paths.hpp"
#include "game/fx/threshold_control.hpp"
#include "game/level/level_path_builder.hpp"
#include "engine/media/camera_brain.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/player/swerve_movement.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {
namespace {

// The real game's scene, loaded with every type registered and the stored level set first.
struct RealScene {
    // A failed load does not throw: `loaded` stays false and `errors` holds the loader's message,
    // so a test asserts `loaded` before it looks anything up. After a good load one frame of 1/60
    // s runs, and the tests examine the scene as that frame leaves it.
    explicit RealScene(int level, std::uint64_t seed = 1) : engine(config(seed)) {
        engine.log().set_echo(false);
        register_all_types(engine.types());
        engine.service<Tweens>();
        engine.service<EventSystem>();
        engine.service<CameraBrain>();
        engine.prefs().set_int("Last_Level", level);
        auto added = add_scene_file(engine, FROSTRUN_DATA, "scene/main.json");
        loaded = added.ok();
        errors = added.message();
        if (loaded) {
            engine.load_scene_now(0);
            engine.frame(1.0f / 60.0f);
        }
    }
    // Static because the constructor calls it to initialise `engine`, when no member of this
    // struct exists yet. The seed has to be in the config at that point.
    static EngineConfig config(std::uint64_t seed) {
        EngineConfig c;
        c.seed = seed;
        return c;
    }

    // Throws instead of returning null, so callers can chain on the result and a wrong path fails
    // the test with the path in its message. Paths to placed objects start with "/", those to
    // templates with "#".
    GameObject& at(const std::string& path) {
        GameObject* o = find_by_path(engine, path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    // Every object, templates and inactive ones included.
    void walk(const std::function<void(GameObject&)>& visit) {
        // Held in a std::function so that the lambda can call itself by name. An object is visited
        // before its children.
        std::function<void(GameObject&)> down = [&](GameObject& o) {
            visit(o);
            for (GameObject* c : o.children()) down(*c);
        };
        for (GameObject* root : engine.roots()) down(*root);
    }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const LogLine& line : engine.log().lines()) {
            // Whatever is not Info counts, so errors land in the list along with warnings.
            if (line.level != LogLevel::Info) out.push_back(line.text);
        }
        return out;
    }

    // Declared first, so it is constructed before the other two members and before the constructor
    // body uses it.
    Engine engine;
    bool loaded = false;
    std::string errors;
};

// TrackEnd has to stay last: contract() reaches its rule through templates.back() right after the
// loop over this list.
const char* const kPieces[] = {"Track1", "Track2", "Track3", "Track4", "Track5",
                               "Track6", "Track7", "Track8", "Track9", "TrackEnd"};

// The tags of the contact rules, plus the scene's own.
const std::vector<std::string> kKnownTags = {
    "Untagged",  "Path",  "Player",  "MainCamera", "FinishLine", "Win",   "RotateTrigger", "BlueButton",
    "RedButton", "RedGB", "BlueGB",  "Hit",        "Gate",       "money", "canMove",       "bridgePositioner",
    "Ice",       "Fire",  "IcePath", "FirePath",   "End"};

// Builds the table that check_scene_contract compares with the loaded scene: one rule per piece,
// button and effect template, then the objects looked up by name and the full set of allowed tags.
SceneContract contract() {
    SceneContract c;
    for (const char* name : kPieces) {
        TemplateRule piece;
        piece.name = name;
        // The end piece is the one piece not required to have an "End" child. PieceGeometry allows
        // for that by measuring its length from the last "Path" point.
        if (std::string(name) != "TrackEnd") piece.children.push_back({"End", {}, false});
        piece.children.push_back({"button1Pos", {}, false});
        piece.children.push_back({"button2Pos", {}, false});
        piece.children.push_back({"bridge", {"MeshRenderer", "BoxCollider"}, false});
        piece.children.push_back({"bridge1", {"MeshRenderer", "BoxCollider", "BridgeColor"}, false});
        piece.children.push_back({"bridge3", {}, false});
        piece.children.push_back({"buttonG1Pos", {}, true});
        piece.children.push_back({"buttonG2Pos", {}, true});
        // PieceGeometry reads its centre line from these "Path" children and takes the first and
        // last without checking, so a piece with none would break it.
        piece.min_tagged_children = {{"Path", 3}};
        c.templates.push_back(piece);
    }
    // Has to run before the button rules are appended, while back() is still TrackEnd. The insert
    // adds to the "Path" minimum set in the loop and does not replace it.
    c.templates.back().min_tagged_children.insert({{"FinishLine", 1}, {"Win", 1}});
    const std::pair<const char*, const char*> buttons[] = {{"BridgeButtonBlue", "BlueButton"},
                                                           {"BridgeButtonRed", "RedButton"},
                                                           {"GateButtonBlue", "BlueGB"},
                                                           {"GateButtonRed", "RedGB"}};
    for (const auto& [name, tag] : buttons) {
        TemplateRule button;
        button.name = name;
        button.min_tagged_children = {{tag, 1}};
        c.templates.push_back(button);
    }
    c.templates.push_back({"IcePickup", {"SphereCollider"}, {}, {}});
    c.templates.push_back({"FirePickup", {"SphereCollider"}, {}, {}});
    c.templates.push_back({"MoneyVFX", {"ParticleEffect"}, {}, {}});
    c.templates.push_back({"Confetti", {"ParticleEffect"}, {}, {}});
    c.templates.push_back({"FlyingCoin", {"RectTransform", "Image"}, {}, {}});
    c.named_objects = {"GameController", "LevelGenerator",   "LevelPath", "ScoreManager",    "SoundManager",
                       "AdManager",      "AnalyticsManager", "BonusBar",  "WinCameraTarget", "Canvas",
                       "GlobalVolume",   "ColoredRoad",      "Sun"};
    c.known_tags = kKnownTags;
    return c;
}

TEST(SceneContract, EveryTemplateNameAndTagIsWhereTheCodeLooks) {
    RealScene scene(1);
    ASSERT_TRUE(scene.loaded) << scene.errors;
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print every
    // broken rule.
    EXPECT_EQ(check_scene_contract(scene.engine, contract()), std::vector<std::string>{});

    // What the contract's table cannot say: child positions.
    for (const char* name : kPieces) {
        SCOPED_TRACE(name);
        // The pivot is taken by index, as the second child of bridge3. The gap test below turns
        // the same child(1) to open the bridge, so reordering these children breaks both tests.
        GameObject& bridge3 = scene.at(std::string("#") + name + "/bridge3");
        GameObject* pivot = bridge3.child(1);
        ASSERT_NE(pivot, nullptr);
        ASSERT_EQ(pivot->children().size(), 2u);
        for (GameObject* leaf : pivot->children()) {
            EXPECT_FALSE(leaf->active_self()) << "leaves show only once opened";
            EXPECT_NE(leaf->get_component<BoxCollider>(), nullptr);
        }
    }
    // Records which gate names were met. Without the final comparison, a renamed gate would simply
    // skip its checks and the test would still pass.
    std::set<std::string> gates_seen;
    // An ASSERT inside the lambda leaves only that visit. The failure is recorded and the walk
    // goes on with the next object, so one run can report several bad objects.
    scene.walk([&](GameObject& o) {
        if (o.name() == "oven_gate" || o.name() == "fridge_gate") {
            gates_seen.insert(o.name());
            ASSERT_GE(o.children().size(), 2u) << object_path(o);
            EXPECT_EQ(o.child(0)->tag(), "Hit") << object_path(o);
            EXPECT_NE(o.child(0)->get_component<Collider>(), nullptr) << object_path(o);
        }
        if (o.compare_tag("Gate")) {
            EXPECT_GE(o.children().size(), 4u) << object_path(o);
        }
        if (o.compare_tag("Win")) {
            ASSERT_GE(o.children().size(), 1u) << object_path(o);
            EXPECT_FALSE(o.child(0)->active_self()) << "the win effect shows only at the contact";
        }
    });
    EXPECT_EQ(gates_seen, (std::set<std::string>{"oven_gate", "fridge_gate"}));

    // The character rig and the bonus bar.
    GameObject& character = scene.at("/Runner/Character");
    // Checks both directions of the link, by address: Runner is the direct parent, and Character
    // is its child 0, not merely somewhere below it.
    EXPECT_EQ(character.transform().parent(), &scene.at("/Runner").transform());
    EXPECT_EQ(scene.at("/Runner").child(0), &character);
    // get_component looks at child 0 itself, so both the control and the skinned renderer must sit
    // on that very object, not deeper in the rig.
    EXPECT_NE(character.child(0)->get_component<Ice_animation_control>(), nullptr);
    EXPECT_TRUE(character.child(0)->get_component<SkinnedMeshRenderer>()->shared_material()->has_float(
        "Vector1_3CD651F7"));
    EXPECT_FALSE(character.child(1)->active_self()) << "the coin burst shows in the won finale";
    GameObject* bonus = scene.engine.find_object("BonusBar");
    ASSERT_NE(bonus, nullptr) << "the finale looks the bonus bar up among the active objects";
    EXPECT_FALSE(bonus->child(0)->active_self());
    EXPECT_FALSE(bonus->child(2)->active_self());
    EXPECT_NE(bonus->child(0)->child(2), nullptr) << "the honey bar";
}

TEST(SceneContract, CollidersAreOnTheFloorLayerExactlyWhenTheFloorProbeMustSeeThem) {
    RealScene scene(1);
    ASSERT_TRUE(scene.loaded) << scene.errors;
    // The mask comes from the runner's own component, so the test follows the layers that the
    // scene really gives the probe.
    const LayerMask floor = scene.at("/Runner/Character").get_component<SwerveMovement>()->floorLayer;
    // An empty mask would contain no layer, and the solid-floor checks below would never run.
    ASSERT_NE(floor.bits, 0u);
    int floors = 0;
    scene.walk([&](GameObject& o) {
        for (Collider* c : o.get_components<Collider>()) {
            // Three cases: a collider on a floor layer must be solid and carry one of two tags; a
            // tagged one elsewhere must be a trigger; an untagged one elsewhere is left
            // unconstrained.
            if (floor.contains(o.layer())) {
                ++floors;
                EXPECT_FALSE(c->isTrigger) << object_path(o) << ": a floor is solid";
                EXPECT_TRUE(o.tag() == "Untagged" || o.tag() == "bridgePositioner") << object_path(o);
            } else if (o.tag() != "Untagged") {
                EXPECT_TRUE(c->isTrigger) << object_path(o) << ": tagged volumes are triggers";
            }
        }
    });
    EXPECT_GT(floors, 0);
}

TEST(SceneContract, EveryControlIsBoundToAnOperationThatExists) {
    RealScene scene(1);
    ASSERT_TRUE(scene.loaded) << scene.errors;
    // Keyed by object name, with a list for each, because several controls may share a name and
    // one control may make several calls.
    std::map<std::string, std::vector<std::string>> calls_by_control;
    scene.walk([&](GameObject& o) {
        auto* button = o.get_component<Button>();
        if (!button) return;
        ASSERT_FALSE(button->onClickCalls.empty()) << object_path(o) << " does nothing";
        // Calls and targets are parallel lists: call i is made on target i. Equal sizes are
        // asserted first, so the loop can index both.
        ASSERT_EQ(button->onClickTargets.size(), button->onClickCalls.size()) << object_path(o);
        for (std::size_t i = 0; i < button->onClickCalls.size(); ++i) {
            const std::string& call = button->onClickCalls[i];
            GameObject* target = button->onClickTargets[i].get();
            ASSERT_NE(target, nullptr) << object_path(o) << ": " << call;
            // Splits at the first dot: "UIManager.Retry" gives the type "UIManager" and the
            // operation "Retry". Both must match on one component of the target, and a call
            // without a dot fails.
            const auto dot = call.find('.');
            ASSERT_NE(dot, std::string::npos) << object_path(o) << ": name the type in " << call;
            bool found = false;
            for (const auto& c : target->components()) {
                const ComponentType& type = c->component_type();
                // Once a component matches, `found` stays true, so later components cannot undo
                // it.
                found = found || (type.name() == call.substr(0, dot) && type.operation(call.substr(dot + 1)));
            }
            EXPECT_TRUE(found) << object_path(o) << ": " << call << " does not resolve";
            calls_by_control[o.name()].push_back(call);
        }
    });
    const std::map<std::string, std::string> expected = {
        {"TapToStart", "UIManager.TapToStartClicked"},
        {"Retry", "UIManager.Retry"},
        {"NextLevel", "UIManager.NextLevel"},
        {"MainMenu", "UIManager.GoToMainMenu"},
        {"Home", "UIManager.homeBtn"},
        {"Settings", "UIManager.ShowSettingsPanelPanel"},
        {"SettingsClose", "UIManager.HideSettingsPanel"},
        {"SoundSwitch", "UIManager.SoundSettingClicked"},
        {"MusicSwitch", "UIManager.MusicSettingClicked"},
        {"VibrationSwitch", "UIManager.VibrationSettingClicked"},
        {"Facebook", "UIManager.FacebookSettingClicked"},
        {"Instagram", "UIManager.InstagramSettingClicked"},
        {"Twitter", "UIManager.TwitterSettingClicked"},
        {"Rate", "UIManager.openRateURL"},
        {"Promo", "UIManager.openCurrentPromoURL"},
        {"RewardCoins", "UIManager.ShowReward"},
        {"DoubleCoins", "UIManager.Doublecoins"},
        {"SkipLevel", "UIManager.SkipLevel"},
        {"LuckWheel", "UIManager.LuckWheelClikced"},
    };
    // A listed control must exist, and each control of that name may make only the listed call.
    // Buttons outside the table are not rejected here; they only had to resolve in the walk above.
    for (const auto& [control, call] : expected) {
        auto it = calls_by_control.find(control);
        ASSERT_NE(it, calls_by_control.end()) << "no control named " << control;
        for (const std::string& bound : it->second) EXPECT_EQ(bound, call) << control;
    }

    // The outbound links are web links.
    auto* ui = scene.at("/Canvas").get_component<UIManager>();
    std::vector<std::string> links = {ui->facebookLink, ui->instagramLink, ui->twitterLink, ui->rateLink};
    links.insert(links.end(), ui->promoVidLinks.begin(), ui->promoVidLinks.end());
    // At least one link for each promo video, so an index into the videos is also valid for the
    // links.
    EXPECT_GE(ui->promoVidLinks.size(), ui->promoVids.size());
    EXPECT_FALSE(ui->promoVids.empty());
    for (const std::string& link : links) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
}

TEST(SceneContract, TheLuckWheelSwingsThroughEveryBand) {
    RealScene scene(1);
    ASSERT_TRUE(scene.loaded) << scene.errors;
    auto* ui = scene.at("/Canvas").get_component<UIManager>();
    auto* wheel = ui->luckWheelController.get();
    ASSERT_NE(wheel, nullptr);
    ASSERT_GT(ui->WheelSpeed, 0.0f);
    // Time for one swing there and back. With a range of 180 and a speed of 90 it would be 2 * 180
    // / 90 = 4 s, sampled about 240 times at 1/60 s. The speed is asserted positive first because
    // it is the divisor.
    const double period = 2.0 * (ui->maxWheelRotation - ui->minWheelRotation) / ui->WheelSpeed;
    std::set<int> bands;
    for (double t = 0.0; t < period; t += 1.0 / 60.0) {
        wheel->set_rotation_z(
            UIManager::WheelAngle(t, ui->minWheelRotation, ui->maxWheelRotation, ui->WheelSpeed));
        // The angle is read back from the wheel instead of passed straight on, so whatever the
        // transform does to a stored rotation is part of the test.
        const int band = UIManager::WheelMultiplier(wheel->rotation_z());
        EXPECT_NE(band, 0) << "the swing leaves every band at t = " << t;
        bands.insert(band);
    }
    // Set equality works both ways: each of the three multipliers is reached and no other one
    // turns up.
    EXPECT_EQ(bands, (std::set<int>{2, 3, 5}));
}

TEST(SceneContract, ALevelOfEveryBandIsBuiltWholeWithAPathOfThreePointsOrMore) {
    // Every pair gets a fresh RealScene, 5 levels by 3 seeds, so 15 builds with nothing carried
    // from one to the next.
    for (int level : {1, 4, 7, 10, 50}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            RealScene scene(level, seed);
            ASSERT_TRUE(scene.loaded) << scene.errors;
            auto* builder = scene.engine.find_object_of_type<LevelPathBuilder>();
            ASSERT_NE(builder, nullptr);
            EXPECT_GE(builder->waypoints.size(), 3u) << "points left after the first is dropped";
            ASSERT_NE(builder->target(), nullptr);
            EXPECT_TRUE(builder->target()->has_path());
            // The track reached its end piece, and nothing in the scene was missing or unset.
            std::vector<std::string> pieces;
            GameObject* start = nullptr;
            for (GameObject* root : scene.engine.roots()) {
                // Keeps the roots whose name begins with "Track". They are taken in root order,
                // and the first one found becomes the start piece.
                if (root->name().rfind("Track", 0) != 0) continue;
                pieces.push_back(root->name());
                if (!start) start = root;
            }
            // Also guards front() and back() below, which need a non-empty list.
            ASSERT_GE(pieces.size(), 3u);
            EXPECT_EQ(pieces.front(), "Track1");
            EXPECT_EQ(pieces.back(), "TrackEnd");
            // The scene lists no waypoint of its own: the point left out is the start piece's first.
            std::vector<GameObject*> startPoints;
            for (GameObject* c : start->children()) {
                if (c->compare_tag("Path")) startPoints.push_back(c);
            }
            // Two are needed because index 1 is read next: with start points P0, P1, P2 the first
            // waypoint has to be P1.
            ASSERT_GE(startPoints.size(), 2u);
            EXPECT_EQ(builder->waypoints.front().get(), startPoints[1]);
            EXPECT_EQ(scene.warnings(), std::vector<std::string>{});
            // The runner stands on the start of the path, on the floor.
            const glm::vec3 feet = scene.at("/Runner/Character").transform().position();
            // The ray below starts 10 units above the feet and points down, so it meets the floor
            // from above instead of starting on its surface. It names layer 8 directly, not the
            // runner's mask.
            EXPECT_NEAR(feet.y, -0.254f, 1e-3f);
            EXPECT_TRUE(scene.engine.service<PhysicsWorld>().raycast(feet + glm::vec3(0, 10, 0), {0, -1, 0},
                                                                     physics::kInfinity, LayerMask::of({8})));
        }
    }
}

// --- the gap of each piece, as the floor probe sees it

class PieceGeometry {
public:
    // Places an unrotated copy of the template, so a local position plus `origin` is a world
    // position, which floor_at relies on. The copy is not removed afterwards; it stays in the
    // scene, which must outlive this object.
    PieceGeometry(RealScene& scene, const std::string& name, glm::vec3 origin)
        : scene_(scene),
          floor_(scene.at("/Runner/Character").get_component<SwerveMovement>()->floorLayer),
          piece_(scene.engine.instantiate(scene.at("#" + name), origin, glm::quat(1, 0, 0, 0))),
          origin_(origin) {
        for (GameObject* c : piece_.children()) {
            // Points are kept in child order. centre_z expects their x values to rise in that
            // order.
            if (c->compare_tag("Path")) centre_.push_back(c->transform().local_position());
        }
        GameObject* end = piece_.find_child("End");
        // Without an "End" child the length runs 2.5 past the last "Path" point: a last point at x
        // = 7.5 gives 10.
        length_ = end ? end->transform().local_position().x : centre_.back().x + 2.5f;
    }

    // The name must exist on the piece, since the result is dereferenced unchecked.
    GameObject& child(const char* name) { return *piece_.find_child(name); }
    float length() const { return length_; }

    // Centre line z at local x, between the "Path" points.
    float centre_z(float x) const {
        // Before the first point and after the last the line stays flat at that point's z. In
        // between it is linear: from (x 0, z 0) to (x 4, z 2), x = 3 gives t = 0.75 and z = 1.5.
        if (x <= centre_.front().x) return centre_.front().z;
        for (std::size_t i = 1; i < centre_.size(); ++i) {
            if (x <= centre_[i].x) {
                // The divisor is positive: x is beyond the previous point, or an earlier step
                // would have returned, and not beyond this one.
                const float t = (x - centre_[i - 1].x) / (centre_[i].x - centre_[i - 1].x);
                return centre_[i - 1].z + t * (centre_[i].z - centre_[i - 1].z);
            }
        }
        return centre_.back().z;
    }
    // The floor probe's ray at local (x, offset from the centre line).
    bool floor_at(float x, float offset) {
        // Starts 10 above the piece's origin. For a copy placed at y = -40 that is y = -30,
        // already below the level the runner stands on.
        const glm::vec3 p = origin_ + glm::vec3(x, 10.0f, centre_z(x) + offset);
        return scene_.engine.service<PhysicsWorld>()
            .raycast(p, {0, -1, 0}, physics::kInfinity, floor_)
            .has_value();
    }
    // Local x values (0.05 apart) where nothing is under any point across the deck and the clamp range.
    std::vector<float> open_across() {
        // The tests move and turn bridges without running a frame, so the physics world has to
        // take over the new transforms before any ray is cast.
        sync();
        std::vector<float> out;
        for (float x = 0.0f; x <= length_; x += 0.05f) {
            bool any = false;
            // Stops at the first hit: a single point with floor is enough to make this x not open.
            for (float offset = -3.4f; offset <= 2.5f && !any; offset += 0.1f) any = floor_at(x, offset);
            if (!any) out.push_back(x);
        }
        return out;
    }
    // Local x values where the lane at `offset` has no floor.
    std::vector<float> holes_in_lane(float offset) {
        sync();
        std::vector<float> out;
        for (float x = 0.0f; x <= length_; x += 0.05f) {
            if (!floor_at(x, offset)) out.push_back(x);
        }
        return out;
    }
    // Length of the longest run of neighbouring samples.
    static float longest_run(const std::vector<float>& xs) {
        float best = 0.0f;
        for (std::size_t i = 0, start = 0; i < xs.size(); ++i) {
            // Samples lie 0.05 apart, so a step over 0.075, one and a half spacings, starts a new
            // run while rounding drift does not. Each sample counts for 0.05: 1.00, 1.05, 1.10,
            // 2.00 gives 0.15 for the first three. An empty list gives 0.
            if (i > 0 && xs[i] - xs[i - 1] > 0.075f) start = i;
            best = std::max(best, xs[i] - xs[start] + 0.05f);
        }
        return best;
    }
    // Offset from the centre line at the object's own x: z = 1.5 where the line is at 0.5 gives
    // 1.0. holes_in_lane keeps that offset along the whole piece, so the lane bends with it.
    float lane_of(GameObject& o) {
        const glm::vec3 p = o.transform().local_position();
        return p.z - centre_z(p.x);
    }
    void sync() { scene_.engine.service<PhysicsWorld>().sync_transforms(); }

private:
    RealScene& scene_;
    LayerMask floor_;
    GameObject& piece_;
    glm::vec3 origin_;
    std::vector<glm::vec3> centre_;
    float length_ = 0.0f;
};

TEST(SceneContract, OnlyTheActiveBridgeSpansEachGapAndOnlyOnceOpened) {
    RealScene scene(1);
    ASSERT_TRUE(scene.loaded) << scene.errors;
    // Spaces the copies 30 apart in z: Track1 at 200, Track2 at 230, up to TrackEnd at 470.
    int i = 0;
    for (const char* name : kPieces) {
        SCOPED_TRACE(name);
        const bool end_piece = std::string(name) == "TrackEnd";
        // Far from the level and from each other, so the rays see this copy only.
        PieceGeometry piece(scene, name, {0.0f, -40.0f, 200.0f + 30.0f * i++});
        GameObject& bridge = piece.child("bridge");
        GameObject& bridge1 = piece.child("bridge1");
        GameObject& bridge3 = piece.child("bridge3");
        // Where the set-up puts the plain and colour bridges: the lane of "button1Pos".
        const glm::vec3 b = bridge.transform().local_position();
        const glm::vec3 p1 = piece.child("button1Pos").transform().local_position();
        const glm::vec3 set_up{b.x, b.y, p1.z};
        bridge.transform().set_local_position(set_up);
        bridge1.transform().set_local_position(set_up);

        // The gap is measured with bridge3 active but its leaves still inactive, so a closed
        // bridge3 must not fill the gap either.
        bridge.set_active(false);
        bridge1.set_active(false);
        bridge3.set_active(true);
        const std::vector<float> gap = piece.open_across();
        if (end_piece) {
            EXPECT_EQ(piece.holes_in_lane(0.0f), std::vector<float>{}) << "the finish has no gap";
            // The end piece is done here; the bridge checks below need a gap to span.
            continue;
        }
        // One gap across the whole deck, longer than a physics step of running.
        EXPECT_GE(PieceGeometry::longest_run(gap), 2.0f);
        // Must hold before front() and back() are read. Together with the longest run of at least
        // 2.0, the spread below 4.0 rules out a second gap further along.
        ASSERT_FALSE(gap.empty());
        EXPECT_LT(gap.back() - gap.front(), 4.0f) << "one gap";
        // The steering clamp reaches past the deck: steering hard off either side falls.
        EXPECT_FALSE(piece.floor_at(p1.x, 2.5f));
        EXPECT_FALSE(piece.floor_at(p1.x, -3.4f));

        // Plain bridge: spans its lane at once.
        bridge.set_active(true);
        EXPECT_EQ(piece.holes_in_lane(piece.lane_of(bridge)), std::vector<float>{}) << "plain bridge";
        // Each bridge is switched off after its check, so the next one is measured without help
        // from it.
        bridge.set_active(false);

        // Colour bridge: standing raised it leaves its lane open; lowered it spans it.
        bridge1.set_active(true);
        EXPECT_GE(PieceGeometry::longest_run(piece.holes_in_lane(piece.lane_of(bridge1))), 1.5f);
        // Only the rotation changes, so lane_of, which uses the position, gives the same lane as
        // before. holes_in_lane syncs physics and sees the lowered bridge.
        bridge1.transform().set_local_euler_angles({0.0f, 0.0f, -82.5f});
        EXPECT_EQ(piece.holes_in_lane(piece.lane_of(bridge1)), std::vector<float>{}) << "lowered bridge1";
        bridge1.set_active(false);

        // Blue-button bridge: closed it leaves its lane open; opened its leaves span it.
        EXPECT_GE(PieceGeometry::longest_run(piece.holes_in_lane(piece.lane_of(bridge3))), 1.5f);
        GameObject& pivot = *bridge3.child(1);
        pivot.transform().set_local_euler_angles({0.0f, -15.0f, 0.0f});
        for (GameObject* leaf : pivot.children()) {
            leaf->set_active(true);
            // The leaf's turn is relative to the pivot and both are about y, so a leaf ends at -15
            // + 75 = 60 degrees relative to bridge3.
            leaf->transform().set_local_euler_angles({0.0f, 75.0f, 0.0f});
        }
        EXPECT_EQ(piece.holes_in_lane(piece.lane_of(bridge3)), std::vector<float>{}) << "opened bridge3";
    }
}

}  // namespace
}  // namespace fr
