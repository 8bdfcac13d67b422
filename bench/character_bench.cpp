// One frame of a running level: the platform following a long path with the character, the drag reader
// fed by a pointer moving every frame, the model turn tweens, the floor probe, the ice cycle switching
// between freezing and melting, and 300 colliders along the track (floor strips and trigger props).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/fx/threshold_control.hpp"
#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/path/path_component.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/image.hpp"
#include "game/player/character_control.hpp"
#include "game/player/path_follower.hpp"
#include "game/player/swerve_input_system.hpp"
#include "game/player/swerve_movement.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {
namespace {

// The floor strips are put on this layer and the movement's floor mask is built from it, so the
// two must stay equal or the probe would find no floor.
constexpr int kFloorLayer = 8;
// The path, the strips and the props are all laid out from this length: 1000 units give 100 strips
// 10 units apart and 200 props 5 units apart.
constexpr float kTrackLength = 1000.0f;

// The constructor builds the scene, starts the game and plays two seconds of it, so the first
// step() a caller makes is already a frame of a level in full run. The raw pointers refer to
// components created through the engine member and must not be used after it is gone.
struct RunningLevel {
    Engine engine;
    GameController* gc = nullptr;
    Image* gauge = nullptr;
    CharacterControl* control = nullptr;
    float pointer_x = 300.0f;
    int frame = 0;

    RunningLevel() {
        engine.log().set_echo(false);
        gc = &engine.create_object("GameController").add_component<GameController>();
        gc->introSmokeVFX = &engine.create_object("snow");
        engine.create_object("ScoreManager").add_component<ScoreManager>();
        auto& audio = engine.create_object("SoundManager");
        audio.add_component<AudioSource>();
        audio.add_component<SoundManager>();
        auto& canvas = engine.create_object("Canvas");
        auto* ui = &canvas.add_component<UIManager>();
        gc->uIManager = ui;
        gauge = &engine.create_object("BrainScale", &canvas).add_component<Image>();
        ui->BrainScale = gauge;
        ui->Turbo = &engine.create_object("Turbo", &canvas);

        auto* path = &engine.create_object("path").add_component<PathComponent>();
        const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, kTrackLength / 2}, {0, 0, kTrackLength}};
        path->build_path(points);

        auto& platform = engine.create_object("platform");
        auto& follower = platform.add_component<PathFollower>();
        follower.path = path;
        // Looping keeps the platform moving for however many frames the benchmark asks for;
        // stopping at the end of the path would turn the later frames into standing still.
        follower.endOfPath = EndOfPath::Loop;
        platform.add_component<SwerveInputSystem>();
        auto& character = engine.create_object("character", &platform);
        auto& body = character.add_component<Rigidbody>();
        // The platform above carries the character along the path, so the body is kinematic and
        // free of gravity and the simulation does not pull it off that line.
        body.isKinematic = true;
        body.useGravity = false;
        character.add_component<SphereCollider>().isTrigger = true;
        auto& model = engine.create_object("model", &character);
        model.add_component<SkinnedMeshRenderer>().set_shared_material(std::make_shared<Material>("skin"));
        auto& cover = model.add_component<Ice_animation_control>();
        cover.speed_show = cover.speed_hide = 1.0f;
        engine.create_object("coinBurst", &character).set_active(false);
        auto& movement = character.add_component<SwerveMovement>();
        movement.floorLayer = LayerMask::of({kFloorLayer});
        control = &character.add_component<CharacterControl>();
        control->animator = &model.add_component<Animator>();
        control->GirlModel = &model;

        auto& bonus = engine.create_object("BonusBar");
        bonus.add_component<Animator>();

        // 100 floor strips under the whole track and 200 trigger props beside the runner's line.
        for (int i = 0; i < 100; ++i) {
            auto& strip = engine.create_object("floor");
            // The strip stays inactive while its layer, position and collider size are set, so it
            // becomes active with its final values rather than with defaults that change at once.
            strip.set_active(false);
            strip.set_layer(kFloorLayer);
            // Strip i is centred at 10 * i + 5, so strip 0 covers z from 0 to 10 and strip 99 is
            // centred at 995.
            strip.transform().set_position({0, -1, i * kTrackLength / 100 + 5});
            // Half a unit longer than the spacing (10.5 against 10), so neighbouring strips
            // overlap and a probe straight down finds no gap at a joint.
            strip.add_component<BoxCollider>().size = {8, 1, kTrackLength / 100 + 0.5f};
            strip.set_active(true);
        }
        const char* tags[] = {"bridgePositioner", "canMove", "Untagged", "Gate"};
        for (int i = 0; i < 200; ++i) {
            auto& prop = engine.create_object("prop");
            // The tags repeat every four props, 50 props to each tag. The side alternates with the
            // parity of i, so "canMove" and "Gate" stand at x = 1.5, the other two at x = -1.5.
            prop.set_tag(tags[i % 4]);
            prop.transform().set_position({(i % 2 ? 1.5f : -1.5f), 0.5f, i * kTrackLength / 200});
            prop.add_component<BoxCollider>().isTrigger = true;
        }

        // A frame of zero length lets the components start before the event below is raised,
        // without any game time passing.
        engine.frame(0.0f);
        gc->onGameStarted.raise();
        gc->isGameStarted = true;
        // The pointer goes down at the place where step() begins to move it, so the moves that
        // follow belong to a drag.
        engine.queue_input({.kind = InputEvent::Kind::Down, .x = pointer_x, .y = 600, .name = ""});
        // Runs two seconds at 60 frames per second outside the measurement. The frame counter then
        // stands at 120, so the first timed frame sets the gauge to 0.5.
        for (int i = 0; i < 120; ++i) step();
    }

    // Thirty frames at +4 and thirty at -4 take the pointer from 300 to 420 and back, so it never
    // drifts away however long the run is. Input and gauge are set before the engine's frame so
    // that this same frame can react to them.
    void step() {
        // A weaving drag, and a gauge that crosses 0.95 every two seconds so the ice cycle keeps working.
        pointer_x += (frame / 30) % 2 ? -4.0f : 4.0f;
        engine.queue_input({.kind = InputEvent::Kind::Move, .x = pointer_x, .y = 600, .name = ""});
        gauge->set_fill_amount((frame / 120) % 2 ? 0.5f : 1.0f);
        engine.frame(1.0f / 60);
        ++frame;
    }
};

void BM_RunningLevelFrame(benchmark::State& state) {
    RunningLevel level;
    for (auto _ : state) level.step();
    // A value of 1 means the game ended during the run, so the time no longer describes only
    // frames of a running level.
    state.counters["over"] = level.gc->isGameOver ? 1 : 0;
    state.counters["colliders"] = static_cast<double>(level.engine.service<PhysicsWorld>().collider_count());
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fr
