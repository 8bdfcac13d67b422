/*
 * Turns the camera's fields and transform into rays, matrices and screen points. Both directions
 * of the pixel mapping read the effective_ getters, not the raw fields, so a pixel turned into a
 * ray and projected back agrees when the screen size is the same. Nothing is cached: each call
 * reads the current transform and settings.
 */
#include "engine/media/camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Camera) {
    type.name("Camera");
    type.field("fieldOfView", &Camera::fieldOfView);
    type.field("nearClipPlane", &Camera::nearClipPlane);
    type.field("farClipPlane", &Camera::farClipPlane);
    type.field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main(const Engine& engine) {
    auto cameras = engine.find_objects_of_type<Camera>();
    for (Camera* c : cameras) {
        if (c->game_object().compare_tag(kMainCameraTag)) return c;
    }
    // With no tagged camera, the first one found stands in; null only when there is none.
    return cameras.empty() ? nullptr : cameras.front();
}

float Camera::effective_field_of_view() const {
    // std::clamp would pass a NaN through, hence the test before it.
    return std::isnan(fieldOfView) ? 60.0f : std::clamp(fieldOfView, 1.0f, 179.0f);
}

float Camera::effective_near() const {
    return nearClipPlane >= 0.001f ? std::min(nearClipPlane, 1e6f) : 0.001f;  // NaN fails the test
}

float Camera::effective_far() const {
    const float n = effective_near();
    // A far plane at or before near, NaN or infinite is replaced: near 0.3 with far 0.1 gives 300.
    return farClipPlane > n && std::isfinite(farClipPlane) ? farClipPlane : n * 1000.0f;
}

namespace {

glm::vec2 safe_screen(glm::ivec2 size) {
    // A zero height, as in a minimised window, would otherwise divide by zero in the aspect.
    return glm::vec2(glm::max(size, glm::ivec2(1)));
}

}  // namespace

CameraRay Camera::screen_point_to_ray(glm::vec2 pixel, glm::ivec2 screen_size) const {
    const glm::vec2 screen = safe_screen(screen_size);
    const float tan_half = std::tan(glm::radians(effective_field_of_view()) * 0.5f);
    const float aspect = screen.x / screen.y;
    const float ndc_x = pixel.x / screen.x * 2.0f - 1.0f;
    // Flipped because pixel y grows downward: on 800 x 600, pixel (0, 0) gives (-1, 1) and (400,
    // 300) gives (0, 0).
    const float ndc_y = 1.0f - pixel.y / screen.y * 2.0f;
    // Camera-space direction scaled so that z = 1: the near-plane point is this times near.
    const glm::vec3 local(ndc_x * tan_half * aspect, ndc_y * tan_half, 1.0f);
    const glm::quat rotation = transform().rotation();
    CameraRay ray;
    // Scaled before normalizing, so that origins lie on the flat near plane and not on a sphere
    // around the eye.
    ray.origin = transform().position() + rotation * (local * effective_near());
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

CameraRay Camera::screen_point_to_ray(glm::vec2 pixel) const {
    return screen_point_to_ray(pixel, engine().screen_size());
}

std::optional<glm::vec2> Camera::world_to_screen_point(glm::vec3 world, glm::ivec2 screen_size) const {
    const glm::vec2 screen = safe_screen(screen_size);
    const glm::vec4 clip = projection_matrix(screen.x / screen.y) * view_matrix() * glm::vec4(world, 1.0f);
    // Here w is the depth along the camera's forward; dividing by zero or less would fail or
    // mirror the point.
    if (clip.w <= 0.0f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2((ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y);
}

glm::mat4 Camera::view_matrix() const {
    // Built from position and rotation only, so an object's scale never stretches the view.
    const glm::mat4 camera_to_world =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // Negated so that NaN, too, falls back to 1.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    return glm::perspectiveLH_NO(glm::radians(effective_field_of_view()), aspect, effective_near(),
                                 effective_far());
}

}  // namespace fr
