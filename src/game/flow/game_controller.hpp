// GameController: owns the life of one level: reads the stored level, has the track built, runs the intro
// that starts play, notices a loss and runs the game-over sequence, and advances and stores the level.
// One live instance per scene, reached through GameController::Instance.
//
// Choices where the design is silent:
// - A subscription can name an owner; once the owner is destroyed its callback is dropped, so an event
//   never calls into a dead component. Callbacks added while an event is being raised wait for the next
//   raise; callbacks removed meanwhile do not run.
// - Scene references left empty are reported in the log once each and the step that needs them is
//   skipped.
// - As the body goes down the fall's slow motion (slowMotion) starts, except in the finale, whose loss
//   shows its panel at once. The sequence's later waits run on UnslowedTime(), so the lost panel opens
//   on the same frame with or without it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "game/flow/fall_slow_motion.hpp"

namespace fr {

class UIManager;
class LevelGenerator;
class LevelScreen;
class TrackBuilder;
class VirtualCamera;

// A game-wide event: a list of callbacks without arguments, run in the order they were added.
class GameEvent {
public:
    using Id = std::size_t;

    Id add(std::function<void()> callback);
    Id add(const Object& owner, std::function<void()> callback);
    void remove(Id id);
    // Runs the callbacks; with none, nothing is raised.
    void raise();
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        Id id;
        std::shared_ptr<LifeToken> owner;  // empty: no owner
        std::function<void()> callback;
        bool removed = false;
    };
    bool owner_gone(const Entry& e) const { return e.owner && e.owner->target == nullptr; }

    std::vector<Entry> entries_;
    Id next_id_ = 1;
};

class GameController : public Component {
    FR_COMPONENT(GameController)
public:
    static constexpr const char* kLevelKey = "Last_Level";
    static constexpr float kIntroDuration = 1.5f;
    static constexpr float kRagdollDelay = 0.08f;
    static constexpr float kLostPanelDelay = 2.5f;

    static inline Ref<GameController> Instance;

    Ref<UIManager> uIManager;
    Ref<LevelGenerator> levelGenerator;
    Ref<GameObject> player;
    Ref<GameObject> ragdoll;
    int currentLevel = 1;
    Ref<GameObject> introSmokeVFX;
    Ref<VirtualCamera> camIntro;
    Ref<VirtualCamera> camGameplay;  // becomes live when the intro camera drops out; nothing touches it
    FallSlowMotion slowMotion;
    GameEvent onGameStarted;
    GameEvent onGameOverLost;
    bool isGameStarted = false;
    bool isGameOver = false;
    bool isGameWon = false;
    bool SequenceStarted = false;

    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override;

    int GetTrackLength();
    void StartGame();
    Routine GameOver(float initialDelay);
    void NextLevel();
    int GetCurrentLevel() const { return currentLevel; }
    void StartSnowStorm();
    void StopSnowStorm();
    // Scaled time with the fall's slow motion taken out: it runs at full speed through the slowed
    // stretch and stops while the game is paused.
    double UnslowedTime() const;

private:
    // A wait of `s` seconds of UnslowedTime().
    WaitAwaiter WaitUnslowed(double s) const;
    Routine Intro();
    LevelScreen* screen() const;
    TrackBuilder* track() const;
    // Reports an empty scene reference once; true when it is set.
    bool check(bool present, const char* field);

    std::vector<std::string> reported_;
};

}  // namespace fr
