// CharacterControl: the running character. It reacts to the tagged colliders its trigger touches
// (coins, ice and fire, bridge and gate buttons, obstacles, floors, the finish), and runs the character's
// timed sequences: play beginning, the endless ice cycle driven by the ice gauge (the fill of the
// interface's BrainScale), the tapping finale after the "Win" contact with its won and lost endings, the
// smoke puff after leaving fire, and the pool of coins that fly to the money counter.
//
// Scene layout it relies on: child 0 is the visible model, child 1 the object the won finale shows; the
// parent is the moving platform. A button's tagged collider sits under the button root, under an anchor,
// under the track piece that holds "bridge1", "bridge3" and the gates. One active object is named
// "BonusBar" when play begins; its child 0 holds the honey bar as its own child 2.
//
// Choices where the design is silent:
// - A finale whose tap progress runs empty is lost for good: the tapping ends at once (startEndTaping
//   false), exactly one lost-tapping sequence runs, and the finale stops there, so a lost level never
//   shows the won panel nor credits the stage money.
// - A collected coin also adds 1 to the score store's stage money; the running count still goes to the
//   money total.
// - The "End" contact starts nothing and logs nothing.
// - The finale's log lines print a float to 7 significant digits ("Move Top: 0.385") and the level
//   score in plain digits ("Score: 3", "Score: 100000"), with '.' whatever the device's language.
// - The coins sent for the level score: truncated toward zero and clamped to int, not-a-number as 0.
//   The pool holds at most kMaxCoins; a scene file may not ask for more (the loader says so).
// - A finale whose gauge has emptied by the time the tapping is full: the camera rise would take
//   3 / 0 seconds, so the camera target does not rise; the finale goes on to the won panel.
// - Partners the scene left empty (interface, sound, score store, bonus bar, templates) are reported
//   once each in the log and the step that needs them is skipped.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/reflect.hpp"

namespace fr {

class Animator;
class VirtualCamera;
class UIManager;
class SoundManager;
class ScoreManager;

class CharacterControl : public Component {
    FR_COMPONENT(CharacterControl)
public:
    static inline Ref<CharacterControl> instance;

    static constexpr const char* kIceProperty = "Vector1_3CD651F7";
    static constexpr float kFreezeAbove = 0.95f;  // both comparisons strict
    static constexpr float kMeltRate = 0.3f;      // ice amount per second
    static constexpr float kMeltDuration = 3.0f;
    static constexpr float kWinningFill = 0.5f;
    static constexpr int kMaxCoins = 1000;
    static constexpr float kTapGain = 0.08f;
    static constexpr float kTapDrain = 0.2f;  // per second
    static constexpr int kFinaleCameraPriority = 25;

    bool isBot = false;
    bool canMove = true;
    Ref<Animator> animator;
    Ref<GameObject> moneyVFx;
    Ref<VirtualCamera> camFinaleWin;
    Ref<GameObject> WinCameraTarget;
    Ref<GameObject> ConfettiPatricle;
    std::deque<Ref<GameObject>> coinsQueue;  // runtime only
    int maxCoins = 0;
    Ref<GameObject> coinsTemplate;
    Ref<GameObject> targetCoinsPos;
    Ref<GameObject> GirlModel;
    bool canRotate = true;
    double levelScore = 0.0;
    Ref<GameObject> honeyWinScene;
    Ref<Animator> honeyWinSceneAnimator;
    Ref<GameObject> smokeVFX;  // may be empty
    Ref<GameObject> iceVFX;    // may be empty
    Ref<GameObject> fireVFX;   // may be empty
    bool startEndTaping = false;

    void start() override;
    void update() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;
    void on_trigger_exit(Collider& other) override;

    bool CanMove() const { return canMove; }
    void GameOver();
    void GameStarted();

    Routine TransformIntoIce();
    Routine LostTapping();
    Routine SmokeVFX();
    Routine FinaleAnimation();
    void PrepareCoins();
    void AnimateCoins(int amount);

    // The ice cycle's state, for the display and tests.
    float ice_amount() const { return iceAmount_; }
    bool tapping_lost() const { return tappingLost_; }
    GameObject* honey_bar() const { return honeyBar_.get(); }

private:
    // --- contact rules (character_contacts.cpp)
    using Rule = void (CharacterControl::*)(Collider& other);
    struct ContactRule {
        std::string_view tag;
        Rule action;
    };
    static const ContactRule kEnterRules[];
    void OnFinishLine(Collider& other);
    void OnWin(Collider& other);
    void OnRotateTrigger(Collider& other);
    void OnBlueButton(Collider& other);
    void OnRedButton(Collider& other);
    void OnRedGateButton(Collider& other);
    void OnBlueGateButton(Collider& other);
    void OnHit(Collider& other);
    void OnGate(Collider& other);
    void OnMoney(Collider& other);
    void OnCanMove(Collider& other);
    void OnNothing(Collider& other);
    void OnIce(Collider& other);
    void OnFire(Collider& other);
    void OnIcePath(Collider& other);
    void OnFirePath(Collider& other);
    static GameObject* TrackPieceOf(Collider& button);
    void LowerBridge(Collider& button, GameObject& bridge1);
    void OpenBridge3(GameObject& bridge3);
    void OpenGate(Collider& button, std::string_view gate_name);

    // --- partners, each reported once when missing
    UIManager* Ui();
    UIManager* UiIns();
    SoundManager* Sound();
    ScoreManager* Score();
    void ReportOnce(const std::string& what);
    static void SetActive(const Ref<GameObject>& object, bool active);

    float GaugeFill();
    void SetIceProperty(float value);
    void ShowIce(bool show);
    GameObject* BonusBarChild(int index);

    float iceAmount_ = 0.0f;
    float iceElapsed_ = 0.0f;
    float iceDuration_ = 0.0f;
    Ref<GameObject> honeyBar_;
    bool tappingLost_ = false;
    std::set<std::string> reported_;
};

}  // namespace fr
