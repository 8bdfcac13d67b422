// Camera: the eye the scene is drawn from, and the way from a pointer position to a ray into the world.
//
// The camera looks along its transform's forward (+z), with +x to the right and +y up. Pixels have
// their origin at the top-left corner of the screen and y pointing down; the field of view is vertical,
// in degrees. The main camera is the enabled Camera on an active object tagged "MainCamera", else the
// first active, enabled Camera.
//
// Choices: rays start on the near plane. Out-of-range settings are used clamped, never trusted: the
// field of view to 1..179 degrees (NaN: 60), near to at least 0.001, far beyond near, and the screen to
// at least 1 x 1 pixel.
#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "engine/core/reflect.hpp"

namespace fr {

class Engine;

struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    FR_COMPONENT(Camera)
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    static Camera* main(const Engine& engine);

    CameraRay screen_point_to_ray(glm::vec2 pixel, glm::ivec2 screen_size) const;
    CameraRay screen_point_to_ray(glm::vec2 pixel) const;  // at the engine's screen size
    // Pixel position of a world point; empty when the point is behind the camera.
    std::optional<glm::vec2> world_to_screen_point(glm::vec3 world, glm::ivec2 screen_size) const;

    glm::mat4 view_matrix() const;                    // world to camera space (camera space: +z forward)
    glm::mat4 projection_matrix(float aspect) const;  // camera space to clip space, depth -1..1

    // Drawn only: what the renderer adds to this view for the feel of a moment (a field-of-view kick, a
    // shake, a push toward the focus) and the point whose line of sight it keeps clear. Rays, screen
    // points and the game's own reads ignore it, so no look can change a run.
    struct Feel {
        float fov_kick = 0.0f;         // degrees added to the field of view
        glm::vec3 shake{0.0f};         // world offset of the eye
        float push = 0.0f;             // metres moved toward the focus
        bool has_focus = false;
        glm::vec3 focus{0.0f};         // nothing between the eye and this point is drawn
        float focus_radius = 0.0f;     // around the focus, kept visible (the target itself)
        bool has_look = false;
        glm::vec3 look{0.0f};          // turn the view to face this point (world up kept up)
    };
    Feel feel;

    float effective_field_of_view() const;
    float effective_near() const;
    float effective_far() const;
};

}  // namespace fr
