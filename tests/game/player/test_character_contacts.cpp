/*
 * Checks what the character does on touching things: coins, ice and fire pickups and floors, the
 * finish, turn and hit triggers, and the buttons of a track piece. The tests mostly pass a tagged
 * collider straight to the character's trigger handlers and then read flags, gauge, sounds,
 * animator and log from a PlayerRig; one coin test goes through the physics instead. Effects that
 * take time are read after running frames beyond their end. For tags that have no rule, a snapshot
 * before and after must be equal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "game/level/bridge_color.hpp"
#include "player_rig.hpp"

namespace fr::test {
namespace {

using ::testing::StartsWith;

// Turns the forward axis and measures where it points, which avoids the several Euler forms one
// rotation can have. Facing +x gives atan2(1, 0), that is 90 degrees; results lie between -180 and
// 180.
float yaw_of(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Everything a contact rule could change, to show that one changed nothing.
auto snapshot(PlayerRig& r) {
    // Besides the flags it holds counts of log lines, sounds, tweens, routines and objects, so an
    // effect nobody listed by name is still likely to show. The tuple holds copies and does not
    // follow later changes.
    return std::make_tuple(
        r.control->levelScore, r.control->canRotate, r.control->canMove, r.gc->isGameWon, r.gc->isGameOver,
        r.gc->isGameStarted, r.engine.log().lines().size(), r.soundSource->played().size(),
        r.soundSource->is_playing(), r.engine.service<Tweens>().count(), r.engine.routine_count(),
        r.engine.object_count(), r.animator->get_bool("Win"), r.animator->get_bool("Ice"),
        r.animator->get_bool("Fire"), r.ui->running, r.smoke->active_self(), r.iceTrail->active_self(),
        r.fireTrail->active_self(), r.platform->transform().rotation().y);
}

class ContactTest : public ::testing::Test {
protected:
    PlayerRig r;
};

TEST_F(ContactTest, ThreeCoinsAddTheRunningCountAndShowIt) {
    const double total = r.score->totalMoney;
    std::vector<std::string> shown;
    std::vector<GameObject*> coins;
    for (int i = 0; i < 3; ++i) {
        auto& coin = r.tagged("money");
        coin.transform().set_position({1.0f * i, 2, 3});
        coins.push_back(&coin.game_object());
        r.control->on_trigger_enter(coin);
        shown.push_back(r.ui->money->text);
    }
    EXPECT_EQ(r.control->levelScore, 3.0);
    // Each coin is worth the running count, 1 + 2 + 3 = 6, while levelScore and currentStageMoney
    // rise by one per coin and end at 3.
    EXPECT_EQ(r.score->totalMoney, total + 6.0);
    EXPECT_EQ(r.score->currentStageMoney, 3.0);
    EXPECT_THAT(shown[0], StartsWith("1"));
    EXPECT_THAT(shown[1], StartsWith("2"));
    EXPECT_THAT(shown[2], StartsWith("3"));
    EXPECT_EQ(r.clip_plays("cash"), 3);
    // No frame has run since the contacts, so the coins are only marked for destruction and the
    // pointers still refer to live objects.
    for (auto* coin : coins) EXPECT_TRUE(coin->destroy_pending());

    // One effect per coin, where the coin was, tilted -90 degrees about x.
    int effects = 0;
    // The effects are copies standing at the top of the scene. The template has the same name but
    // sits under the inactive holder, so it is not counted.
    for (auto* root : r.engine.roots()) {
        if (root->name() != "moneyVfx") continue;
        EXPECT_NEAR(root->transform().position().y, 2.0f, 1e-5f);
        // A turn of -90 degrees about x carries the up axis (0, 1, 0) to (0, 0, -1), hence the
        // check on z.
        const glm::vec3 up = root->transform().rotation() * glm::vec3(0, 1, 0);
        EXPECT_NEAR(up.z, -1.0f, 1e-5f);
        ++effects;
    }
    EXPECT_EQ(effects, 3);
}

TEST_F(ContactTest, ACoinReachedThroughThePhysicsIsCollectedOnce) {
    // Held as a Ref because the coin is destroyed during the test; the Ref then reads as empty,
    // where a plain pointer would dangle.
    Ref<GameObject> coin = &r.tagged("money").game_object();
    r.frames(2);
    coin->transform().set_position(r.character->transform().position());
    // More than one frame of contact, so a coin that paid out on each frame would push the score
    // above 1.
    r.frames(3);
    EXPECT_EQ(r.control->levelScore, 1.0);
    EXPECT_FALSE(coin);
}

struct PickupCase {
    const char* tag;
    bool bot;
    float fill_change;  // after the gauge's one-second tween
    const char* clip;
};

class PickupTest : public ContactTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupTest, IceAndFireMoveTheGaugeUnlessABotTouchesThem) {
    const PickupCase& c = GetParam();
    r.brainScale->set_fill_amount(0.5f);
    r.control->isBot = c.bot;
    auto& pickup = r.tagged(c.tag);
    Ref<GameObject> object = &pickup.game_object();
    r.control->on_trigger_enter(pickup);
    // Read straight after the contact, because the flash is over before the 1.1 seconds below have
    // passed.
    const bool flashed = r.ui->running;
    r.run(1.1);
    EXPECT_NEAR(r.brainScale->fill_amount(), 0.5f + c.fill_change, 1e-5f);
    // The Ref is still set for a bot and empty for the player, whose touch destroys the pickup.
    EXPECT_EQ(static_cast<bool>(object), c.bot) << "a bot leaves the pickup in place";
    EXPECT_EQ(r.clip_plays(c.clip), c.bot ? 0 : 1);
    EXPECT_EQ(flashed, !c.bot && std::string(c.tag) == "Fire");
}

// 0.2 / 1.5 is about 0.133, so from 0.5 the gauge ends near 0.633 for ice and 0.367 for fire. With
// a bot it stays at 0.5, and neither the sound nor the flash occurs.
INSTANTIATE_TEST_SUITE_P(Pickups, PickupTest,
                         ::testing::Values(PickupCase{"Ice", false, 0.2f / 1.5f, "ice"},
                                           PickupCase{"Fire", false, -0.2f / 1.5f, "fire"},
                                           PickupCase{"Ice", true, 0.0f, "ice"},
                                           PickupCase{"Fire", true, 0.0f, "fire"}));

TEST_F(ContactTest, TagsWithoutARowDoNothingInAnyHandler) {
    r.frames(1);
    // Near misses of real tags: other letter case, a trailing space, an empty tag. They show that
    // tags must match exactly.
    for (const char* tag :
         {"Untagged", "Money", "win", "icePath", "FirePath ", "", "bridgePositioner", "End"}) {
        auto& other = r.tagged(tag);
        // Taken after the tagged object is made, since the snapshot includes the number of
        // objects.
        const auto before = snapshot(r);
        r.control->on_trigger_enter(other);
        // These two tags are only passed to the enter handler; the test says nothing about what
        // they do on stay or exit.
        if (std::string(tag) != "bridgePositioner" && std::string(tag) != "End") {
            r.control->on_trigger_stay(other);
            r.control->on_trigger_exit(other);
        }
        EXPECT_EQ(snapshot(r), before) << "tag '" << tag << "'";
    }
}

TEST_F(ContactTest, FinishLineAloneDoesNotEndTheLevel) {
    // This tag only brings the win animation and sound. The won flag comes from the separate "Win"
    // trigger tested next.
    r.control->on_trigger_enter(r.tagged("FinishLine"));
    EXPECT_TRUE(r.animator->get_bool("Win"));
    EXPECT_EQ(r.clip_plays("win"), 1);
    EXPECT_FALSE(r.gc->isGameWon);
    EXPECT_FALSE(r.gc->isGameOver);
}

TEST_F(ContactTest, WinSetsTheFlagCentresTheRunnerAndStartsTheFinale) {
    r.gc->isGameStarted = true;
    r.character->transform().set_local_position({1.5f, 0, 0});
    auto& line = r.tagged("Win");
    auto& flag = r.make("flag", &line.game_object());
    flag.set_active(false);
    r.control->on_trigger_enter(line);
    EXPECT_TRUE(r.gc->isGameWon);
    EXPECT_TRUE(flag.active_self());
    EXPECT_FALSE(r.gc->isGameStarted) << "the finale's first step";
    // The model is centred within the call itself, coming from the rig's 0.7. The character's own
    // x is read only after half a second of frames, as it moves over time.
    EXPECT_EQ(r.model->transform().local_position().x, 0.0f);
    r.run(0.5);
    EXPECT_NEAR(r.character->transform().local_position().x, 0.0f, 1e-5f);
}

TEST_F(ContactTest, RotateTriggerTurnsThePlatformEveryOtherTime) {
    auto& turn = r.tagged("RotateTrigger");
    // A starting yaw of 30 tells setting from adding: the turn must end at 90, not at 120.
    r.platform->transform().set_euler_angles({0, 30, 0});
    r.control->on_trigger_enter(turn);
    EXPECT_FALSE(r.control->canRotate);
    EXPECT_NEAR(yaw_of(r.platform->transform().local_rotation()), 90.0f, 1e-4f);

    // Back to 30, so it can be seen that this second contact leaves the rotation alone and only
    // sets canRotate again, which lets the third one turn the platform.
    r.platform->transform().set_euler_angles({0, 30, 0});
    r.control->on_trigger_enter(turn);
    EXPECT_TRUE(r.control->canRotate);
    EXPECT_NEAR(yaw_of(r.platform->transform().local_rotation()), 30.0f, 1e-4f);

    r.control->on_trigger_enter(turn);
    EXPECT_FALSE(r.control->canRotate);
    EXPECT_NEAR(yaw_of(r.platform->transform().local_rotation()), 90.0f, 1e-4f);
}

TEST_F(ContactTest, HitLosesGateShowsItsFourthChildCanMoveAllowsMoving) {
    r.control->canMove = false;
    r.control->on_trigger_enter(r.tagged("canMove"));
    EXPECT_TRUE(r.control->CanMove());

    auto& gate = r.tagged("Gate");
    // All four parts start hidden, so that the one the gate shows, at index 3, stands out from its
    // neighbours.
    for (int i = 0; i < 4; ++i) r.make("part", &gate.game_object()).set_active(false);
    r.control->on_trigger_enter(gate);
    EXPECT_TRUE(gate.game_object().child(3)->active_self());
    EXPECT_FALSE(gate.game_object().child(2)->active_self());

    EXPECT_FALSE(r.gc->isGameOver);
    r.control->on_trigger_enter(r.tagged("Hit"));
    EXPECT_TRUE(r.gc->isGameOver);
}

TEST_F(ContactTest, IceFloorWalkRaisesTheGaugeWhileOnItAndStopsOnLeaving) {
    auto& floor = r.tagged("IcePath");
    // Switched on beforehand, so that stepping onto the ice has something to turn off.
    r.smoke->set_active(true);
    r.brainScale->set_fill_amount(0.2f);
    r.control->on_trigger_enter(floor);
    AudioSource* walk = SoundManager::Instance->IceWalkSource();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->clip, "walkIce");
    EXPECT_TRUE(walk->is_playing());
    EXPECT_TRUE(walk->loop) << "the walk sound loops while it applies";
    EXPECT_TRUE(r.iceTrail->active_self());
    EXPECT_FALSE(r.smoke->active_self());
    EXPECT_TRUE(r.animator->get_bool("Ice"));

    r.control->on_trigger_stay(floor);
    r.run(1.1);
    // A single stay call adds 0.1 / 1.5, about 0.067, and takes the gauge from 0.2 to roughly
    // 0.267. Entering the floor adds nothing by itself.
    EXPECT_NEAR(r.brainScale->fill_amount(), 0.2f + 0.1f / 1.5f, 1e-5f);

    r.control->on_trigger_exit(floor);
    EXPECT_TRUE(walk->fading_out());
    EXPECT_FALSE(r.iceTrail->active_self());
    EXPECT_FALSE(r.animator->get_bool("Ice"));
    r.frames(2);
    EXPECT_FALSE(r.smoke->active_self()) << "leaving ice shows no smoke";
    r.run(0.2);
    EXPECT_FALSE(walk->is_playing()) << "faded out and stopped";
}

TEST_F(ContactTest, FireFloorLowersTheGaugeFlashesAndLeavesSmokeForHalfASecond) {
    auto& floor = r.tagged("FirePath");
    r.brainScale->set_fill_amount(0.5f);
    r.control->on_trigger_enter(floor);
    AudioSource* walk = SoundManager::Instance->FireWalkSource();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->clip, "walkFire");
    EXPECT_TRUE(r.fireTrail->active_self());
    EXPECT_TRUE(r.animator->get_bool("Fire"));
    EXPECT_TRUE(r.ui->running) << "the hit flash started";

    // Waiting it out matters: a flash still running from the entry would hide a stay call that
    // starts none.
    r.run(1.1);  // the flash is over
    r.control->on_trigger_stay(floor);
    EXPECT_TRUE(r.ui->running);
    r.run(1.1);
    EXPECT_NEAR(r.brainScale->fill_amount(), 0.5f - 0.1f / 1.5f, 1e-5f);

    // The same wait again, so that the flash seen after leaving must come from the exit.
    r.run(1.1);
    r.control->on_trigger_exit(floor);
    EXPECT_TRUE(walk->fading_out());
    EXPECT_FALSE(r.fireTrail->active_self());
    EXPECT_FALSE(r.animator->get_bool("Fire"));
    EXPECT_TRUE(r.ui->running);
    EXPECT_TRUE(r.smoke->active_self());
    // The two waits bracket the half second: smoke is still there after 0.4 seconds and gone after
    // 0.6.
    r.run(0.4);
    EXPECT_TRUE(r.smoke->active_self());
    r.run(0.2);
    EXPECT_FALSE(r.smoke->active_self());
}

// A track piece as the track assembly lays it out: piece -> anchor -> button root -> tagged collider.
struct Piece {
    GameObject* piece;
    GameObject* bridge1;
    BridgeColor* color;
    GameObject* bridge3;
    GameObject* pivot;
    GameObject* cap;  // the button root's first child
    BoxCollider* button;
    GameObject* oven;
    GameObject* fridge;
};

Piece make_piece(PlayerRig& r, const std::string& button_tag) {
    Piece p{};
    p.piece = &r.make("piece");
    p.piece->transform().set_position(kFarAway);
    p.bridge1 = &r.make("bridge1", p.piece);
    p.bridge1->set_tag("bridge");
    p.color = &p.bridge1->add_component<BridgeColor>();
    p.bridge3 = &r.make("bridge3", p.piece);
    // Made before the pivot, which puts the pivot at index 1 of bridge3; the order of these
    // children has to stay.
    r.make("deck", p.bridge3);
    p.pivot = &r.make("pivot", p.bridge3);
    r.make("leafA", p.pivot).set_active(false);
    r.make("leafB", p.pivot).set_active(false);
    for (const char* name : {"oven_gate", "fridge_gate"}) {
        auto& gate = r.make(name, p.piece);
        // The blocker is child 0 and the door child 1, the order the gate test reads them in. A
        // touch on the tag "Hit" loses the game, so the blocker is what makes a closed gate
        // deadly.
        r.make("blocker", &gate).set_tag("Hit");
        r.make("door", &gate);
        (std::string(name) == "oven_gate" ? p.oven : p.fridge) = &gate;
    }
    auto& anchor = r.make("button1Pos", p.piece);
    auto& root = r.make("button", &anchor);
    // Created before the tagged collider so that it is the root's first child, the part that is
    // pressed down.
    p.cap = &r.make("cap", &root);
    p.button = &r.tagged(button_tag, &root);
    return p;
}

// One row of the table: which button is pressed, the state of both bridges, and what the press
// must lead to.
struct ButtonCase {
    const char* tag;
    bool bridge1_active;
    bool bridge1_red;
    bool bridge3_active;
    enum { Nothing, Lowers, Opens } outcome;
};

class ButtonTest : public ContactTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, BridgeButtonsLowerOrOpenOnlyTheMatchingBridgeAndRepeat) {
    const ButtonCase& c = GetParam();
    Piece p = make_piece(r, c.tag);
    p.bridge1->set_active(c.bridge1_active);
    if (c.bridge1_red) p.color->SetRed();
    p.bridge3->set_active(c.bridge3_active);
    const std::string line =
        std::string(c.tag) == "BlueButton" ? "Blue Button Pressed" : "Red Button Pressed";

    for (int press = 1; press <= 2; ++press) {
        if (press == 2) {  // undo what the first press did: the second must do it all again
            p.cap->transform().set_local_position({0, 1, 0});
            p.bridge1->transform().set_local_euler_angles({0, 0, 0});
            p.pivot->transform().set_local_euler_angles({0, 0, 0});
        }
        r.control->on_trigger_enter(*p.button);
        r.run(0.25);
        // The line is logged on each press, even when no bridge reacts, so it proves that the
        // contact was handled.
        EXPECT_EQ(r.engine.log().count(line), press);
        const bool lowered = c.outcome == ButtonCase::Lowers;
        const bool opened = c.outcome == ButtonCase::Opens;
        EXPECT_EQ(r.clip_plays("tap"), c.outcome == ButtonCase::Nothing ? 0 : press);
        // A lowered bridge gives up its "bridge" tag. The reset before the second press leaves the
        // tag alone, so it is still "Untagged" then.
        EXPECT_EQ(p.bridge1->tag(), lowered ? "Untagged" : "bridge");
        if (lowered) {
            EXPECT_NEAR(p.cap->transform().local_position().y, -0.00071f, 1e-7f);
            // The roll about z is read from where the right axis points, in the same way as yaw_of
            // does for the forward axis.
            const glm::vec3 right = p.bridge1->transform().local_rotation() * glm::vec3(1, 0, 0);
            EXPECT_NEAR(glm::degrees(std::atan2(right.y, right.x)), -82.5f, 1e-3f);
        } else {
            // Without lowering, the cap stays where the test left it: at 0 on the first press and
            // at 1 after the reset.
            EXPECT_EQ(p.cap->transform().local_position().y, press == 2 ? 1.0f : 0.0f);
        }
        EXPECT_EQ(p.pivot->child(0)->active_self(), opened);
        EXPECT_EQ(p.pivot->child(1)->active_self(), opened);
        if (opened) {
            // The pivot turns by -15 and each leaf by 75 within it, so the leaves end up at 60
            // degrees relative to bridge3.
            EXPECT_NEAR(yaw_of(p.pivot->transform().local_rotation()), -15.0f, 1e-3f);
            EXPECT_NEAR(yaw_of(p.pivot->child(0)->transform().local_rotation()), 75.0f, 1e-3f);
            EXPECT_NEAR(yaw_of(p.pivot->child(1)->transform().local_rotation()), 75.0f, 1e-3f);
        }
    }
}

// bridge1 comes first: either button lowers it when it is active and of the button's colour.
// Failing that, the blue button opens bridge3 if that is active, while the red button does
// nothing.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest,
                         ::testing::Values(ButtonCase{"BlueButton", true, false, true, ButtonCase::Lowers},
                                           ButtonCase{"BlueButton", true, true, false, ButtonCase::Nothing},
                                           ButtonCase{"BlueButton", true, true, true, ButtonCase::Opens},
                                           ButtonCase{"BlueButton", false, false, true, ButtonCase::Opens},
                                           ButtonCase{"BlueButton", false, false, false, ButtonCase::Nothing},
                                           ButtonCase{"RedButton", true, false, true, ButtonCase::Nothing},
                                           ButtonCase{"RedButton", true, true, true, ButtonCase::Lowers},
                                           ButtonCase{"RedButton", false, true, true, ButtonCase::Nothing}));

TEST_F(ContactTest, GateButtonsOpenTheirGateOnlyWhileItIsActive) {
    struct Case {
        const char* tag;
        const char* line;
        bool oven;
    };
    for (Case c :
         {Case{"RedGB", "RedGB Button Pressed", true}, Case{"BlueGB", "BlueGB Button Pressed", false}}) {
        Piece p = make_piece(r, c.tag);
        GameObject* gate = c.oven ? p.oven : p.fridge;
        GameObject* other = c.oven ? p.fridge : p.oven;
        // The rig is shared by both cases, so taps are counted from this value and not from zero.
        const int taps = r.clip_plays("tap");

        // A press on an inactive gate is logged but changes nothing: the blocker keeps its "Hit"
        // tag and no tap sounds.
        gate->set_active(false);
        r.control->on_trigger_enter(*p.button);
        EXPECT_EQ(r.engine.log().count(c.line), 1);
        EXPECT_EQ(gate->child(0)->tag(), "Hit");
        EXPECT_EQ(r.clip_plays("tap"), taps);

        gate->set_active(true);
        r.control->on_trigger_enter(*p.button);
        r.run(0.45);
        EXPECT_EQ(r.engine.log().count(c.line), 2);
        EXPECT_EQ(gate->child(0)->tag(), "Untagged");
        // The door is squashed to nothing along y only; x keeps its full scale.
        EXPECT_NEAR(gate->child(1)->transform().local_scale().y, 0.0f, 1e-6f);
        EXPECT_EQ(gate->child(1)->transform().local_scale().x, 1.0f);
        // The button must not touch the other gate: RedGB belongs to oven_gate and BlueGB to
        // fridge_gate.
        EXPECT_EQ(other->child(0)->tag(), "Hit");
        EXPECT_EQ(r.clip_plays("tap"), taps + 1);
        r.engine.log().clear();
    }
}

}  // namespace
}  // namespace fr::test
