// SceneTarget: an offscreen colour and depth framebuffer that the 3D scene is drawn into at a lower
// resolution than the screen, then stretched (linear filtering) into its viewport, so the interface drawn
// afterwards stays at the screen's own resolution.
//
// Choices: the picture is drawn across as a textured triangle rather than blitted, as a blit into a
// multisampled window is not allowed; the buffers are made on first use and remade only when the size
// changes, or when the context they lived in was lost; when the driver rejects the framebuffer, begin()
// says so from then on and the caller draws the scene directly.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "render/gl.hpp"

namespace fr {

class SceneTarget {
public:
    SceneTarget() = default;
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;
    ~SceneTarget();

    // Binds a target of this size for drawing (viewport set, cleared); false when none can be made.
    bool begin(glm::ivec2 size, glm::vec4 clear_colour);
    // Stretches what was drawn into the default framebuffer's viewport (x, y from the bottom, w, h) and
    // binds the default framebuffer again.
    void present(glm::ivec4 viewport);
    // Forgets the GL objects without deleting them (after the context they lived in was lost).
    void forget();
    void release();

private:
    glm::ivec2 size_{0};
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    GLuint program_ = 0, vertex_array_ = 0;
    GLint scene_uniform_ = -1;
    bool failed_ = false;
};

}  // namespace fr
