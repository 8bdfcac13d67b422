// CameraFeel: the main camera's moments, read from the game each frame and handed to the renderer
// through Camera::feel (drawn only): a field-of-view kick when the turbo badge shows, a short shake
// when a hit flash starts or the level is lost, a slow push toward the runner as it goes down, and a
// line of sight to the runner (and in the finale to the runner and its bar) that nothing is drawn
// across.
//
// Choices: it watches the interface and the controller's flags instead of being called, so no game step
// changes; the shake is a fixed pattern of sines, not random draws, so a replay looks the same.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class Camera;

class CameraFeel : public Component {
    FR_COMPONENT(CameraFeel)
public:
    float fovKick = 6.0f;  // degrees
    float kickSeconds = 0.4f;
    float shakeMetres = 0.1f;
    float shakeSeconds = 0.25f;
    float pushMetres = 2.2f;  // toward the falling runner
    float pushSeconds = 2.5f;
    float keepRadius = 1.1f;  // around the runner, never hidden

    void update() override;

    // The kick's and the shake's envelope at `t` seconds into a pulse of `length` (0 outside it).
    static float KickAt(float t, float length);
    static glm::vec3 ShakeAt(float t, float length, float metres);

private:
    float kickT_ = -1.0f, shakeT_ = -1.0f, pushT_ = -1.0f;
    bool turboWas_ = false, hitWas_ = false, overWas_ = false;
    Ref<GameObject> bonusBar_;
    bool looked_ = false;
};

}  // namespace fr
