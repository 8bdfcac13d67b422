/*
 * Moves an object with two separate means: its rigid body's velocity for the way forward, its
 * transform for the way across. update() runs the drive, the pointer step and the lane clamp in
 * that order, so the clamp has the last word on z. start() looks up the body the drive needs, and
 * isPlaying is set by the first press and not cleared here.
 */
#include "game/player/player_controller.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/physics/physics_world.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PlayerController) {
    type.name("PlayerController");
    type.field("forwardSpeed", &PlayerController::forwardSpeed);
    type.field("playerRb", &PlayerController::playerRb);
    type.field("isPlaying", &PlayerController::isPlaying);
    type.field("layer", &PlayerController::layer);
    type.field("sideLerpSpeed", &PlayerController::sideLerpSpeed);
}

void PlayerController::ReportOnce(const std::string& what) {
    // insert() gives false for a text already in the set, so each distinct message is logged once
    // per component.
    if (!reported_.insert(what).second) return;
    engine().log().warning("PlayerController on '" + game_object().name() + "': " + what);
}

void PlayerController::start() {
    playerRb = get_component<Rigidbody>();
}

void PlayerController::update() {
    // Tested before the pointer is read, so the frame of the first press only eases sideways and
    // the drive begins one frame later.
    if (isPlaying) MoveForward();
    if (engine().input().pointer_held()) {
        isPlaying = true;
        MoveSideways();
    }
    glm::vec3 p = transform().position();
    const float side = std::clamp(p.z, kMinSide, kMaxSide);
    if (side != p.z) {
        p.z = side;
        transform().set_position(p);
    }
}

void PlayerController::MoveForward() {
    if (!playerRb) {
        ReportOnce("no rigid body; it is not driven");
        return;
    }
    playerRb->velocity = glm::vec3(forwardSpeed, 0.0f, 0.0f);
}

void PlayerController::MoveSideways() {
    Camera* camera = Camera::main(engine());
    if (!camera) {
        ReportOnce("no main camera; no sideways easing");
        return;
    }
    const CameraRay ray = camera->screen_point_to_ray(engine().input().pointer_position());
    auto hit = engine().service<PhysicsWorld>().raycast(ray.origin, ray.direction, kRayLength, layer);
    if (!hit) return;
    const glm::vec3 p = transform().position();
    const glm::vec3 target(p.x, p.y, hit->point.z);
    // The clamp to 1 keeps a long frame from overshooting. A speed of 5 and a 0.02 s frame give
    // 0.1, a tenth of the remaining gap.
    const float t = std::clamp(sideLerpSpeed * engine().delta_time(), 0.0f, 1.0f);
    transform().set_position(p + (target - p) * t);
}

void PlayerController::on_trigger_enter(Collider& other) {
    const GameObject& o = other.game_object();
    if (o.compare_tag("GreenChanger")) game_object().set_tag("GreenPick");
    if (o.compare_tag("BlueChanger")) game_object().set_tag("BluePick");
}

}  // namespace fr
