// A small running level for the character's tests: game controller, interface, sound, score store, a
// platform on a straight path with the character, its model and trigger, the bonus bar and the finale's
// camera rig. Objects are plain engine objects; tests drive frames themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fx/threshold_control.hpp"
#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/path/path_component.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/player/character_control.hpp"
#include "game/player/path_follower.hpp"
#include "game/player/swerve_input_system.hpp"
#include "game/player/swerve_movement.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"
#include "support/game_builders.hpp"
#include "support/quiet_engine.hpp"

namespace fr::test {

// Shared by the floor object and the movement's layer mask; the two must agree for the floor to
// count as floor.
constexpr int kFloorLayer = 8;
constexpr glm::vec3 kFarAway{500.0f, 500.0f, 500.0f};

// The raw pointers refer to objects living in the engine member. They stay usable only as long as
// the rig does and the object has not been destroyed by the game code under test.
struct PlayerRig {
    test::QuietEngine engine;

    GameController* gc = nullptr;
    UIManager* ui = nullptr;
    SoundManager* sound = nullptr;
    AudioSource* soundSource = nullptr;
    ScoreManager* score = nullptr;
    Image* brainScale = nullptr;
    Image* progress = nullptr;
    GameObject* snow = nullptr;
    GameObject* turbo = nullptr;
    GameObject* lostPanel = nullptr;
    GameObject* wonPanel = nullptr;
    PostProcessProfile* profile = nullptr;

    PathComponent* path = nullptr;
    GameObject* platform = nullptr;
    PathFollower* follower = nullptr;
    SwerveInputSystem* drag = nullptr;
    GameObject* character = nullptr;
    CharacterControl* control = nullptr;
    SwerveMovement* movement = nullptr;
    Rigidbody* body = nullptr;
    SphereCollider* trigger = nullptr;
    GameObject* model = nullptr;  // child 0
    GameObject* shown = nullptr;  // child 1
    Animator* animator = nullptr;
    Ice_animation_control* iceCover = nullptr;

    GameObject* bonusBar = nullptr;
    Animator* bonusAnimator = nullptr;
    GameObject* honeyBar = nullptr;
    VirtualCamera* finaleCam = nullptr;
    GameObject* cameraTarget = nullptr;
    GameObject* templates = nullptr;  // inactive holder of the templates
    GameObject* confetti = nullptr;
    GameObject* moneyVfx = nullptr;
    GameObject* coinTarget = nullptr;
    GameObject* smoke = nullptr;
    GameObject* iceTrail = nullptr;
    GameObject* fireTrail = nullptr;

    explicit PlayerRig(int maxCoins = 10) {
        build_services();
        build_runner(maxCoins);
        // The step is zero, so start-up runs without any game time passing before the test begins.
        engine.frame(0.0f);  // awake and start everything
    }

    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return engine.create_object(name, parent);
    }

    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Runs frames of dt until `seconds` of scaled time have passed.
    void run(double seconds, float dt = 0.02f) {
        // The small slack absorbs rounding in the summed frame times. For run(0.2) at 0.02 a
        // frame, a sum ending just under 0.2 would otherwise cost an eleventh frame. Game time
        // must be advancing, or the loop does not end.
        const double end = engine.time() + seconds - 1e-6;
        while (engine.time() < end) engine.frame(dt);
    }

    void tap() {
        // Press and release at one spot make a tap without any drag. Both are only queued, so a
        // frame has to run before they take effect.
        engine.queue_input({.kind = InputEvent::Kind::Down, .x = 100, .y = 100, .name = ""});
        engine.queue_input({.kind = InputEvent::Kind::Up, .x = 100, .y = 100, .name = ""});
    }

    // A collider standing for a touched object, far from the runner so only direct calls reach it.
    BoxCollider& tagged(const std::string& tag, GameObject* parent = nullptr) {
        auto& o = make(tag + " object", parent);
        o.set_tag(tag);
        // Sets the world position, so the object is far away even under a parent, and does so
        // before the collider exists, so it is never in reach of the runner.
        o.transform().set_position(kFarAway);
        auto& c = o.add_component<BoxCollider>();
        c.isTrigger = true;
        return c;
    }

    // Raises the event instead of setting a flag, so that everything listening for the start
    // reacts as in the game.
    void start_play() { gc->onGameStarted.raise(); }

    // Counts on the sound manager's own source. The walking sounds have separate sources, reached
    // through IceWalkSource and FireWalkSource.
    int clip_plays(const std::string& clip) const { return soundSource->play_count(clip); }

private:
    void build_services() {
        auto& flow = make("GameController");
        gc = &flow.add_component<GameController>();
        snow = &make("snow");
        gc->introSmokeVFX = snow;

        auto& store = make("ScoreManager");
        score = &store.add_component<ScoreManager>();

        // Each clip has its own short name, by which clip_plays tells the sounds apart.
        sound = &test::add_sound_manager(engine, "SoundManager",
                                         {.collectCash = "cash",
                                          .collectIce = "ice",
                                          .collectFire = "fire",
                                          .walkOnIce = "walkIce",
                                          .walkOnFire = "walkFire",
                                          .tap = "tap",
                                          .honeyIncrease = "honey",
                                          .win = "win"});
        soundSource = sound->game_object().get_component<AudioSource>();

        auto& canvas = make("Canvas");
        ui = &canvas.add_component<UIManager>();
        gc->uIManager = ui;
        brainScale = &make("BrainScale", &canvas).add_component<Image>();
        // Starts empty; tests of the gauge set their own starting value, since a lowering could
        // not show from zero.
        brainScale->set_fill_amount(0.0f);
        ui->BrainScale = brainScale;
        auto& holder = make("progressHolder", &canvas);
        ui->progressHolder = &holder;
        progress = &make("progress", &holder).add_component<Image>();
        ui->progressImage = progress;
        ui->streakText = &make("streak", &canvas).add_component<Text>();
        ui->money = &make("money", &canvas).add_component<Text>();
        turbo = &make("Turbo", &canvas);
        turbo->set_active(false);
        ui->Turbo = turbo;
        lostPanel = &make("lost", &canvas);
        wonPanel = &make("won", &canvas);
        wonPanel->set_active(false);
        ui->gameOverLostPanel = lostPanel;
        ui->gameOverWonPanel = wonPanel;
        auto& volume = make("volume");
        profile = &volume.add_component<PostProcessProfile>();
        profile->add_vignette();
        volume.add_component<PostProcessVolume>().profile = profile;
        ui->globalVolume = &volume;
        coinTarget = &make("coinTarget", &canvas);
        coinTarget->add_component<RectTransform>();
        // Off the origin, so that reaching this target can be told from never having moved.
        coinTarget->transform().set_position({5, 7, 0});
    }

