/*
 * Turns ContactShadow components into instanced quads in two steps. gather() filters the blobs by
 * distance and view and keeps the survivors in instances_; draw() uploads that list and issues one
 * call for it. The list stays until the next gather(), so a draw() without a fresh one repeats the
 * last picks. draw() needs a successful init() first, while gather() needs nothing from it.
 */
#include "render/contact_shadows.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/media/contact_shadow.hpp"
#include "render/view_frustum.hpp"
#include "shaders.hpp"

namespace fr {

namespace {

// A cool, dark blue: shadows on ice read blue rather than grey.
constexpr glm::vec3 kInk{0.09f, 0.13f, 0.24f};

}  // namespace

// Zero marks a name that was not made, so this also cleans up after an init() that stopped half
// way. The GL context must still be current if any name is set.
ContactShadows::~ContactShadows() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (GLuint b : {disc_vbo_, disc_ibo_, instance_vbo_}) {
        if (b) glDeleteBuffers(1, &b);
    }
}

bool ContactShadows::init(std::string& error) {
    program_ = gl::build_program(shaders::contact_shadow_vert, shaders::contact_shadow_frag, error);
    if (!program_) return false;
    u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    u_eye_ = glGetUniformLocation(program_, "u_eye");
    u_fog_ = glGetUniformLocation(program_, "u_fog");
    u_ink_ = glGetUniformLocation(program_, "u_ink");

    // A square that holds the unit disc, clockwise seen from above like the rest of the scene's faces: the
    // fall-off per pixel makes it round, so two triangles do what a fan of many would.
    const std::vector<glm::vec2> disc{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};
    index_count_ = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &disc_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, disc_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(disc.size() * sizeof(glm::vec2)), disc.data(),
                 GL_STATIC_DRAW);
    gl::float_attribute(0, 2, sizeof(glm::vec2), 0);
    glGenBuffers(1, &disc_ibo_);
    // The vertex array records this binding, so it has to be made while vao_ is bound and must not
    // be undone before glBindVertexArray(0).
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, disc_ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instance_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    gl::float_attribute(1, 4, sizeof(Instance), 0);
    // A divisor of 1 steps the attribute once per instance instead of once per corner, so the four
    // corners of a square share one centre, radius and opacity.
    glVertexAttribDivisor(1, 1);
    gl::float_attribute(2, 1, sizeof(Instance), offsetof(Instance, opacity));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    const std::string e = gl::take_error();
    if (!e.empty()) {
        error = "contact shadows set-up: " + e;
        return false;
    }
    return true;
}

std::size_t ContactShadows::gather(const std::vector<ContactShadow*>& shadows, const ShadowView& view) {
    instances_.clear();
    ContactShadow::Blob blob;
    for (const ContactShadow* s : shadows) {
        if (!s->blob(blob)) continue;
        const glm::vec3 d = blob.centre - view.eye;
        // Squared lengths spare a square root: with kMaxDistance at 40 the limit is 1600. The
        // distance is taken to the blob's centre, so its radius does not extend the range.
        if (glm::dot(d, d) > kMaxDistance * kMaxDistance ||
            !sphere_in_view(view.frustum, blob.centre, blob.radius))
            continue;
        instances_.push_back(
            {glm::vec4(blob.centre + glm::vec3(0.0f, kLift, 0.0f), blob.radius), blob.opacity});
    }
    return instances_.size();
}

void ContactShadows::draw(const ShadowView& view) {
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // Grows by half at least, so a slowly rising count does not resize each frame: from 10, a need
    // of 12 gives max(12, 15) = 15. It never shrinks.
    if (instances_.size() > capacity_) capacity_ = std::max(instances_.size(), capacity_ + capacity_ / 2);
    // Passing null asks for fresh storage, so the driver need not wait for an earlier frame that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                    instances_.data());

    glUseProgram(program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(view.view_proj));
    glUniform3fv(u_eye_, 1, glm::value_ptr(view.eye));
    // Gone by kMaxDistance, fading from a third nearer, so nothing pops at the edge.
    glUniform2f(u_fog_, std::min(view.fog.x, kMaxDistance * 0.66f), std::min(view.fog.y, kMaxDistance));
    glUniform3fv(u_ink_, 1, glm::value_ptr(kInk));
    // The negative offset pulls the squares towards the viewer in depth, on top of kLift. It is
    // switched off again below so that later draws are not shifted; blending and the depth mask
    // are used as the caller left them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(vao_);
    glDrawElementsInstanced(GL_TRIANGLES, index_count_, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(instances_.size()));
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace fr
