#include "game/ui/camera_feel.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/virtual_camera.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

FR_DEFINE_COMPONENT(CameraFeel) {
    type.name("CameraFeel");
    type.field("fovKick", &CameraFeel::fovKick);
    type.field("kickSeconds", &CameraFeel::kickSeconds);
    type.field("shakeMetres", &CameraFeel::shakeMetres);
    type.field("shakeSeconds", &CameraFeel::shakeSeconds);
    type.field("hitCalmSeconds", &CameraFeel::hitCalmSeconds);
    type.field("pushMetres", &CameraFeel::pushMetres);
    type.field("pushSeconds", &CameraFeel::pushSeconds);
    type.field("slowZoom", &CameraFeel::slowZoom);
    type.field("keepRadius", &CameraFeel::keepRadius);
}

float CameraFeel::KickAt(float t, float length) {
    if (!(t >= 0.0f && t < length) || !(length > 0.0f)) return 0.0f;
    // Out fast, back slowly: a quarter of the pulse up, the rest down.
    const float u = t / length;
    return u < 0.25f ? std::sin(u / 0.25f * glm::half_pi<float>())
                     : 0.5f + 0.5f * std::cos((u - 0.25f) / 0.75f * glm::pi<float>());
}

glm::vec3 CameraFeel::ShakeAt(float t, float length, float metres) {
    if (!(t >= 0.0f && t < length) || !(length > 0.0f)) return glm::vec3(0.0f);
    const float fade = 1.0f - t / length;
    const float w = glm::two_pi<float>() * t;
    return metres * fade *
           glm::vec3(std::sin(w * 23.0f), std::sin(w * 31.0f + 1.3f), std::sin(w * 17.0f + 2.1f) * 0.5f);
}

bool CameraFeel::HitWatch::step(bool flashing, float dt, float calm) {
    const bool fresh = flashing && !was && quiet >= calm;
    quiet = flashing ? 0.0f : quiet + std::max(dt, 0.0f);
    was = flashing;
    return fresh;
}

namespace {

bool shows(const Ref<GameObject>& o) {
    return o && o->active_in_hierarchy();
}

}  // namespace

void CameraFeel::update() {
    if (!engine().presenting()) return;  // only the picture reads the feel
    auto* camera = get_component<Camera>();
    if (!camera) return;
    const UIManager* ui = UIManager::ins.get();
    const GameController* controller = GameController::Instance.get();
    // The camera keeps the level's pace through the fall's slow motion: the jolt stays a jolt and the
    // push ends with the lost panel, as the world slows around it.
    const double clock = controller ? controller->UnslowedTime() : engine().time();
    const float dt = clocked_ ? std::clamp(static_cast<float>(clock - clock_), 0.0f, Engine::kMaxFrameDelta)
                              : engine().delta_time();
    clock_ = clock;
    clocked_ = true;

    const bool turbo = ui && shows(ui->Turbo);
    if (turbo && !turboWas_) kickT_ = 0.0f;
    turboWas_ = turbo;
    const bool hit = hits_.step(ui && ui->running, dt, hitCalmSeconds);
    const bool over = controller && controller->isGameOver;
    if (hit || (over && !overWas_)) shakeT_ = 0.0f;
    if (over && !overWas_) pushT_ = 0.0f;
    overWas_ = over;

    Camera::Feel feel;
    if (kickT_ >= 0.0f) {
        feel.fov_kick = fovKick * KickAt(kickT_, kickSeconds);
        kickT_ = kickT_ + dt < kickSeconds ? kickT_ + dt : -1.0f;
    }
    if (shakeT_ >= 0.0f) {
        feel.shake = ShakeAt(shakeT_, shakeSeconds, shakeMetres);
        shakeT_ = shakeT_ + dt < shakeSeconds ? shakeT_ + dt : -1.0f;
    }

    // The line of sight: to the runner, to the ragdoll once it is down, to runner and bar in the finale.
    if (controller) {
        const GameObject* runner = controller->player.get();
        const GameObject* ragdoll = controller->ragdoll.get();
        glm::vec3 focus{0.0f};
        bool has = false;
        if (runner && runner->active_in_hierarchy()) {
            focus = runner->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
            has = true;
        } else if (ragdoll && ragdoll->active_in_hierarchy()) {
            const Transform* body = ragdoll->transform().child(0);
            focus = (body ? *body : ragdoll->transform()).position();
            has = true;
        }
        if (controller->isGameWon && !looked_) {
            looked_ = true;
            bonusBar_ = engine().find_object("BonusBar");
        }
        float keep = keepRadius;
        if (controller->isGameWon && bonusBar_ && has) {
            focus = glm::mix(focus, bonusBar_->transform().position() + glm::vec3(0.0f, 1.2f, 0.0f), 0.5f);
            keep = keepRadius * 1.5f;
        }
        feel.has_focus = has;
        feel.focus = focus;
        feel.focus_radius = keep;
        // The finale camera looks at the rising bar; turned halfway to the runner, both stay in frame.
        if (controller->isGameWon && has) {
            if (const VirtualCamera* live = live_virtual_camera(engine()); live && live->lookAt) {
                feel.has_look = true;
                feel.look = glm::mix(live->lookAt->transform().position() + live->lookAtOffset, focus, 0.5f);
            }
        }
    }
    if (pushT_ >= 0.0f && feel.has_focus) {
        // Eases in and holds: the push toward the fall that the lost panel ends.
        const float u = std::clamp(pushT_ / std::max(pushSeconds, 1e-3f), 0.0f, 1.0f);
        feel.push = pushMetres * u * u * (3.0f - 2.0f * u);
        pushT_ += dt;
    }
    if (controller) feel.fov_kick -= slowZoom * controller->slowMotion.Depth();
    camera->feel = feel;
}

}  // namespace fr
