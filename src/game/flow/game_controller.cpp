/*
 * Runs a level from its start to the lost panel and holds the subscriber lists that tell others
 * about it. start() shows the level and has the track built, StartGame() runs the Intro() routine,
 * which raises onGameStarted after its wait, and a set isGameOver makes update() start the
 * GameOver() routine. That routine swaps the player for the ragdoll, begins the slow motion and
 * times its later steps on a clock that makes up for the slowed frames. Steps that need a scene
 * reference go through check(), so a missing one is logged and skipped while the rest carries on.
 */
#include "game/flow/game_controller.hpp"

#include <algorithm>
#include <climits>

#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/path/path_follower.hpp"
#include "game/audio/haptic_cues.hpp"
#include "game/flow/level_views.hpp"

namespace fr {

// ---------------------------------------------------------------- GameEvent

GameEvent::Id GameEvent::add(std::function<void()> callback) {
    entries_.push_back({next_id_, nullptr, std::move(callback)});
    return next_id_++;
}

// The life token kept with the entry lets raise() and size() leave out a callback whose owner is
// gone, without the owner having to call remove().
GameEvent::Id GameEvent::add(const Object& owner, std::function<void()> callback) {
    entries_.push_back({next_id_, owner.life_token(), std::move(callback)});
    return next_id_++;
}

// Only marks the entry. A callback may call this while raise() walks the list by index, and
// erasing at once would shift later entries and skip one. An unknown id does nothing.
void GameEvent::remove(Id id) {
    for (Entry& e : entries_) {
        if (e.id == id) e.removed = true;
    }
}

void GameEvent::raise() {
    const std::size_t count = entries_.size();  // callbacks added from here on wait for the next raise
    // The second bound matters when a callback raises the same event again: the inner raise ends
    // by erasing entries, so the list can be shorter than count.
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (entries_[i].removed || owner_gone(entries_[i])) continue;
        // A copy: the callback may add subscribers and so move the list under us.
        std::function<void()> callback = entries_[i].callback;
        if (callback) callback();
    }
    std::erase_if(entries_, [this](const Entry& e) { return e.removed || owner_gone(e); });
}

// Counts entry by entry because removed ones stay in the list until the next raise() ends.
std::size_t GameEvent::size() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [this](const Entry& e) { return !e.removed && !owner_gone(e); }));
}

// ---------------------------------------------------------------- GameController

// The interface and the track builder through what this controller asks of them (level_views.hpp); a
// cross-cast, as their classes are above this one.
LevelScreen* GameController::screen() const {
    return dynamic_cast<LevelScreen*>(uIManager.object());
}

TrackBuilder* GameController::track() const {
    return dynamic_cast<TrackBuilder*>(levelGenerator.object());
}

// The controller's field table is in game/types.cpp: it names the interface and the track builder.

bool GameController::check(bool present, const char* field) {
    // Each field name is logged once per controller, however often its step is tried; the result
    // is false every time.
    if (present) return true;
    if (std::find(reported_.begin(), reported_.end(), field) == reported_.end()) {
        reported_.emplace_back(field);
        engine().log().error(std::string("GameController on '") + game_object().name() + "': '" + field +
                             "' is not set; the step that needs it is skipped");
    }
    return false;
}

void GameController::awake() {
    if (Instance && Instance.get() != this) {
        engine().destroy(game_object());
    } else {
        Instance = this;
    }
    PrefsStore& prefs = engine().prefs();
    // Without a stored level the field keeps the value it already has. start() relies on this
    // having run, for both the caption and the track length.
    if (prefs.has_key(kLevelKey)) currentLevel = prefs.get_int(kLevelKey, currentLevel);
}

void GameController::start() {
    if (check(static_cast<bool>(uIManager), "uIManager")) screen()->UpadteCurrentLevelText(currentLevel);
    if (check(static_cast<bool>(levelGenerator), "levelGenerator")) {
        track()->GenerateLevelTracks(GetTrackLength());
    }
}

void GameController::update() {
    slowMotion.Step(engine());
    // isGameOver stays true, so SequenceStarted is what keeps this from starting a new routine
    // every frame. GameOver() sets it too, before its first wait, so a sequence already waiting is
    // not doubled.
    if (isGameOver && !SequenceStarted) {
        SequenceStarted = true;
        start_routine(GameOver(0.0f));
    }
}

