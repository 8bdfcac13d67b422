/*
 * Poses a figure made of separate parts: start() records each part's rest position and rotation,
 * and apply() lays the current BodyPose over that rest. update() first works out the frost, the
 * hold and the pose clock, then steps either the run or the fall; the change to falling is
 * one-way. The run leaves behind the last speed, which release() hands to physics when a gap ends
 * it. When nothing is presented, the steps that only serve drawing are left out and the motion is
 * still followed.
 */
#include "game/player/runner_pose.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/media/animator.hpp"
#include "engine/media/contact_shadow.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/flow/game_controller.hpp"
#include "game/player/character_control.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

FR_DEFINE_COMPONENT(RunnerPose) {
    type.name("RunnerPose");
    type.field("animator", &RunnerPose::animator).required();
    type.field("character", &RunnerPose::character).required();
    type.field("frostSource", &RunnerPose::frostSource).required();
    type.field("hips", &RunnerPose::hips).required();
    type.field("torso", &RunnerPose::torso).required();
    type.field("head", &RunnerPose::head).required();
    type.field("armL", &RunnerPose::armL).required();
    type.field("armR", &RunnerPose::armR).required();
    type.field("legL", &RunnerPose::legL).required();
    type.field("legR", &RunnerPose::legR).required();
    type.field("scarf", &RunnerPose::scarf);
    type.field("floorLayer", &RunnerPose::floorLayer);
}

namespace {

constexpr const char* kIceLevel = "ice_level";
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kAcross{0, 0, 1};  // the figure's sideways axis; it faces its local -x
constexpr glm::vec3 kAlong{1, 0, 0};

glm::quat turn(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

// Moves `value` toward `target` by at most `step`.
void approach(float& value, float target, float step) {
    // min and max stop on the target itself, so a blend ends at exactly 0 or 1: from 0.95 toward 1
    // by 0.1 gives 1.
    if (value < target) {
        value = std::min(target, value + step);
    } else {
        value = std::max(target, value - step);
    }
}

// Goes through the object and all its descendants, parents before children, and appends to `out`
// without clearing it.
void collect_renderers(GameObject& object, std::vector<Renderer*>& out) {
    for (const auto& c : object.components()) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) out.push_back(r);
    }
    for (GameObject* child : object.children()) collect_renderers(*child, out);
}

}  // namespace

void RunnerPose::start() {
    // The order must match enum Part, because apply() finds a part's rest entry by that index.
    const Ref<GameObject> parts[kParts] = {hips, torso, head, armL, armR, legL, legR, scarf};
    for (int i = 0; i < kParts; ++i) {
        rest_[i].part = parts[i];
        if (!parts[i]) continue;
        rest_[i].position = parts[i]->transform().local_position();
        rest_[i].rotation = parts[i]->transform().local_rotation();
    }
    shadow_ = get_component<ContactShadow>();

    // The parts' materials become this runner's own (one copy per material they share), so frost written
    // into them touches no other object.
    if (auto* key = frostSource ? frostSource->get_component<SkinnedMeshRenderer>() : nullptr)
        frost_key_ = key->material();
    std::vector<Renderer*> renderers;
    collect_renderers(game_object(), renderers);
    // Pairs each original material with the copy made of it. Three renderers on one material thus
    // end with a single entry in frost_copies_, written once a frame.
    std::vector<std::pair<const Material*, MaterialRef>> copies;
    for (Renderer* r : renderers) {
        const MaterialRef shared = r->shared_material();
        if (!shared) continue;
        auto it = std::find_if(copies.begin(), copies.end(),
                               [&](const auto& c) { return c.first == shared.get(); });
        if (it != copies.end()) {
            r->set_shared_material(it->second);
            continue;
        }
        MaterialRef own = r->material();
        copies.emplace_back(shared.get(), own);
        frost_copies_.push_back(own);
    }
    mirror_frost(engine().presenting());
    // pose_ is still all zeros here, so this puts the parts at their recorded rest.
    apply(pose_);
}

