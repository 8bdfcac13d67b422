/*
 * Carries a platform along a path and shifts its first child sideways by drag. Each update places
 * the platform first, then moves the child in the platform's local space, so the side offset
 * survives the platform's motion. Distance and speed are inherited from the base class, and the
 * game controller's isGameStarted gates both the advance and the drag.
 */
#include "game/player/path_follower.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/game_controller.hpp"
#include "engine/core/engine.hpp"
#include "game/player/character_control.hpp"
#include "game/player/swerve_input_system.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PathFollower) {
    type.name("PathFollower");
    type.field("joystick", &PathFollower::joystick);
    type.field("maxSideMovementLimit", &PathFollower::maxSideMovementLimit);
    type.field("SideMovementSpeed", &PathFollower::SideMovementSpeed);
    describe_fields(type);
    type.field("previousPos", &PathFollower::previousPos);
    type.field("swerveInputSystem", &PathFollower::swerveInputSystem);
    type.field("newXPos", &PathFollower::newXPos);
}

void PathFollower::start() {
    swerveInputSystem = get_component<SwerveInputSystem>();
    PathFollowerBase::start();
}

void PathFollower::update() {
    PathComponent* track = path.get();
    if (!track || !track->has_path()) return;
    GameController* gc = GameController::Instance.get();
    const bool running = gc && gc->isGameStarted;
    Transform& platform = transform();

    if (running) distanceTravelled += speed * engine().delta_time();
    Transform* character = platform.child(0);
    // The lookup repeats when child 0 is another object or the held reference is empty, so a child
    // without a CharacterControl is looked up every frame.
    if (character && (controlled_.get() != &character->game_object() || !control_)) {
        controlled_ = &character->game_object();
        control_ = character->game_object().get_component<CharacterControl>();
    }
    const CharacterControl* control = character ? control_.get() : nullptr;
    // A runner that may not turn has the platform face sideways whatever the path does there, so then
    // the path's rotation is not even looked up.
    const bool sideways = control && !control->canRotate;
    if (sideways) {
        platform.set_position(track->point_at_distance(distanceTravelled, endOfPath));
    } else {
        const VertexPath::Pose pose = track->pose_at_distance(distanceTravelled, endOfPath);
        platform.set_position(pose.position);
        // glm's constructor takes w first. Dropping x and z can leave a quaternion shorter than 1,
        // and the test below skips one too close to zero to give a direction.
        const glm::quat yaw(pose.rotation.w, 0.0f, pose.rotation.y, 0.0f);
        if (glm::dot(yaw, yaw) > 1e-12f) platform.set_rotation(yaw);
    }

    if (!character) return;
    if (running && swerveInputSystem) {
        const float drag = swerveInputSystem->MoveFactorX();
        if (std::abs(drag) > kDeadZone) {
            glm::vec3 p = character->local_position();
            // The drag is applied per frame, without scaling by frame time. From x = 3.2, a drag
            // of 50 pixels gives 3.7, which is held to 3.4.
            p.x = std::clamp(p.x + drag / kPixelsPerUnit, kMinSide, kMaxSide);
            character->set_local_position(p);
        }
    }
    static const glm::quat kSideways = euler_to_quat({0.0f, 90.0f, 0.0f});
    if (sideways) platform.set_rotation(kSideways);
}

}  // namespace fr
