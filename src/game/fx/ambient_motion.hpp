// Ambient motion scripts: small components that give one scene object motion or looks of its own (a
// sway, a spinning interface ray, a spin while a child shows, an endless pickup spin, a material switcher
// on the arrow keys, an effect that travels along a path). None needs any other part of the game.
//
// Choices:
// - Switch_material's `render` is a mesh renderer (the effect demo switches materials on plain meshes);
//   an empty material list, a missing renderer or a missing demo title display is reported once and the
//   step skipped.
// - FireIceVFX's authored path is the waypoint list of the path builder on its own object (world
//   positions, in list order); the copy of the effect runs through them from where the template stands.
#pragma once

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/tween/tweens.hpp"

namespace fr {

class MeshRenderer;

// Sways about the vertical axis between -_Angle and +_Angle.
class HoverAnimation : public Component {
    FR_COMPONENT(HoverAnimation)
public:
    float _Angle = 30.0f;  // degrees
    float _Period = 1.5f;  // seconds per radian of the sine
    float _Time = 0.0f;    // seconds run so far

    void update() override;
};

// Spins an interface element about z at rotSpeed turns per second.
class RayRotateAnimation : public Component {
    FR_COMPONENT(RayRotateAnimation)
public:
    glm::vec3 rot{0.0f};  // unused
    float rotSpeed = 0.0f;

    void update() override;
};

// Turns at 60 degrees per second while `child` is active itself; the heading restarts from 0 above 360.
class Rotate_self : public Component {
    FR_COMPONENT(Rotate_self)
public:
    static constexpr float kDegreesPerSecond = 60.0f;

    Ref<GameObject> child;
    float num = 0.0f;  // current heading, degrees

    void update() override;
};

// Endless linear spin to rotateDirection every 2 seconds, turning through the full angle. Headless it is
// left out when no collider can feel it (none, or only spheres about the object's centre).
class RotateCollectables : public Component {
    FR_COMPONENT(RotateCollectables)
public:
    static constexpr float kPassDuration = 2.0f;

    Tween d;  // the running tween; runtime only
    glm::vec3 rotateDirection{0.0f, 360.0f, 0.0f};

    void start() override;
};

// Shows one of `materials` on `render`; the arrow keys step through them, wrapping at both ends.
class Switch_material : public Component {
    FR_COMPONENT(Switch_material)
public:
    std::vector<MaterialRef> materials;
    Ref<MeshRenderer> render;
    int index = 0;

    void on_enable() override;
    void update() override;

private:
    void show_current();
    void warn_once(const char* what);
    bool warned_ = false;
};

// Sends a copy of the effect along the authored path, 0.5 s a pass, for ever.
class FireIceVFX : public Component {
    FR_COMPONENT(FireIceVFX)
public:
    static constexpr float kPassDuration = 0.5f;

    Ref<GameObject> fireVfxTemplate;

    void start() override;
};

}  // namespace fr
