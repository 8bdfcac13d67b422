// CameraFeel: the main camera's moments, read from the game each frame and handed to the renderer
// through Camera::feel (drawn only): a field-of-view kick when the turbo badge shows, a short shake
// when a hit flash starts after a calm or the level is lost, a push toward the runner as it goes down
// with a zoom that follows the fall's slow motion, and a line of sight to the runner (and in the finale
// to the runner and its bar) that nothing is drawn across.
//
// Choices: it watches the interface and the controller's flags instead of being called, so no game step
// changes; the shake is a fixed pattern of sines, not random draws, so a replay looks the same. Its clock
// is the controller's UnslowedTime: the fall's slow motion slows the world, not the camera.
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
    float pushMetres = 3.0f;      // toward the falling runner
    float pushSeconds = 1.0f;     // about as long as the fall's slow motion; it then holds to the panel
    float slowZoom = 5.0f;        // degrees narrower at the depth of the fall's slow motion
    float keepRadius = 1.1f;      // around the runner, never hidden
    float hitCalmSeconds = 1.0f;  // without a flash before a flash counts as a new hit

    void update() override;

    // The kick's and the shake's envelope at `t` seconds into a pulse of `length` (0 outside it).
    static float KickAt(float t, float length);
    static glm::vec3 ShakeAt(float t, float length, float metres);

    // Tells a new hit from a flash that comes again while the runner stands on fire (every half second):
    // a flash is a new hit only after `calm` seconds without one.
    struct HitWatch {
        bool was = false;
        float quiet = 1e9f;  // seconds since a flash last showed
        bool step(bool flashing, float dt, float calm);
    };

private:
    float kickT_ = -1.0f, shakeT_ = -1.0f, pushT_ = -1.0f;
    bool turboWas_ = false, overWas_ = false;
    HitWatch hits_;
    Ref<GameObject> bonusBar_;
    bool looked_ = false;
    double clock_ = 0.0;  // the controller's unslowed time, last frame
    bool clocked_ = false;
};

}  // namespace fr