float RunnerPose::mirror_frost(bool seen) {
    if (!frost_key_) return 0.0f;
    static const std::string ice_key = CharacterControl::kIceProperty, cover_key = kIceLevel;
    if (!seen) {
        // The copies are only drawn; the level is read again only once the key material changed.
        if (frost_key_->revision() != frost_revision_) {
            // frost_revision_ begins at the largest 64-bit value, so the first call reads the
            // level unless the material reports that very number.
            frost_revision_ = frost_key_->revision();
            frost_level_ = std::max(frost_key_->get_float(ice_key), frost_key_->get_float(cover_key));
        }
        return frost_level_;
    }
    const float ice = frost_key_->get_float(ice_key);
    const float cover = frost_key_->get_float(cover_key);
    for (const MaterialRef& m : frost_copies_) {
        // Writes only where the property is absent or differs, so a steady frost level leaves the
        // copies untouched.
        if (!m->has_float(ice_key) || m->get_float(ice_key) != ice) m->set_float(ice_key, ice);
        if (!m->has_float(cover_key) || m->get_float(cover_key) != cover) m->set_float(cover_key, cover);
    }
    return std::max(ice, cover);
}

void RunnerPose::update() {
    const float dt = std::max(engine().delta_time(), 0.0f);
    // Nobody sees the figure headless: only what reaches physics runs there (the runner's last speed, the
    // fall's turn and release); the parts keep their pose.
    const bool seen = engine().presenting();
    const float frost = mirror_frost(seen);
    const Animator* model = animator.get();
    // A negative animator speed counts as 0, so the pose clocks cannot run backwards.
    const float playback = model ? std::max(model->speed, 0.0f) : 1.0f;
    // The finish breaks the hold: a frosted runner still dances. (Asked only when the frost would hold.)
    const bool hold = frost >= kFrozenFrost && !falling_ && !(model && model->get_bool("Win"));
    // Stepped by dt and not by `live`: `live` is 0 once frozen_ reaches 1, so a thaw timed by it
    // would never begin. A 0.03 s frame moves frozen_ by 0.03 / 0.15 = 0.2.
    approach(frozen_, hold ? 1.0f : 0.0f, dt / kBlendSeconds);
    // The pose's own clock: stands still while frozen or paused.
    const float live = dt * playback * (1.0f - frozen_);

    // Comes before the branches, so the frame that finds the root without a parent already takes
    // its first fall step. falling_ is not cleared again, even if the root gets a new parent.
    if (!falling_ && !game_object().parent()) begin_fall();
    if (falling_ && seen) {
        step_fall(live);
    } else if (falling_) {
        step_fall_body(live);
    } else if (seen) {
        step_run(dt, live);
    } else {
        track_motion(dt);
    }
    if (seen) apply(pose_);
}

// Compares the position with that of the previous call; the first call has nothing to compare and
// returns 0. The side value is x within the parent, so movement of the parent itself does not
// count as a swerve.
float RunnerPose::track_motion(float dt) {
    const Transform& body = character ? character->transform() : transform();
    const glm::vec3 here = body.position();
    const float side = body.local_position().x;
    float travelled = 0.0f;
    if (has_last_ && dt > 0.0f) {
        const glm::vec3 d = here - last_position_;
        // Height is left out of the distance but kept in velocity_. That is replaced only above
        // 2.25 per second, a quarter of kRunSpeed (0.045 in a 0.02 s frame); slower frames keep
        // the earlier value.
        travelled = std::sqrt(d.x * d.x + d.z * d.z);
        // The speed it last ran at: a loss stops the platform a frame or two before the fall.
        if (travelled > kRunSpeed * 0.25f * dt) velocity_ = d / dt;
        side_speed_ = (side - last_side_) / dt;
    }
    has_last_ = true;
    last_position_ = here;
    last_side_ = side;
    return travelled;
}

