// CharacterControl's contact rules: what touching a tagged collider does. Tags are compared exactly and
// case-sensitively; on a contact's beginning the first matching row runs.
#include "game/fx/pickup_burst.hpp"
#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "game/level/bridge_color.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tweens.hpp"
#include "game/player/character_control.hpp"
#include "game/audio/haptic_cues.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

// In this order; the first row whose tag matches runs and the handler ends.
const CharacterControl::ContactRule CharacterControl::kEnterRules[] = {
    {"FinishLine", &CharacterControl::OnFinishLine},
    {"Win", &CharacterControl::OnWin},
    {"RotateTrigger", &CharacterControl::OnRotateTrigger},
    {"BlueButton", &CharacterControl::OnBlueButton},
    {"RedButton", &CharacterControl::OnRedButton},
    {"RedGB", &CharacterControl::OnRedGateButton},
    {"BlueGB", &CharacterControl::OnBlueGateButton},
    {"Hit", &CharacterControl::OnHit},
    {"Gate", &CharacterControl::OnGate},
    {"money", &CharacterControl::OnMoney},
    {"canMove", &CharacterControl::OnCanMove},
    {"bridgePositioner", &CharacterControl::OnNothing},
    {"Ice", &CharacterControl::OnIce},
    {"Fire", &CharacterControl::OnFire},
    {"IcePath", &CharacterControl::OnIcePath},
    {"FirePath", &CharacterControl::OnFirePath},
    // The player's "End" asks for an effect sequence that the character does not define: nothing.
    {"End", &CharacterControl::OnNothing},
};

// At most one row runs per contact, so the table's order settles any tie, and a tag that is not in
// it does nothing.
void CharacterControl::on_trigger_enter(Collider& other) {
    for (const ContactRule& rule : kEnterRules) {
        if (other.compare_tag(rule.tag)) {
            (this->*rule.action)(other);
            return;
        }
    }
}

// Repeats for as long as the contact lasts, so the effect grows with the time spent on the path.
// One call passes 0.1, half of what OnIce and OnFire pass for a single pickup.
void CharacterControl::on_trigger_stay(Collider& other) {
    if (other.compare_tag("IcePath")) {
        if (UIManager* ui = Ui()) ui->IncreaseBrainScale(0.1f);
    } else if (other.compare_tag("FirePath")) {
        if (UIManager* ui = Ui()) {
            ui->ShowHitEffect();
            ui->DecreaseBrainScale(0.1f);
        }
    }
}

// Undoes what OnIcePath and OnFirePath switched on: sound, effect and animator flag. A new effect
// started in those rows needs its counterpart here, or it stays on after the path.
void CharacterControl::on_trigger_exit(Collider& other) {
    if (other.compare_tag("IcePath")) {
        if (SoundManager* s = Sound()) s->Stop();
        SetActive(iceVFX, false);
        if (animator) animator->set_bool("Ice", false);
    } else if (other.compare_tag("FirePath")) {
        if (SoundManager* s = Sound()) s->Stop();
        SetActive(fireVFX, false);
        // Only leaving fire starts the smoke routine; both path rows hide smokeVFX again on entry.
        start_routine(SmokeVFX());
        if (animator) animator->set_bool("Fire", false);
        if (UIManager* ui = Ui()) ui->ShowHitEffect();
    }
}

// ---------------------------------------------------------------- rows

void CharacterControl::OnFinishLine(Collider&) {
    if (animator) animator->set_bool("Win", true);
    if (SoundManager* s = Sound()) s->PlayWin();
    play_haptic(engine(), HapticCue::Win);
}

// Marks the game as won and starts the finale; OnFinishLine only plays the celebration and leaves
// isGameWon alone.
void CharacterControl::OnWin(Collider& other) {
    if (GameController* gc = GameController::Instance.get()) gc->isGameWon = true;
    if (GameObject* first = other.game_object().child(0)) first->set_active(true);
    auto& tweens = engine().service<Tweens>();
    // The model's own sideways offset adds to the character's, so both have to slide to 0 for the
    // figure to end up centred.
    if (Transform* model = transform().child(0)) tweens.local_x(*model, 0.0f, 0.5f);
    tweens.local_x(transform(), 0.0f, 0.5f);
    start_routine(FinaleAnimation());
}

