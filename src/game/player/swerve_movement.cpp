/*
 * Sets the speed of the path follower on the parent, turns the model to match the drag, and ends
 * the game when no floor lies below. awake() and start() make the connections, and the game
 * controller's start event then sets the run going through GameStarted(). After that update()
 * handles only the model's turn, while fixed_update() probes the floor and holds the follower
 * still whenever play is not running.
 */
#include "game/player/swerve_movement.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tweens.hpp"
#include "game/flow/game_controller.hpp"
#include "game/player/path_follower.hpp"
#include "game/player/swerve_input_system.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SwerveMovement) {
    type.name("SwerveMovement");
    type.field("_swerveInputSystem", &SwerveMovement::_swerveInputSystem);
    type.field("_rb", &SwerveMovement::_rb);
    type.field("forwardSpeed", &SwerveMovement::forwardSpeed);
    type.field("swerveSpeed", &SwerveMovement::swerveSpeed);
    type.field("maxSwerveAmount", &SwerveMovement::maxSwerveAmount);
    type.field("floorLayer", &SwerveMovement::floorLayer);
    type.field("lookTargetLeft", &SwerveMovement::lookTargetLeft);
    type.field("lookTargetRight", &SwerveMovement::lookTargetRight);
    type.field("lookTargetForward", &SwerveMovement::lookTargetForward);
    type.field("joystick", &SwerveMovement::joystick);
    type.field("currentVelocity", &SwerveMovement::currentVelocity);
    type.field("smoothRotationTime", &SwerveMovement::smoothRotationTime);
    type.field("isGameStarted", &SwerveMovement::isGameStarted);
    type.field("qTo", &SwerveMovement::qTo);
    type.field("originalQuaterion", &SwerveMovement::originalQuaterion);
    type.field("inputVector", &SwerveMovement::inputVector);
    type.operation("GameStarted", &SwerveMovement::GameStarted);
}

void SwerveMovement::awake() {
    GameObject* parent = game_object().parent();
    // Read from the parent once, so the object must have its parent by now; without an input
    // system the drag counts as 0.
    _swerveInputSystem = parent ? parent->get_component<SwerveInputSystem>() : nullptr;
    _rb = get_component<Rigidbody>();
}

void SwerveMovement::start() {
    if (GameController* gc = GameController::Instance.get()) {
        Ref<SwerveMovement> self(this);
        // The callback tests its Ref before use, in case the component is gone when the event
        // comes.
        gc->onGameStarted.add(*this, [self] {
            if (self) self->GameStarted();
        });
    } else {
        engine().log().warning("SwerveMovement on '" + game_object().name() +
                               "': no game controller; play never starts");
    }
}

// Looked up on each call, so a change of parent is noticed. The result may be null, and callers
// must test it.
PathFollower* SwerveMovement::Follower() const {
    GameObject* parent = game_object().parent();
    return parent ? parent->get_component<PathFollower>() : nullptr;
}

void SwerveMovement::GameStarted() {
    isGameStarted = true;
    if (PathFollower* follower = Follower()) follower->speed = forwardSpeed;
}

void SwerveMovement::update() {
    const InputState& input = engine().input();
    // With no touch reported the last one is kept, so its ended phase still counts in TargetYaw()
    // on later frames.
    if (input.touch_count() > 0) touch = input.touch(0);
    const float drag = _swerveInputSystem ? _swerveInputSystem->MoveFactorX() : 0.0f;
    Transform* model = transform().child(0);
    if (!model) return;

    const float yaw = TargetYaw(drag);
    if (turn.active()) {
        // A turn already heading for this yaw is left to finish. Restarting it each frame would
        // put the full kTurnDuration ahead of it again and again.
        if (yaw == turnYaw) return;
        turn.kill();  // the model turns on from where it is
    }
    turnYaw = yaw;
    turn = engine().service<Tweens>().local_rotation(*model, {0.0f, yaw, 0.0f}, kTurnDuration);
}

float SwerveMovement::TargetYaw(float drag) const {
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    // A lifted or cancelled touch outweighs a drag amount that is still reported and brings the
    // model back to 90.
    if (released || drag == 0.0f) return 90.0f;
    return drag > kTurnThreshold ? 110.0f : drag < kTurnThreshold ? 70.0f : 90.0f;
}

// A loss found here stops the follower in the next step, when the flag leads to the second branch.
// That branch leaves the speed alone once the game is won.
void SwerveMovement::fixed_update() {
    GameController* gc = GameController::Instance.get();
    if (isGameStarted && gc && !gc->isGameOver) {
        if (IsPlayerDead()) gc->isGameOver = true;
    } else if (!(gc && gc->isGameWon)) {
        if (PathFollower* follower = Follower()) follower->speed = 0.0f;
    }
}

bool SwerveMovement::FloorBelow(glm::vec3 from) {
    // Down follows the object's own rotation, not the world's. The ray has no length limit, so
    // floor at any depth counts.
    const glm::vec3 down = transform().rotation() * glm::vec3(0.0f, -1.0f, 0.0f);
    if (!physics_) physics_ = &engine().service<PhysicsWorld>();  // lives as long as the engine
    return physics_->ray_hits(from, down, physics::kInfinity, floorLayer);
}

// More than a question: finding no floor also sets isGameOver, so a call can end the game.
bool SwerveMovement::IsPlayerDead() {
    if (FloorBelow(transform().position() + glm::vec3(0.0f, kProbeHeight, 0.0f))) return false;
    if (GameController* gc = GameController::Instance.get()) gc->isGameOver = true;
    return true;
}

bool SwerveMovement::CanMoveRight() {
    // Right is world -z and left is +z, whichever way the object faces.
    return FloorBelow(transform().position() + glm::vec3(0.0f, kProbeHeight, -kSideProbeOffset));
}

bool SwerveMovement::CanMoveLeft() {
    return FloorBelow(transform().position() + glm::vec3(0.0f, kProbeHeight, kSideProbeOffset));
}

}  // namespace fr
