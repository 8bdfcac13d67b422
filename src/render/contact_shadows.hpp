// ContactShadows: the soft blobs that ContactShadow components ask for, laid flat on the floor under
// their objects and drawn in one instanced call after the opaque scene (depth-tested against it, writing
// no depth), so the runner, coins, pickups and obstacles sit on the deck instead of floating over it.
//
// Choices: a blob is a square holding the unit disc, whose darkness falls off smoothly to nothing at the
// disc's rim (worked out per pixel from the disc coordinate, so it stays round and soft at any size from
// two triangles); a slight depth offset keeps it from flickering into the deck it lies on; it fades out
// toward kMaxDistance, before the fog would hide it, since the many small far blobs cost the rasteriser
// more than they show. No shadow map: on a software
// rasteriser a second pass over the scene costs more than the frame can spare.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "render/gl.hpp"

namespace fr {

class ContactShadow;

struct ShadowView {
    glm::mat4 view_proj{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec2 fog{35.0f, 110.0f};        // start, end
    const glm::vec4* frustum = nullptr;  // six inward planes; null draws whatever is asked
};

class ContactShadows {
public:
    static constexpr float kLift = 0.01f;         // above the floor, against depth flicker
    static constexpr float kMaxDistance = 40.0f;  // from the eye; farther blobs are too small to matter

    ContactShadows() = default;
    ~ContactShadows();
    ContactShadows(const ContactShadows&) = delete;
    ContactShadows& operator=(const ContactShadows&) = delete;

    bool init(std::string& error);
    // Picks the blobs the view sees and returns how many. No GL: it may run on another thread than draw().
    std::size_t gather(const std::vector<ContactShadow*>& shadows, const ShadowView& view);
    // Draws what the last gather() picked into the current framebuffer.
    void draw(const ShadowView& view);

private:
    struct Instance {
        glm::vec4 centre;  // xyz, radius
        float opacity;
    };

    GLuint program_ = 0, vao_ = 0, disc_vbo_ = 0, disc_ibo_ = 0, instance_vbo_ = 0;
    GLint u_view_proj_ = -1, u_eye_ = -1, u_fog_ = -1, u_ink_ = -1;
    GLsizei index_count_ = 0;
    std::size_t capacity_ = 0;  // instances the buffer holds
    std::vector<Instance> instances_;
};

}  // namespace fr