    void build_runner(int maxCoins) {
        auto& pathHolder = make("path");
        path = &pathHolder.add_component<PathComponent>();
        // Three points in one straight line along z, 100 units long. The distance along the path
        // then equals z, and no bend mixes into checks on rotation.
        const std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
        path->build_path(points);

        platform = &make("platform");
        follower = &platform->add_component<PathFollower>();
        follower->path = path;
        drag = &platform->add_component<SwerveInputSystem>();

        // A child of the platform: the follower carries the platform along the path, while the
        // sideways position is the character's own local x.
        character = &make("character", platform);
        body = &character->add_component<Rigidbody>();
        // Kinematic and without gravity, so the physics does not push the character about and its
        // position comes from the scripts and the test.
        body->isKinematic = true;
        body->useGravity = false;
        trigger = &character->add_component<SphereCollider>();
        trigger->isTrigger = true;
        // Creation order sets the child index. The model has to be child 0 and coinBurst child 1,
        // so anything else under the character must be made after them.
        model = &make("model", character);
        model->transform().set_local_euler_angles({0, 90, 0});
        // Deliberately off centre: the win test can only see the model being centred because its x
        // starts at 0.7.
        model->transform().set_local_position({0.7f, 0.1f, 0.2f});
        model->add_component<SkinnedMeshRenderer>().set_shared_material(std::make_shared<Material>("skin"));
        iceCover = &model->add_component<Ice_animation_control>();
        iceCover->speed_show = 1.0f;
        iceCover->speed_hide = 1.0f;
        animator = &model->add_component<Animator>();
        shown = &make("coinBurst", character);
        shown->set_active(false);
        movement = &character->add_component<SwerveMovement>();
        movement->floorLayer = LayerMask::of({kFloorLayer});

        auto& floor = make("floor");
        floor.set_active(false);  // the collider takes its size when it is enabled
        floor.set_layer(kFloorLayer);
        floor.transform().set_position({0, -1, 50});
        // Centred at z = 50, the floor reaches from z = -50 to 150 and so extends past both ends
        // of the path. Its top lies at y = -0.5, and it spans 10 units to either side.
        floor.add_component<BoxCollider>().size = {20, 1, 200};
        floor.set_active(true);

        // A decoy first: only the active "BonusBar" counts.
        make("BonusBar").set_active(false);
        bonusBar = &make("BonusBar");
        bonusAnimator = &bonusBar->add_component<Animator>();
        // Child order counts here too: honey comes third in the holder, at index 2, and the holder
        // itself is the first child of the bar.
        auto& barHolder = make("barHolder", bonusBar);
        barHolder.set_active(false);
        make("h0", &barHolder);
        make("h1", &barHolder);
        honeyBar = &make("honey", &barHolder);
        make("bar1", bonusBar);
        make("bar2", bonusBar).set_active(false);

        finaleCam = &make("camFinale").add_component<VirtualCamera>();
        finaleCam->priority = 5;
        finaleCam->game_object().set_active(false);
        cameraTarget = &make("winTarget");
        cameraTarget->transform().set_position({1, 2, 3});

        templates = &make("templates");
        // Switching off the holder keeps the templates out of the running scene while their own
        // active flags stay on. A copy made outside the holder is therefore active at once.
        templates->set_active(false);
        confetti = &make("confetti", templates);
        moneyVfx = &make("moneyVfx", templates);
        auto& coin = make("coin", templates);
        coin.add_component<RectTransform>();

        smoke = &make("smoke", character);
        // The three effects start hidden, so a test that finds one active knows that a contact
        // switched it on.
        smoke->set_active(false);
        iceTrail = &make("iceTrail", character);
        iceTrail->set_active(false);
        fireTrail = &make("fireTrail", character);
        fireTrail->set_active(false);

        // Its references are filled in before the constructor's first frame, so they are all set
        // by the time the component starts.
        control = &character->add_component<CharacterControl>();
        control->animator = animator;
        control->moneyVFx = moneyVfx;
        control->camFinaleWin = finaleCam;
        control->WinCameraTarget = cameraTarget;
        control->ConfettiPatricle = confetti;
        control->maxCoins = maxCoins;
        control->coinsTemplate = &coin;
        control->targetCoinsPos = coinTarget;
        control->GirlModel = model;
        control->smokeVFX = smoke;
        control->iceVFX = iceTrail;
        control->fireVFX = fireTrail;
    }
};

}  // namespace fr::test