// Each trigger flips the flag, so triggers work in pairs: one turns rotation on and the next turns
// it off. On turning it off, the parent platform is snapped to a yaw of 90 degrees, whatever angle
// it had reached.
void CharacterControl::OnRotateTrigger(Collider&) {
    const bool was = canRotate;
    canRotate = !canRotate;
    if (was) {
        if (Transform* platform = transform().parent()) platform->set_local_euler_angles({0.0f, 90.0f, 0.0f});
    }
}

// Climbs from the collider to the button copy, then to its anchor, then to the track piece,
// matching how LevelGenerator::RelocateBridge nests the copies. Gives null when there are fewer
// than three ancestors. A change in the button template's depth must be matched here.
GameObject* CharacterControl::TrackPieceOf(Collider& button) {
    GameObject* o = &button.game_object();
    for (int up = 0; up < 3 && o; ++up) o = o->parent();
    return o;
}

void CharacterControl::OnBlueButton(Collider& other) {
    engine().log().info("Blue Button Pressed");
    GameObject* piece = TrackPieceOf(other);
    if (!piece) return;
    GameObject* bridge1 = piece->find_child("bridge1");
    auto* color = bridge1 ? bridge1->get_component<BridgeColor>() : nullptr;
    // RelocateBridge leaves one bridge active, so the active checks tell which puzzle this piece
    // has. bridge3 gets its turn also when bridge1 is active but not blue.
    if (bridge1 && bridge1->active_in_hierarchy() && color && color->isBlue) {
        LowerBridge(other, *bridge1);
    } else if (GameObject* bridge3 = piece->find_child("bridge3");
               bridge3 && bridge3->active_in_hierarchy()) {
        OpenBridge3(*bridge3);
    }
}

// Has no bridge3 branch. On a piece as RelocateBridge leaves it, bridge1 is either inactive or not
// marked red, so the red button is the wrong choice there and moves nothing.
void CharacterControl::OnRedButton(Collider& other) {
    engine().log().info("Red Button Pressed");
    GameObject* piece = TrackPieceOf(other);
    GameObject* bridge1 = piece ? piece->find_child("bridge1") : nullptr;
    auto* color = bridge1 ? bridge1->get_component<BridgeColor>() : nullptr;
    if (bridge1 && bridge1->active_in_hierarchy() && color && color->isRed) LowerBridge(other, *bridge1);
}

void CharacterControl::OnRedGateButton(Collider& other) {
    engine().log().info("RedGB Button Pressed");
    OpenGate(other, "oven_gate");
}

void CharacterControl::OnBlueGateButton(Collider& other) {
    engine().log().info("BlueGB Button Pressed");
    OpenGate(other, "fridge_gate");
}

// The tween targets are fixed poses, not steps, so pressing again ends in the same place and only
// repeats the sound.
void CharacterControl::LowerBridge(Collider& button, GameObject& bridge1) {
    auto& tweens = engine().service<Tweens>();
    GameObject* root = button.game_object().parent();
    // The cap is child 0 of the collider's parent, that is, a sibling or the collider's own
    // object. A button without it still lowers the bridge.
    if (GameObject* cap = root ? root->child(0) : nullptr) tweens.local_y(cap->transform(), -0.00071f, 0.2f);
    // No contact row matches this tag, so from this moment touching the bridge object itself
    // triggers nothing, even while it is still turning.
    bridge1.set_tag("Untagged");
    tweens.local_rotation(bridge1.transform(), {0.0f, 0.0f, -82.5f}, 0.2f);
    if (SoundManager* s = Sound()) s->PlayTap();
}

// Expects the pivot as child 1 and up to two parts below it. Each part is switched on before its
// rotation starts, and a missing part is skipped. Without the pivot nothing moves and no sound
// plays.
void CharacterControl::OpenBridge3(GameObject& bridge3) {
    auto& tweens = engine().service<Tweens>();
    GameObject* pivot = bridge3.child(1);
    if (!pivot) {
        ReportOnce("bridge3 has no pivot (child 1)");
        return;
    }
    tweens.local_rotation(pivot->transform(), {0.0f, -15.0f, 0.0f}, 0.2f);
    GameObject* first = pivot->child(0);
    GameObject* second = pivot->child(1);
    if (first) first->set_active(true);
    if (second) second->set_active(true);
    if (first) tweens.local_rotation(first->transform(), {0.0f, 75.0f, 0.0f}, 0.2f);
    if (second) tweens.local_rotation(second->transform(), {0.0f, 75.0f, 0.0f}, 0.2f);
    if (SoundManager* s = Sound()) s->PlayTap();
}

