/*
 * Draws a scene into its own texture and then onto the window. begin() makes or remakes the GL
 * objects, binds the framebuffer and clears it; the caller draws; present() samples the colour
 * texture across the given viewport. present() checks nothing, so it may only follow a begin()
 * that returned true. Deleting needs the owning GL context to be current, in the destructor too.
 */
#include "render/scene_target.hpp"

#include "shaders.hpp"

namespace fr {

SceneTarget::~SceneTarget() {
    release();
}

void SceneTarget::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (program_) glDeleteProgram(program_);
    if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
    // forget() clears failed_, so it is kept across the call: after release() a failed target
    // still refuses, while forget() alone lets begin() try again.
    const bool failed = failed_;
    forget();
    failed_ = failed;
}

void SceneTarget::forget() {
    framebuffer_ = colour_ = depth_ = program_ = vertex_array_ = 0;
    scene_uniform_ = -1;
    // begin() clamps requests to at least 1, so none equals this size and the next one builds new
    // buffers.
    size_ = glm::ivec2(0);
    failed_ = false;
}

bool SceneTarget::begin(glm::ivec2 size, glm::vec4 clear_colour) {
    size = glm::max(size, glm::ivec2(1));
    if (failed_) return false;
    // Names from a context that was lost and restored mean nothing now: make everything again.
    if (program_ && !glIsProgram(program_)) forget();
    if (!program_) {
        std::string error;
        program_ = gl::build_program(shaders::scene_present_vert, shaders::scene_present_frag, error);
        if (!program_) {
            failed_ = true;
            return false;
        }
        scene_uniform_ = glGetUniformLocation(program_, "u_scene");
        // A core profile does not draw without a bound vertex array, so an empty one is kept
        // although no attributes are set up.
        glGenVertexArrays(1, &vertex_array_);
    }
    if (size != size_ || !framebuffer_) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteTextures(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            release();
            failed_ = true;
            return false;
        }
        size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_.x, size_.y);
    // glClear obeys the scissor box and the depth mask, so state left by earlier drawing could
    // keep parts of the last frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear_colour.r, clear_colour.g, clear_colour.b, clear_colour.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void SceneTarget::present(glm::ivec4 viewport) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    // Left on, these could reject the triangle or mix it with what is behind. They stay off
    // afterwards, so later drawing must enable what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(scene_uniform_, 0);
    glBindVertexArray(vertex_array_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace fr