// Keeps a weight for each state and lays the poses over one another: standing to running first,
// then ice, fire and the finish. A later one at full weight covers those before it.
void RunnerPose::step_run(float dt, float live) {
    const float travelled = track_motion(dt);
    const float blend = live / kBlendSeconds;
    const bool running = animator && animator->is_trigger_set("Run");
    const float speed = dt > 0.0f ? travelled / dt : 0.0f;
    // The target reaches 1 at 4.5, half of kRunSpeed; a speed of 2.25 asks for an even mix of
    // standing and running.
    approach(moving_, running ? std::clamp(speed / (0.5f * kRunSpeed), 0.0f, 1.0f) : 0.0f, blend);
    const float playback = dt > 0.0f ? live / dt : 0.0f;
    // A stride covers 9 * 0.5 = 4.5, so 0.18 travelled adds 0.04 of a cycle at playback 1. Fully
    // frozen, playback is 0 and the ground covered does not move the legs.
    phase_ += travelled / (kRunSpeed * poses::kStrideSeconds) * playback;
    phase_ -= std::floor(phase_);
    idle_time_ += live;

    const bool winning = animator && animator->get_bool("Win");
    if (winning && !was_winning_) {
        // Decided once, when the finish comes: the finale wins from half a gauge of ice.
        GameController* gc = GameController::Instance.get();
        UIManager* ui = gc ? gc->uIManager.get() : nullptr;
        // Only a fill below kWinningFill slumps: exactly 0.5 cheers, and so does a runner without
        // a game controller or UI.
        cheering_ = !ui || !(ui->GetBrainScaleAmount() < kWinningFill);
        win_time_ = 0.0f;
    }
    was_winning_ = winning;
    if (winning) win_time_ += live;
    approach(ice_, animator && animator->get_bool("Ice") ? 1.0f : 0.0f, blend);
    approach(fire_, animator && animator->get_bool("Fire") ? 1.0f : 0.0f, blend);
    approach(win_, winning ? 1.0f : 0.0f, blend);

    // A side speed of 3 is half of kFullLeanSpeed and gives 6 degrees at a full run; standing
    // still, the target is 0.
    const float lean_target = std::clamp(side_speed_ / kFullLeanSpeed, -1.0f, 1.0f) * kMaxLean * moving_;
    // Closes a share of the gap, a fifth for 0.02 s. The limit of 1 prevents overshoot when a
    // frame is longer than kLeanSeconds.
    lean_ += (lean_target - lean_) * std::min(1.0f, live / kLeanSeconds);

    BodyPose p = poses::mix(poses::idle(idle_time_), poses::run(phase_), moving_);
    p = poses::mix(p, poses::skate(phase_ * 0.6f), ice_ * moving_);
    p = poses::mix(p, poses::hot_feet(phase_ * 1.5f), fire_ * moving_);
    if (win_ > 0.0f) {
        const BodyPose end =
            cheering_ ? poses::mix(poses::cheer(win_time_), poses::cheer_running(phase_, win_time_), moving_)
                      : poses::slump(win_time_);
        p = poses::mix(p, end, win_);
    }
    // Added after the mixes, so ice, fire and the finish do not thin out the lean.
    p.roll += lean_;
    pose_ = p;
}

// Stores what the fall is measured from: the pose to blend out of and the rotation the tumble is
// applied to. The ray starts 0.5 above the root and is 3 long, so floor down to 2.5 below the root
// means a knock-back.
void RunnerPose::begin_fall() {
    falling_ = true;
    fall_time_ = 0.0f;
    fall_from_ = pose_;
    upright_ = transform().rotation();
    // Floor under the runner means something on the deck stopped it: knocked back. None: into the gap.
    knocked_back_ = engine()
                        .service<PhysicsWorld>()
                        .raycast(transform().position() + kUp * 0.5f, -kUp, 3.0f, floorLayer)
                        .has_value();
}

void RunnerPose::release() {
    // Set before the body is looked up, so the release is tried once even when there is none.
    released_ = true;
    auto* body = get_component<Rigidbody>();
    if (!body) return;
    const glm::vec3 forward = upright_ * -kAlong;
    body->isKinematic = false;
    // A knock-back goes 2 backward and 3 up. A fall into a gap keeps 0.8 of the last run velocity,
    // so 9 becomes 7.2, plus 1 up.
    body->velocity = knocked_back_ ? -forward * 2.0f + kUp * 3.0f : velocity_ * 0.8f + kUp * 1.0f;
    if (auto* collider = get_component<Collider>()) collider->set_enabled(true);
}

