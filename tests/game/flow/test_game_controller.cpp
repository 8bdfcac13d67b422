/*
 * Runs the game controller through a level's life: reading and storing the level, the intro, the
 * loss sequence with its slow motion, and the events it raises. FlowRig wires a controller to an
 * interface, cameras and a runner, and the tests then advance the engine frame by frame, mostly
 * with fixed steps so that waits fall on known frames. The fall tests add a Hand component that
 * pauses or leaves the level on a chosen frame, and play_fall records the time scale of every
 * frame for the checks. The last test covers GameEvent, the subscriber list behind the
 * controller's callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/game_controller.hpp"
#include "game/economy/short_scale.hpp"
#include "support/track_fixture.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/path/path_follower.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {
namespace {

// A controller with its interface, cameras, smoke and the runner rig: platform > player > ragdoll.
struct FlowRig {
    // All references are set before the one frame at the end, because the controller reports a
    // missing reference and skips the step that needs it.
    FlowRig() {
        engine.log().set_echo(false);
        GameObject& canvas = engine.create_object("UI");
        ui = &canvas.add_component<UIManager>();
        ui->money = &engine.create_object("Money", &canvas).add_component<Text>();
        lostPanel = &engine.create_object("Lost", &canvas);
        lostPanel->set_active(false);
        ui->gameOverLostPanel = lostPanel;
        ui->settingsPanel = &engine.create_object("Settings", &canvas);
        ui->settingsPanel->set_active(false);

        controller = &engine.create_object("Game").add_component<GameController>();
        intro = &engine.create_object("CamIntro").add_component<VirtualCamera>();
        // The higher priority makes the intro camera the live one, until StartGame drops it to 0
        // and the gameplay camera at 10 takes over.
        intro->priority = 20;
        gameplay = &engine.create_object("CamGameplay").add_component<VirtualCamera>();
        gameplay->priority = 10;
        smoke = &engine.create_object("Smoke");

        GameObject& platform = engine.create_object("Platform");
        platform.transform().set_position({2, 0, 30});
        // The offset and the turn of 40 degrees make the ragdoll's local and world positions
        // differ, so a detach that kept the local numbers would visibly move it in the loss test.
        platform.transform().set_euler_angles({0, 40, 0});
        follower = &platform.add_component<PathFollowerBase>();
        player = &engine.create_object("Character", &platform);
        ragdoll = &engine.create_object("Ragdoll", player);
        ragdoll->transform().set_local_position({0.5f, 1, 0});
        ragdoll->set_active(false);
        animator = &ragdoll->add_component<Animator>();

        controller->uIManager = ui;
        controller->player = player;
        controller->ragdoll = ragdoll;
        controller->introSmokeVFX = smoke;
        controller->camIntro = intro;
        controller->camGameplay = gameplay;
        engine.frame(0.02f);  // the scene starts
    }

    // Frames of dt until pred holds; the scaled time then.
    double run_until(const std::function<bool()>& pred, float dt = 0.01f, int limit = 1000) {
        // The condition is tested before each frame, so one that already holds costs no time. The
        // limit turns a condition that never holds into a failed expectation instead of an endless
        // loop.
        for (int i = 0; i < limit && !pred(); ++i) engine.frame(dt);
        EXPECT_TRUE(pred());
        return engine.time();
    }

    // Owns every object that the pointers below refer to, so none of them may be used beyond its
    // lifetime or after a scene load has removed the objects.
    Engine engine;
    UIManager* ui = nullptr;
    GameObject* lostPanel = nullptr;
    GameController* controller = nullptr;
    VirtualCamera* intro = nullptr;
    VirtualCamera* gameplay = nullptr;
    GameObject* smoke = nullptr;
    PathFollowerBase* follower = nullptr;
    GameObject* player = nullptr;
    GameObject* ragdoll = nullptr;
    Animator* animator = nullptr;
};

class Flow : public ::testing::Test, public FlowRig {};

TEST(GameControllerSetup, FirstRegistersASecondDestroysItsOwnObjectBothReadTheLevel) {
    Engine engine;
    engine.log().set_echo(false);
    // Stored before the controllers are created, as the level is expected right after
    // add_component, with no frame in between.
    engine.prefs().set_int("Last_Level", 7);
    GameController& first = engine.create_object("First").add_component<GameController>();
    GameController& second = engine.create_object("Second").add_component<GameController>();
    EXPECT_EQ(GameController::Instance.get(), &first);
    EXPECT_EQ(first.currentLevel, 7);
    EXPECT_EQ(second.currentLevel, 7);
    // Destruction is only marked at this point and completes during the next frame, which is why
    // the second controller can still be read above.
    EXPECT_TRUE(second.game_object().destroy_pending());
    engine.frame(0.02f);
    EXPECT_EQ(engine.find_object("Second"), nullptr);
    EXPECT_EQ(GameController::Instance.get(), &first);
}

TEST(GameControllerSetup, NextLevelShowsAndStoresItAndTheReloadedSceneReadsItBack) {
    Engine engine;
    engine.log().set_echo(false);
    engine.add_scene([](Engine& e) {
        GameObject& game = e.create_object("Game");
        UIManager& ui = e.create_object("UI").add_component<UIManager>();
        game.add_component<GameController>().uIManager = &ui;
    });
    engine.load_scene_now(0);
    GameController* first = GameController::Instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCurrentLevel(), 1);  // nothing stored yet
    // Set in memory only; NextLevel raises it to 8 and stores that, so the next scene can get its
    // 8 from the preferences alone.
    first->currentLevel = 7;
    first->NextLevel();
    EXPECT_EQ(first->currentLevel, 8);
    EXPECT_TRUE(engine.log().contains("Now Level : 8"));
    EXPECT_EQ(engine.prefs().get_int("Last_Level"), 8);

    engine.load_scene_now(0);
    GameController* second = GameController::Instance.get();
    ASSERT_NE(second, nullptr);  // the old one counts as none
    EXPECT_EQ(second->currentLevel, 8);
    // NextLevel has already logged the same line, so the log is emptied to show that the new
    // scene's start writes it again.
    engine.log().clear();
    engine.frame(0.02f);
    EXPECT_TRUE(engine.log().contains("Now Level : 8"));
}

TEST(GameControllerSetup, TrackLengthBandsDrawAnewOnEveryCall) {
    struct Band {
        int level, lo, hi;
    };
    Engine engine(test::seeded(21));
    engine.log().set_echo(false);
    GameController& c = engine.create_object("Game").add_component<GameController>();
    // Levels 0 and below share the result of levels 2 and 3. The other rows sit on both edges of
    // each band, such as 10 and 11, so a limit moved by one level fails.
    for (Band b : {Band{1, 1, 1},
                   {2, 2, 2},
                   {3, 2, 2},
                   {0, 2, 2},
                   {-9, 2, 2},
                   {4, 3, 6},
                   {10, 3, 6},
                   {11, 6, 7},
                   {34, 6, 7},
                   {35, 8, 9},
                   {49, 8, 9},
                   {50, 8, 11},
                   {100000, 8, 11}}) {
        SCOPED_TRACE(b.level);
        c.currentLevel = b.level;
        int lo = 1000, hi = -1000;
        // The widest band has four values, so 400 draws will practically always meet both its
        // ends, and the fixed seed makes the outcome the same on every run.
        for (int i = 0; i < 400; ++i) {
            const int n = c.GetTrackLength();
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        EXPECT_EQ(lo, b.lo);
        EXPECT_EQ(hi, b.hi);
    }
}

TEST(GameControllerSetup, SceneStartShowsTheLevelAndBuildsTheDrawnNumberOfMiddlePieces) {
    test::TrackScene scene(12, 8);
    scene.engine.frame(0.02f);
    EXPECT_TRUE(scene.engine.log().contains("Now Level : 12"));
    // Level 12 draws 6 or 7, the upper limit of 8 being excluded. A second generator with seed 8
    // repeats that draw, which works as long as the length is the first number the scene takes
    // from its own. The 2 stands for the pieces besides the middle ones.
    EXPECT_EQ(static_cast<int>(scene.pieces().size()), Random(8).range(6, 8) + 2);
}

TEST_F(Flow, StartGameDropsTheIntroCameraAndStartsPlayAfterTheIntro) {
    std::vector<int> calls;
    controller->onGameStarted.add([&] { calls.push_back(1); });
    controller->onGameStarted.add([&] { calls.push_back(2); });
    // A placeholder that StartGame must replace with the label for zero; without it an untouched
    // label could go unnoticed.
    ui->money->text = "unchanged";
    EXPECT_EQ(live_virtual_camera(engine), intro);

    const double t0 = engine.time();
    controller->StartGame();
    EXPECT_EQ(ui->money->text, ShortScale::ParseDouble(0.0, 0, 1e6, true));
    EXPECT_EQ(intro->priority, 0);
    EXPECT_FALSE(intro->game_object().active_self());
    EXPECT_EQ(live_virtual_camera(engine), gameplay);
    EXPECT_FALSE(smoke->active_self());
    EXPECT_FALSE(controller->isGameStarted);

    const double t1 = run_until([&] { return controller->isGameStarted; });
    // The tolerance is far below the frame step of 0.01 s, so a start that came one frame early or
    // late would fail.
    EXPECT_NEAR(t1 - t0, 1.5, 1e-4);
    EXPECT_FALSE(controller->isGameOver);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // Once running, StartGame changes nothing.
    smoke->set_active(true);
    controller->StartGame();
    // Longer than the intro's 1.5 s, so a second intro started by mistake would have raised the
    // event by now.
    engine.frame(2.0f);
    EXPECT_TRUE(smoke->active_self());
    EXPECT_EQ(calls.size(), 2u);
}

// Today's behaviour, pinned so that a change is deliberate: nothing guards the intro itself, so a second
// StartGame during it (the interface hides its control at the first tap) runs a second intro and raises
// onGameStarted a second time.
TEST_F(Flow, ASecondStartGameDuringTheIntroRunsASecondIntro) {
    int started = 0;
    controller->onGameStarted.add([&] { ++started; });
    const double t0 = engine.time();
    controller->StartGame();
    // The small allowance is for frame times adding up to slightly less than 0.5, which would
    // otherwise cost one more frame.
    run_until([&] { return engine.time() >= t0 + 0.5 - 1e-6; });
    controller->StartGame();
    EXPECT_FALSE(controller->isGameStarted);
    const double first = run_until([&] { return started == 1; });
    EXPECT_NEAR(first - t0, 1.5, 1e-4);
    const double second = run_until([&] { return started == 2; });
    // The second intro began 0.5 s after the first and has its own 1.5 s to run, hence 2.0.
    EXPECT_NEAR(second - t0, 2.0, 1e-4);
    engine.frame(2.0f);
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(controller->isGameStarted);
}

TEST_F(Flow, ALossRunsTheGameOverSequenceOnceWithItsWaits) {
    const glm::vec3 ragdollWorld = ragdoll->transform().position();
    int lost = 0;
    controller->onGameOverLost.add([&] {
        ++lost;
        controller->isGameOver = true;  // the character's own handler sets it again
    });
    controller->isGameOver = true;
    engine.frame(0.01f);
    EXPECT_TRUE(controller->SequenceStarted);
    EXPECT_EQ(lost, 0);  // a wait of 0 resumes on the next frame
    // Cleared to show that a sequence already under way goes on without the flag; it is true again
    // below only because the handler sets it.
    controller->isGameOver = false;

    // The waits are seconds of the level's clock, which the fall's slow motion does not slow.
    engine.frame(0.01f);
    const double t1 = controller->UnslowedTime();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(controller->isGameOver);
    EXPECT_EQ(follower->speed, 0.0f);
    EXPECT_FALSE(player->active_self());
    EXPECT_TRUE(ragdoll->active_in_hierarchy());
    // The player is switched off, and a ragdoll still beneath it would be inactive as well, so it
    // has to leave its parent to be seen.
    EXPECT_EQ(ragdoll->parent(), nullptr);
    EXPECT_NEAR(glm::distance(ragdoll->transform().position(), ragdollWorld), 0.0f, 1e-5f);
    EXPECT_TRUE(animator->enabled());

    run_until([&] { return !animator->enabled(); });
    const double t2 = controller->UnslowedTime();
    // Measured on the unslowed clock, since the same 0.08 s would come out shorter on the engine's
    // scaled time.
    EXPECT_NEAR(t2 - t1, 0.08, 1e-4);
    EXPECT_FALSE(lostPanel->active_self());
    run_until([&] { return lostPanel->active_self(); });
    EXPECT_NEAR(controller->UnslowedTime() - t2, 2.5, 1e-4);
    // The two waits add up to 2.58 s, and the scaled clock has to fall at least 0.3 s behind that,
    // which proves that the slow motion really ran.
    EXPECT_LT(engine.time() - t1, 2.58 - 0.3) << "the world ran slower meanwhile";

    // Dropping and raising the flag again looks like a new loss. The two frames of 3 s each would
    // outlast the whole sequence, so a restart would show up as a second event.
    controller->isGameOver = false;
    engine.frame(0.01f);
    controller->isGameOver = true;
    engine.frame(3.0f);
    engine.frame(3.0f);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(engine.routine_count(), 0u);
}

// The player's hand: acts in each frame's update ahead of the game's parts, where a click on the
// interface lands (after the frame's delta is taken).
class Hand : public Component {
    FR_COMPONENT(Hand)
public:
    std::function<void(int frame)> act;
    int frame = 0;
    // The counter goes up after the action, so the first call sees frame 0.
    void update() override {
        if (act) act(frame);
        ++frame;
    }
};

FR_DEFINE_COMPONENT(Hand) {
    type.name("Hand").order(-100);
}

// A fall at a fixed 60 fps step: the time scale at each frame's end, and the frame the lost panel opens.
struct FallCase {
    const char* name;
    float scale;       // the slow motion's; 1 turns it off
    // -1 means never, here and for menuAt, as the frame count starts at 0.
    int pauseAt = -1;  // the frame the settings panel opens, counted from the fall
    int pauseFrames = 0;
    int menuAt = -1;      // the frame the player leaves the level: to the main menu, or ...
    bool finale = false;  // lost in the finale, whose own panel is up already
    bool retry = false;   // ... reloading it, as Retry does
};

struct Fall {
    std::vector<float> scales;
    // Stays -1 if the lost panel was not seen open while the level was still running.
    int panel = -1;
    // The lowest scale above 0; a pause sets the scale to 0 and would otherwise hide how far the
    // slow motion went.
    float lowest = 1.0f;
    int lowestAt = -1;
    int stepsOffScale = 0;  // frames whose physics step was not the full step times the scale
};

// Plays one case from start to end in a rig of its own, so no time scale or pending wait leaks
// into the next case. The hand is created after the rig's first frame, so its frame numbers match
// the loop index below.
Fall play_fall(const FallCase& c) {
    FlowRig rig;
    Engine& engine = rig.engine;
    engine.add_scene([](Engine&) {});  // where the main menu reloads to
    rig.controller->slowMotion.slowScale = c.scale;
    bool left = false;
    engine.create_object("Hand").add_component<Hand>().act = [&](int frame) {
        if (frame == c.pauseAt) rig.ui->ShowSettingsPanelPanel();
        // The pause covers pauseFrames whole frames: with 20 and 30 the scale is 0 on frames 20 to
        // 49, and play goes on during frame 50.
        if (c.pauseAt >= 0 && frame == c.pauseAt + c.pauseFrames) rig.ui->HideSettingsPanel();
        if (frame == c.menuAt) {
            if (c.retry) {
                rig.ui->Retry();
            } else {
                rig.ui->GoToMainMenu();
            }
            left = true;
        }
    };
    rig.controller->isGameWon = c.finale;
    rig.controller->isGameOver = true;
    Fall fall;
    // 400 frames outlast the latest panel expected, frame 156 plus the longest pause of 120, which
    // is 276.
    for (int frame = 0; frame < 400; ++frame) {
        engine.frame(1.0f / 60.0f);
        const float scale = engine.time_scale();
        fall.scales.push_back(scale);
        // Paused frames are left out, as the comparison is meant for a scale that moves the world.
        if (scale > 0.0f && std::fabs(engine.fixed_delta_time() - Engine::kFixedStep * scale) > 1e-7f)
            ++fall.stepsOffScale;
        if (scale > 0.0f && scale < fall.lowest) {
            fall.lowest = scale;
            fall.lowestAt = frame;
        }
        // The test of left comes first because the panel belongs to the scene that has just been
        // left, and its pointer may no longer be valid.
        if (!left && fall.panel < 0 && rig.lostPanel->active_self()) fall.panel = frame;
    }
    return fall;
}

// Both waits take whole frames at 60 fps: 0.08 s is 4.8 frames and so takes 5, and 2.5 s takes
// 150. Counted from the body going down on frame 1, that gives 1 + 5 + 150 = 156 for kPanel.
TEST(FallSlowMotionTest, SlowsTheFallAndKeepsThePanelOnItsFrameThroughAPauseAndTheMainMenu) {
    // Today's frames: the body goes down on frame 1, the panel opens 0.08 + 2.5 s later.
    constexpr int kPanel = 156;
    constexpr int kDown = 1;
    constexpr float kSlow = FallSlowMotion::kSlowScale;
    const FallSlowMotion defaults;
    // The first frame that must be back at full speed: the duration rounded up to whole frames,
    // counted from the fall, with one frame to spare.
    const int slowEnd = kDown + static_cast<int>(std::ceil(defaults.Duration() * 60.0f)) + 1;
    const FallCase cases[] = {
        {"without", 1.0f},
        {"slowed", kSlow},
        {"paused in the hold", kSlow, 20, 30},
        {"paused in the hold, without", 1.0f, 20, 30},
        {"a long pause in the hold", kSlow, 20, 120},
        {"main menu in the hold", kSlow, -1, 0, 20},
        {"main menu while paused", kSlow, 20, 100, 30},
        {"a reload in the hold", kSlow, -1, 0, 20, false, true},
        {"lost in the finale", kSlow, -1, 0, -1, true},
        {"a scale of 0, which would stop the game", 0.0f},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Fall fall = play_fall(c);
        const bool paused = c.pauseAt >= 0;
        EXPECT_EQ(fall.stepsOffScale, 0) << "the physics step follows the scale, back to full after";
        if (c.menuAt >= 0) {
            // Full speed is due on the very frame the player leaves, even from a pause, where the
            // scale was 0 just before.
            for (std::size_t f = static_cast<std::size_t>(c.menuAt); f < fall.scales.size(); ++f)
                ASSERT_EQ(fall.scales[f], 1.0f) << "frame " << f;
            EXPECT_EQ(fall.panel, -1);
            continue;
        }
        // The waits stand still during a pause but ignore the slow motion, so a pause of 30 frames
        // moves the panel from 156 to 186 and the slowed case keeps 156.
        EXPECT_EQ(fall.panel, kPanel + (paused ? c.pauseFrames : 0)) << "recorded input finds the panel";
        EXPECT_EQ(fall.scales.back(), 1.0f);
        // Scales of 0 and 1 both turn the slow motion off, and so does a loss in the finale; none
        // of these may ever leave full speed.
        if (!(c.scale > 0.0f && c.scale < 1.0f) || c.finale) {
            EXPECT_EQ(fall.lowest, 1.0f);
            continue;
        }
        // Down to about a third within 0.15 s, held, back to 1 long before the panel.
        EXPECT_GE(fall.lowest, 0.3f);
        EXPECT_LE(fall.lowest, 0.4f);
        EXPECT_LE(fall.lowestAt, kDown + 10);
        // The last scale seen outside the pause. With a pause on frames 20 to 49, frame 50 has to
        // repeat the value of frame 19, so the curve must not advance while the game stands still.
        float before = 1.0f;
        for (std::size_t f = 0; f < fall.scales.size(); ++f) {
            const float s = fall.scales[f];
            const int frame = static_cast<int>(f);
            if (paused && frame >= c.pauseAt && frame < c.pauseAt + c.pauseFrames) {
                ASSERT_EQ(s, 0.0f) << "the pause holds, frame " << f;
                ASSERT_LT(frame, fall.panel);
                continue;
            }
            if (paused && frame == c.pauseAt + c.pauseFrames) {
                EXPECT_EQ(s, before) << "the curve goes on where the pause found it";
            }
            before = s;
            const int end = slowEnd + (paused ? c.pauseFrames : 0);
            if (frame >= end) {
                ASSERT_EQ(s, 1.0f) << "frame " << f;
            }
            // The lowest value leaves zeros out, so this fails if the scale drops to 0 on a frame
            // outside the pause.
            ASSERT_GE(s, fall.lowest);
        }
    }
    EXPECT_LT(slowEnd + 60, kPanel) << "at full speed a second before the panel";
}

TEST_F(Flow, SnowStormSwitchesTheSmoke) {
    controller->StopSnowStorm();
    EXPECT_FALSE(smoke->active_self());
    controller->StartSnowStorm();
    EXPECT_TRUE(smoke->active_self());
}

TEST(GameControllerSetup, WithoutItsReferencesEveryStepIsSkippedAndReportedOnce) {
    Engine engine;
    engine.log().set_echo(false);
    GameController& c = engine.create_object("Game").add_component<GameController>();
    engine.frame(0.02f);
    c.StartGame();
    c.StartSnowStorm();
    c.StopSnowStorm();
    c.isGameOver = true;
    // Four seconds in all, enough for the 1.5 s intro and the 2.58 s of the loss sequence to run
    // side by side.
    for (int i = 0; i < 20; ++i) engine.frame(0.2f);
    c.NextLevel();
    EXPECT_TRUE(c.isGameStarted);
    EXPECT_EQ(engine.prefs().get_int("Last_Level"), 2);
    for (const char* field :
         {"uIManager", "levelGenerator", "camIntro", "introSmokeVFX", "player", "ragdoll"}) {
        // The smoke is needed by StartGame and by both storm calls, yet one line is expected, so
        // the report is made once per field and not once per skipped step.
        EXPECT_EQ(engine.log().count(std::string("GameController on 'Game': '") + field +
                                     "' is not set; the step that needs it is skipped"),
                  1)
            << field;
    }
}

TEST(GameEventTest, RunsInOrderSkipsRemovedAndDeadOwnersAndDefersAdditions) {
    Engine engine;
    GameEvent event;
    event.raise();  // no subscribers: nothing happens
    std::vector<std::string> calls;
    GameObject& owner = engine.create_object("Owner");
    event.add([&] { calls.push_back("a"); });
    const GameEvent::Id b = event.add([&] { calls.push_back("b"); });
    event.add(owner, [&] { calls.push_back("owned"); });
    event.add([&] {
        calls.push_back("c");
        event.add([&] { calls.push_back("late"); });
    });
    event.remove(b);
    // Four subscribers were added and one removed.
    EXPECT_EQ(event.size(), 3u);
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "owned", "c"}));

    calls.clear();
    // The owned callback is not removed by hand; once the frame has completed the destruction,
    // raise passes over it.
    engine.destroy(owner);
    engine.frame(0.02f);
    event.raise();
    // The "late" callback added during the first raise runs now. This raise adds another one,
    // which has to wait for the next, so "late" appears once.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "late"}));
}

}  // namespace
}  // namespace fr
