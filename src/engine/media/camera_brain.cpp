/*
 * Copies position, rotation and field of view in one go; the clip planes and background colour
 * stay the main camera's own.
 */
#include "engine/media/camera_brain.hpp"

#include "engine/media/camera.hpp"

namespace fr {

void CameraBrain::apply() {
    VirtualCamera* view = live();
    Camera* camera = Camera::main(engine_);
    if (!view || !camera) return;
    const glm::vec3 position = view->view_position();
    const glm::quat rotation = view->view_rotation();
    camera->transform().set_position(position);
    camera->transform().set_rotation(rotation);
    camera->fieldOfView = view->fieldOfView;
}

}  // namespace fr