void RunnerPose::step_fall(float live) {
    // Must come first: it may set landed_, which picks the target of rest_weight_ below.
    step_fall_body(live);
    approach(fall_, 1.0f, live / kBlendSeconds);
    // The limbs go limp over 0.3 s after landing. A knocked-back figure does so after 0.9 s even
    // if no landing was noticed.
    approach(rest_weight_, landed_ || (knocked_back_ && fall_time_ > 0.9f) ? 1.0f : 0.0f, live / 0.3f);
    const BodyPose thrown = poses::mix(poses::flail(fall_time_), poses::limp(), rest_weight_);
    pose_ = poses::mix(fall_from_, thrown, fall_);
    place_shadow();
}

void RunnerPose::step_fall_body(float live) {
    fall_time_ += live;
    auto* own = get_component<Animator>();
    // Looks at the Animator on this object, not at the `animator` field. The throw waits while
    // that one drives the pose; without one it happens in the first fall step.
    if (!released_ && (!own || !own->drives_pose())) release();

    auto* body = get_component<Rigidbody>();
    if (released_ && body && !landed_) {
        // Landing takes two stages: falling faster than 0.5, then nearly no fall. Without the
        // first, the upward toss of release() would count as landed at once.
        if (body->velocity.y < -0.5f) dropping_ = true;
        if (dropping_ && body->velocity.y > -0.05f) landed_ = true;
    }
    if (knocked_back_) {
        // Eases out as x * (2 - x): at 0.3 s x is 0.5, giving 0.75 of the angle or -71.25 degrees,
        // and from 0.6 s on the full -95.
        tumble_ = kKnockedBackAngle * std::min(1.0f, fall_time_ / 0.6f) *
                  (2.0f - std::min(1.0f, fall_time_ / 0.6f));
    } else if (!landed_) {
        tumble_ += kTumbleRate * live;
    } else {
        // Down on whichever side is nearer.
        const float rest = 90.0f + 180.0f * std::round((tumble_ - 90.0f) / 180.0f);
        // Rest angles lie 180 apart, at 90, 270, 450 and so on: a tumble of 170 settles to 90, one
        // of 300 to 270.
        tumble_ += (rest - tumble_) * std::min(1.0f, live / 0.2f);
    }
    // Built from upright_ each time instead of added to the current rotation, so rounding does not
    // pile up and any spin physics gave the root is overwritten.
    transform().set_rotation(upright_ * turn(tumble_, kAcross));
}

void RunnerPose::place_shadow() {
    if (!shadow_) return;
    const auto hit = engine().service<PhysicsWorld>().raycast(transform().position() + kUp * 0.5f, -kUp,
                                                              30.0f, floorLayer);
    if (hit) {
        shadow_->set_floor(hit->point.y);
    } else {
        // Without floor within 29.5 below the root, the height set in an earlier frame must not
        // stay in use.
        shadow_->clear_floor();
    }
}

// Works from the recorded rest and not from the current transform, so repeated calls do not add
// up.
void RunnerPose::apply(const BodyPose& p) {
    auto place = [&](Part part, glm::vec3 offset, glm::quat q) {
        Rest& r = rest_[part];
        if (!r.part) return;
        r.part->transform().set_local_position(r.position + offset);
        r.part->transform().set_local_rotation(r.rotation * q);
    };
    // Products act from the right: pitch, then roll, then spin, so a spinning figure carries its
    // lean round with it.
    place(kHips, kUp * p.bob, turn(p.spin, kUp) * turn(p.roll, kAlong) * turn(p.pitch, kAcross));
    place(kTorso, {}, turn(p.twist, kUp));
    place(kHead, {}, turn(p.head, kAcross));
    // Hanging limbs swing forward (toward -x) about -z; the left side is -z, so its spread is about +x.
    place(kArmL, {}, turn(-p.arm_swing[0], kAcross) * turn(p.arm_spread[0], kAlong));
    // Spread is positive outward for both sides, so the right limbs need the opposite sign about
    // the same axis.
    place(kArmR, {}, turn(-p.arm_swing[1], kAcross) * turn(-p.arm_spread[1], kAlong));
    place(kLegL, {}, turn(-p.leg_swing[0], kAcross) * turn(p.leg_spread[0], kAlong));
    place(kLegR, {}, turn(-p.leg_swing[1], kAcross) * turn(-p.leg_spread[1], kAlong));
    place(kScarf, {}, turn(p.scarf, kAcross));
}

}  // namespace fr