// Finds the gate by name on the button's own piece; a missing or inactive gate is passed over
// silently, without the tap sound.
void CharacterControl::OpenGate(Collider& button, std::string_view gate_name) {
    GameObject* piece = TrackPieceOf(button);
    GameObject* gate = piece ? piece->find_child(gate_name) : nullptr;
    if (!gate || !gate->active_in_hierarchy()) return;
    // The blocker loses its tag at once, while the door takes 0.4 seconds to shrink to zero
    // height, so the way is clear before the door has gone.
    if (GameObject* blocker = gate->child(0)) blocker->set_tag("Untagged");
    if (GameObject* door = gate->child(1)) engine().service<Tweens>().scale_y(door->transform(), 0.0f, 0.4f);
    if (SoundManager* s = Sound()) s->PlayTap();
}

void CharacterControl::OnHit(Collider&) {
    GameOver();
}

// Needs at least four children on the gate object; with fewer, nothing happens.
void CharacterControl::OnGate(Collider& other) {
    if (GameObject* fourth = other.game_object().child(3)) fourth->set_active(true);
}

void CharacterControl::OnMoney(Collider& other) {
    levelScore += 1.0;
    if (SoundManager* s = Sound()) s->PlayCollectCash();
    if (ScoreManager* score = Score()) {
        score->AddMoneyToTotal(levelScore);
        score->AddStageMoney(1.0);
    }
    if (UIManager* ui = UiIns()) ui->UpdateTempMoneyUI(levelScore);
    GameObject& coin = other.game_object();
    // The effect is placed before the coin is destroyed, since it needs the coin's position. A
    // missing template is reported, but the coin is still taken.
    if (moneyVFx) {
        engine().instantiate(*moneyVFx, coin.transform().position(), euler_to_quat({-90.0f, 0.0f, 0.0f}));
    } else {
        ReportOnce("no moneyVFx template");
    }
    engine().destroy(coin);
}

void CharacterControl::OnCanMove(Collider&) {
    canMove = true;
}

void CharacterControl::OnNothing(Collider&) {}

// Bots return before anything happens, so the pickup is left in place for the player. For the
// player it is destroyed last, after the burst has used its position.
void CharacterControl::OnIce(Collider& other) {
    if (isBot) return;
    if (UIManager* ui = Ui()) ui->IncreaseBrainScale(0.2f);
    if (SoundManager* s = Sound()) s->PlayCollectIce();
    SpawnPickupBurst(engine(), PickupBurst::IceShards, other.transform().position());
    play_haptic(engine(), HapticCue::Pickup);
    engine().destroy(other.game_object());
}

// Counterpart of OnIce: it shrinks the scale by the same 0.2 and also shows the hit effect. Bots
// leave this pickup in place too.
void CharacterControl::OnFire(Collider& other) {
    if (isBot) return;
    if (UIManager* ui = Ui()) {
        ui->DecreaseBrainScale(0.2f);
    }
    if (SoundManager* s = Sound()) s->PlayCollectFire();
    play_haptic(engine(), HapticCue::Pickup);
    if (UIManager* ui = Ui()) ui->ShowHitEffect();
    SpawnPickupBurst(engine(), PickupBurst::FireEmbers, other.transform().position());
    engine().destroy(other.game_object());
}

// Sets up the state for the whole walk over the ice; on_trigger_stay changes the scale meanwhile
// and on_trigger_exit clears it.
void CharacterControl::OnIcePath(Collider&) {
    if (SoundManager* s = Sound()) s->PlayWalkOnIce();
    SetActive(iceVFX, true);
    SetActive(smokeVFX, false);
    if (animator) animator->set_bool("Ice", true);
}

// As on ice, but with the hit effect on entry, which on_trigger_stay shows again on each call and
// on_trigger_exit once more at the end.
void CharacterControl::OnFirePath(Collider&) {
    if (SoundManager* s = Sound()) s->PlayWalkOnFire();
    SetActive(fireVFX, true);
    SetActive(smokeVFX, false);
    if (animator) animator->set_bool("Fire", true);
    if (UIManager* ui = Ui()) ui->ShowHitEffect();
}

}  // namespace fr
