// RunnerPose: on the runner's ragdoll root, the object that holds the figure's parts (hips, torso, head,
// arms and legs on shoulder and hip pivots, the scarf's tail). Each frame it poses the parts from what
// the game has set on the model's animator and from how the runner moves:
// - standing until "Run" is set; then the run cycle, its phase taken from the distance covered, so the
//   feet keep pace with the track; the body leans into a swerve, easing in over kLeanSeconds;
// - on ice ("Ice") a skating glide, on fire ("Fire") hot feet; at the finish ("Win") the win dance, or
//   a slump when the ice gauge is below what the finale needs;
// - frozen while the frost cover shows (the frost on the model's material at kFrozenFrost or more): the
//   pose holds where it was, mid-stride, until the finish, which a frosted runner still dances;
// - once the game-over sequence has taken the root off the runner (no parent), the same parts fall:
//   they flail while its animator still drives them, then its body is left to physics (made dynamic,
//   thrown forward into a gap or knocked back by an obstacle, its collider switched on) and the figure
//   tumbles, coming to rest lying down once it lands.
// Every change of pose blends over kBlendSeconds. All clocks run on scaled time and the animator's
// speed, so a paused game holds the pose and the same run gives the same poses.
//
// The frost: the frost cover writes the model's material (frostSource); the parts keep their own
// colours, so each of their materials (made this object's own at start) takes the same frost amounts
// every frame.
//
// Headless (nobody sees the figure, Engine::presenting off) only what physics meets runs: the runner's
// last speed and the root's turn and release as it falls; the parts and their materials are left alone.
//
// Choices: a part reference left empty is skipped; without an animator the runner only stands; without
// a body the fallen figure tumbles where it is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/reflect.hpp"
#include "game/player/runner_poses.hpp"

namespace fr {

class Animator;
class ContactShadow;

class RunnerPose : public Component {
    FR_COMPONENT(RunnerPose)
public:
    static constexpr float kBlendSeconds = 0.15f;
    static constexpr float kLeanSeconds = 0.1f;
    static constexpr float kMaxLean = 12.0f;       // degrees
    static constexpr float kFullLeanSpeed = 6.0f;  // sideways metres per second for the full lean
    static constexpr float kRunSpeed = 9.0f;       // the speed a stride of kStrideSeconds belongs to
    static constexpr float kFrozenFrost = 0.5f;
    static constexpr float kWinningFill = 0.5f;   // the finale's own line between winning and losing
    static constexpr float kTumbleRate = 420.0f;  // degrees per second, falling freely
    static constexpr float kKnockedBackAngle = -95.0f;

    Ref<Animator> animator;       // the model's
    Ref<GameObject> character;    // the runner whose motion drives the cycle and the lean
    Ref<GameObject> frostSource;  // the model whose skinned mesh material the frost cover writes
    Ref<GameObject> hips, torso, head, armL, armR, legL, legR, scarf;
    LayerMask floorLayer;  // where a fallen body's shadow lands

    void start() override;
    void update() override;

    const BodyPose& pose() const { return pose_; }
    bool falling() const { return falling_; }
    bool released() const { return released_; }
    bool landed() const { return landed_; }
    float frozen() const { return frozen_; }

private:
    struct Rest {
        Ref<GameObject> part;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
    };
    enum Part { kHips, kTorso, kHead, kArmL, kArmR, kLegL, kLegR, kScarf, kParts };

    float mirror_frost(bool seen);  // seen: whether the engine presents (the copies are drawn)
    float track_motion(float dt);  // the distance covered since the last frame
    void step_run(float dt, float live);
    void begin_fall();
    void step_fall(float live);
    void step_fall_body(float live);  // the root's own turn as it falls: physics moves it from there
    void release();
    void place_shadow();
    void apply(const BodyPose& p);

    std::array<Rest, kParts> rest_{};
    MaterialRef frost_key_;
    // Headless, the frost level as last read and the key material's revision it was read at.
    std::uint64_t frost_revision_ = ~std::uint64_t{0};
    float frost_level_ = 0.0f;
    std::vector<MaterialRef> frost_copies_;
    ContactShadow* shadow_ = nullptr;

    BodyPose pose_;
    float frozen_ = 0, moving_ = 0, ice_ = 0, fire_ = 0, win_ = 0, fall_ = 0, rest_weight_ = 0;
    float phase_ = 0, idle_time_ = 0, win_time_ = 0, fall_time_ = 0, lean_ = 0;
    bool cheering_ = true, was_winning_ = false;
    // The runner's motion, from its position frame to frame.
    bool has_last_ = false;
    glm::vec3 last_position_{0.0f}, velocity_{0.0f};
    float last_side_ = 0, side_speed_ = 0;
    // The fall.
    bool falling_ = false, released_ = false, landed_ = false, knocked_back_ = false, dropping_ = false;
    BodyPose fall_from_;
    glm::quat upright_{1, 0, 0, 0};
    float tumble_ = 0;
};

}  // namespace fr