void GameController::on_disable() {
    slowMotion.Release(engine());  // a reload, Retry or the main menu: the next scene runs at full speed
}

// Level 1 gives 1 and levels 2 and 3 give 2 without drawing a random number; a stored level of 0
// or less also gives 2. The tests run in ascending order, so each only needs its upper limit: 11
// to 34, for example, is the fourth case.
int GameController::GetTrackLength() {
    Random& random = engine().random();
    if (currentLevel == 1) return 1;
    if (currentLevel < 4) return 2;
    if (currentLevel <= 10) return random.range(3, 7);
    if (currentLevel < 35) return random.range(6, 8);
    if (currentLevel < 50) return random.range(8, 10);
    return random.range(8, 12);
}

void GameController::StartGame() {
    if (isGameStarted) return;
    if (check(static_cast<bool>(uIManager), "uIManager")) screen()->UpdateTempMoneyUI(0.0);
    start_routine(Intro());
}

Routine GameController::Intro() {
    if (check(static_cast<bool>(camIntro), "camIntro")) {
        camIntro->priority = 0;
        camIntro->game_object().set_active(false);
    }
    if (check(static_cast<bool>(introSmokeVFX), "introSmokeVFX")) introSmokeVFX->set_active(false);
    co_await seconds(kIntroDuration);
    // The flags change before the raise, so callbacks already see a started game.
    isGameStarted = true;
    isGameOver = false;
    onGameStarted.raise();
}

Routine GameController::GameOver(float initialDelay) {
    SequenceStarted = true;
    co_await seconds(initialDelay);

    isGameOver = true;
    play_haptic(engine(), HapticCue::Hit);
    onGameOverLost.raise();
    if (check(static_cast<bool>(player), "player")) {
        if (GameObject* platform = player->parent()) {
            if (auto* follower = platform->get_component<PathFollowerBase>()) follower->speed = 0.0f;
        }
        player->set_active(false);
    }
    if (check(static_cast<bool>(ragdoll), "ragdoll")) {
        // Without a parent the ragdoll neither moves nor is switched off with the object it hung
        // under.
        ragdoll->transform().set_parent(nullptr, true);
        ragdoll->set_active(true);
    }
    // A won stage gets no slow motion. The panel opens after kRagdollDelay and kLostPanelDelay
    // together, so a curve that Begin() accepts as shorter than the second alone is over by then.
    if (!isGameWon) slowMotion.Begin(kLostPanelDelay);
    co_await WaitUnslowed(kRagdollDelay);

    // A plain test, not check(): a missing ragdoll was reported above, and the object may have
    // gone during the wait.
    if (ragdoll) {
        if (auto* animator = ragdoll->get_component<Animator>()) animator->set_enabled(false);
    }
    co_await WaitUnslowed(kLostPanelDelay);

    if (check(static_cast<bool>(uIManager), "uIManager")) screen()->ShowGameOverPanel();
}

// A 0.02 s frame at scale 0.35 adds 0.007 to the engine's time and 0.013 to owed(), so this clock
// still moves 0.02. In a pause neither part grows.
double GameController::UnslowedTime() const {
    return engine().time() + slowMotion.owed();
}

WaitAwaiter GameController::WaitUnslowed(double s) const {
    // The same test as a wait of scaled seconds, with its tolerance; with nothing owed it is that wait.
    const double target = UnslowedTime() + s;
    return until([this, target] { return UnslowedTime() + Engine::kTimeEpsilon >= target; });
}

// The new level is stored even when the interface is missing, since check() skips only the
// caption. The track is not rebuilt here; its length is drawn in start().
void GameController::NextLevel() {
    // Saturates rather than overflowing on an absurd stored level.
    if (currentLevel < INT_MAX) ++currentLevel;
    if (check(static_cast<bool>(uIManager), "uIManager")) screen()->UpadteCurrentLevelText(currentLevel);
    engine().prefs().set_int(kLevelKey, currentLevel);
}

// Uses the same object that Intro() switches off, so a storm started before the intro ends with
// it.
void GameController::StartSnowStorm() {
    if (check(static_cast<bool>(introSmokeVFX), "introSmokeVFX")) introSmokeVFX->set_active(true);
}

void GameController::StopSnowStorm() {
    if (check(static_cast<bool>(introSmokeVFX), "introSmokeVFX")) introSmokeVFX->set_active(false);
}

}  // namespace fr
