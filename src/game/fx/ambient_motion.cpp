/*
 * Scene components that move or re-dress one object. Those that work per frame add delta time to a
 * stored angle or clock and write the rotation from it. The endless spin and the travelling effect
 * instead hand one looping tween to the Tweens service in start() and need no update. The material
 * switcher acts on enabling and on key presses, and passes its index to DemoTitleDisplay so that
 * title and material stay in step. Missing references are logged or skipped.
 */
#include "game/fx/ambient_motion.hpp"

#include <cmath>
#include <string>

#include "game/fx/demo_title_display.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/path/path_builder.hpp"
#include "engine/physics/collider.hpp"

namespace fr {

FR_DEFINE_COMPONENT(HoverAnimation) {
    type.name("HoverAnimation");
    type.field("_Angle", &HoverAnimation::_Angle);
    type.field("_Period", &HoverAnimation::_Period);
    type.field("_Time", &HoverAnimation::_Time);
}

FR_DEFINE_COMPONENT(RayRotateAnimation) {
    type.name("RayRotateAnimation");
    type.field("rot", &RayRotateAnimation::rot);
    type.field("rotSpeed", &RayRotateAnimation::rotSpeed);
}

FR_DEFINE_COMPONENT(Rotate_self) {
    type.name("Rotate_self");
    type.field("child", &Rotate_self::child).required();
    type.field("num", &Rotate_self::num);
}

FR_DEFINE_COMPONENT(RotateCollectables) {
    type.name("RotateCollectables");
    type.field("rotateDirection", &RotateCollectables::rotateDirection);
}

FR_DEFINE_COMPONENT(Switch_material) {
    type.name("Switch_material");
    type.field("materials", &Switch_material::materials);
    type.field("render", &Switch_material::render).required();
    type.field("index", &Switch_material::index);
}

FR_DEFINE_COMPONENT(FireIceVFX) {
    type.name("FireIceVFX");
    type.field("fireVfxTemplate", &FireIceVFX::fireVfxTemplate).required();
}

void HoverAnimation::update() {
    _Time += engine().delta_time();
    // _Time / _Period is in radians, so with the defaults the yaw peaks at 30 degrees after about
    // 2.36 s and a full sway takes about 9.4 s.
    const float yaw = std::sin(_Time / _Period) * _Angle;
    transform().set_local_euler_angles({0.0f, yaw, 0.0f});
}

void RayRotateAnimation::update() {
    glm::vec3 e = transform().local_euler_angles();
    // Only z changes, so the authored x and y tilt stays. A rotSpeed of 0.5 gives 180 degrees per
    // second.
    e.z += engine().delta_time() * 360.0f * rotSpeed;
    transform().set_local_euler_angles(e);
}

void Rotate_self::update() {
    // num is kept while the child is missing or inactive, so the turn resumes from the same
    // heading.
    if (!child || !child->active_self()) return;
    const float candidate = num + engine().delta_time() * kDegreesPerSecond;
    // The overshoot is dropped, not carried over: 359.5 plus a step of 1 gives 0, not 0.5. Exactly
    // 360 is kept for that frame.
    num = candidate > 360.0f ? 0.0f : candidate;
    transform().set_euler_angles({0.0f, num, 0.0f});
}

namespace {

// Whether turning `object` can move anything physics meets: any collider on it or below it, except a
// sphere about the object's own centre.
bool turn_is_felt(const GameObject& object, bool root = true) {
    for (const auto& c : object.components()) {
        const auto* collider = dynamic_cast<const Collider*>(c.get());
        if (!collider) continue;
        const auto* sphere = dynamic_cast<const SphereCollider*>(collider);
        // The sphere exemption holds for the root alone: a child's sphere can be carried round the
        // root's centre, so any collider below the root counts as felt.
        if (!root || !sphere || sphere->center != glm::vec3(0.0f)) return true;
    }
    for (const GameObject* child : object.children()) {
        if (turn_is_felt(*child, false)) return true;
    }
    return false;
}

}  // namespace

void RotateCollectables::start() {
    // Unseen, a spin nothing can feel is left out.
    if (!engine().presenting() && !turn_is_felt(game_object())) return;
    // FullAngle keeps the default 360 degrees a whole turn instead of no turn at all. Linear
    // easing keeps the speed even across the seam between passes. Each pass restarts from the same
    // rotation, so the loop is seamless when rotateDirection is made of whole turns.
    d = engine()
            .service<Tweens>()
            .local_rotation(transform(), rotateDirection, kPassDuration, RotateMode::FullAngle)
            .ease(Ease::Linear)
            .loops(-1, LoopType::Restart);
}

void Switch_material::warn_once(const char* what) {
    // One flag covers every message, so only the first problem met on this component is logged.
    if (warned_) return;
    warned_ = true;
    engine().log().warning("Switch_material on '" + game_object().name() + "': " + what);
}

void Switch_material::show_current() {
    // An empty list fails this test for every index, so the renderer keeps the material it has.
    if (index < 0 || index >= static_cast<int>(materials.size())) {
        warn_once("no material for the index");
    } else if (!render) {
        warn_once("no renderer set");
    } else {
        render->set_shared_material(materials[static_cast<std::size_t>(index)]);
    }
}

void Switch_material::on_enable() {
    // Each enabling starts again from the first material, whatever index was stored or reached
    // before.
    index = 0;
    show_current();
    if (auto* display = DemoTitleDisplay::instance.get()) {
        display->ShowTitle(index);
    } else {
        warn_once("no demo title display");
    }
}

void Switch_material::update() {
    auto& input = engine().input();
    const int count = static_cast<int>(materials.size());
    if (input.key_went_down("Right")) {
        ++index;
        // With three materials, Right goes from 2 to 0 and Left from 0 to 2. With an empty list
        // Left gives -1, which show_current rejects. Right wins when both keys go down in one
        // frame.
        if (index >= count) index = 0;
    } else if (input.key_went_down("Left")) {
        --index;
        if (index < 0) index = count - 1;
    } else {
        return;
    }
    show_current();
    if (auto* display = DemoTitleDisplay::instance.get()) {
        display->PlayButtonSound();
        display->ShowTitle(index);
    } else {
        warn_once("no demo title display");
    }
}

void FireIceVFX::start() {
    if (!fireVfxTemplate) {
        engine().log().warning("FireIceVFX on '" + game_object().name() + "': no effect template set");
        return;
    }
    // The copy is made before the path is looked up, so without waypoints it still appears and
    // simply stays in place.
    GameObject& copy = engine().instantiate(*fireVfxTemplate);
    auto* authored = get_component<PathBuilder>();
    std::vector<glm::vec3> points = authored ? authored->waypoint_positions() : std::vector<glm::vec3>{};
    if (points.empty()) {
        engine().log().warning("FireIceVFX on '" + game_object().name() +
                               "': no authored path; the effect stays");
        return;
    }
    engine()
        .service<Tweens>()
        .path(copy.transform(), std::move(points), kPassDuration)
        .loops(-1, LoopType::Restart);
}

}  // namespace fr
