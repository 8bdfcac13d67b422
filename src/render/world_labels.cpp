/*
 * Turns the Text objects it is given into camera-facing glyph quads in the world and draws them in
 * one call. gather() runs add() on each label, which culls by fog distance and frustum, takes the
 * glyphs from a layout cache and appends six vertices a glyph. draw() then uploads those vertices,
 * so it must follow the gather() whose labels it should show. The cache is keyed by the Text's
 * address, and a frame counter marks the entries in use.
 */
#include "render/world_labels.hpp"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/text.hpp"
#include "render/view_frustum.hpp"
#include "shaders.hpp"

namespace fr {

namespace {

// Where the object's position sits in the label's rectangle (0..1, y up), by the alignment.
glm::vec2 pivot_of(TextAlignment alignment) {
    // The alignment is read as a 3 by 3 grid, columns left to right and rows top to bottom. Value
    // 5 is column 2, row 1, giving (1, 0.5): the right edge at half height.
    const int a = std::clamp(static_cast<int>(alignment), 0, 8);
    return {static_cast<float>(a % 3) * 0.5f, 1.0f - static_cast<float>(a / 3) * 0.5f};
}

}  // namespace

// atlas_ is left alone because the interface pass owns that texture.
WorldLabels::~WorldLabels() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool WorldLabels::init(const Font* font, GLuint atlas, std::string& error) {
    font_ = font;
    atlas_ = atlas;
    program_ = gl::build_program(shaders::label_vert, shaders::label_frag, error);
    if (!program_) return false;
    u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    u_eye_ = glGetUniformLocation(program_, "u_eye");
    u_fog_ = glGetUniformLocation(program_, "u_fog");
    u_fog_color_ = glGetUniformLocation(program_, "u_fog_color");
    u_atlas_ = glGetUniformLocation(program_, "u_atlas");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    gl::float_attribute(0, 3, stride, offsetof(Vertex, pos));
    gl::float_attribute(1, 2, stride, offsetof(Vertex, tex));
    gl::float_attribute(2, 4, stride, offsetof(Vertex, color));
    glBindVertexArray(0);
    return true;
}

const WorldLabels::Layout& WorldLabels::layout_of(const Text& text) {
    Layout& l = layouts_[&text];
    // Stamped before the cache test, so a reused layout also survives the sweep in gather().
    l.frame = frame_;
    const int alignment = std::clamp(static_cast<int>(text.alignment), 0, 8);
    // The empty test catches a fresh entry, whose other fields are still defaults.
    if (!l.quads.empty() && l.text == text.text && l.font_size == text.fontSize && l.alignment == alignment)
        return l;
    l.text = text.text;
    l.font_size = text.fontSize;
    l.alignment = alignment;
    const float height = text.fontSize * kMetresPerFontUnit;
    // A little slack, so the line never wraps on rounding.
    const glm::vec2 size(font_->width(text.text) * height * 1.02f + height * 0.1f, height);
    const glm::vec2 origin = -pivot_of(static_cast<TextAlignment>(alignment)) * size;
    l.quads = font_->layout(text.text, height, size, static_cast<TextAlignment>(alignment));
    for (GlyphQuad& g : l.quads) {
        g.min += origin;
        g.max += origin;
    }
    return l;
}

void WorldLabels::add(const Text& text, const LabelView& view) {
    // The negated comparisons also turn away NaN alpha and sizes.
    if (text.text.empty() || !(text.color.a > 0.0f) || !(text.fontSize > 0.0f)) return;
    const glm::vec3 at = text.transform().position();
    if (glm::length(at - view.eye) > view.fog.y) return;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::vec3 right(view.right.x, 0.0f, view.right.z);
    // Flattening the camera's right keeps the sign upright. A right of (0.6, 0.8, 0) becomes (1,
    // 0, 0); one that is nearly vertical leaves no direction to normalise, so the x axis is used.
    right = glm::length(right) > 1e-4f ? glm::normalize(right) : glm::vec3(1.0f, 0.0f, 0.0f);
    auto world = [&](glm::vec2 p) { return at + right * p.x + up * p.y; };
    const glm::vec4 color(text.color.r, text.color.g, text.color.b, text.color.a);
    const Layout& layout = layout_of(text);
    if (view.frustum && !layout.quads.empty()) {
        // A sphere round the line's glyphs, which stand in the plane through `at`.
        glm::vec2 lo = layout.quads.front().min, hi = layout.quads.front().max;
        for (const GlyphQuad& g : layout.quads) {
            lo = glm::min(lo, g.min);
            hi = glm::max(hi, g.max);
        }
        const glm::vec2 mid = (lo + hi) * 0.5f;
        const glm::vec3 centre = world(mid);
        // The distance from the middle to a corner covers the whole box: 4 by 3 gives 2.5.
        const float radius = glm::length(hi - mid);
        if (!sphere_in_view(view.frustum, centre, radius)) return;
    }
    for (const GlyphQuad& g : layout.quads) {
        const Vertex v00{world(g.min), g.uv_min, color};
        const Vertex v10{world({g.max.x, g.min.y}), {g.uv_max.x, g.uv_min.y}, color};
        const Vertex v11{world(g.max), g.uv_max, color};
        const Vertex v01{world({g.min.x, g.max.y}), {g.uv_min.x, g.uv_max.y}, color};
        vertices_.insert(vertices_.end(), {v00, v10, v11, v00, v11, v01});
    }
}

std::size_t WorldLabels::gather(const std::vector<Text*>& labels, const LabelView& view) {
    vertices_.clear();
    if (!font_ || !program_ || labels.empty()) return 0;
    // Advanced before the labels are added, so their stamps equal frame_ and the sweep below can
    // tell stale entries. Labels beyond the fog are not stamped and may lose their layout, which
    // is then rebuilt when they return.
    ++frame_;
    for (const Text* text : labels) add(*text, view);
    // Forget the layouts of labels that are gone (a new label at a gone one's address lays out afresh
    // unless its text is the same, when the kept layout is the right one anyway).
    if (layouts_.size() > labels.size())
        std::erase_if(layouts_, [&](const auto& e) { return e.second.frame != frame_; });
    return vertices_.size() / 6;
}

void WorldLabels::draw(const LabelView& view) {
    if (vertices_.empty() || !program_) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    // Grows by at least doubling: from 600 vertices, a need of 700 makes 1200. Storage is
    // requested at full capacity even when fewer vertices are copied.
    if (vertices_.size() > capacity_) capacity_ = std::max(vertices_.size(), capacity_ * 2);
    // Fresh storage each frame, so the copy never waits for last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glUseProgram(program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(view.view_proj));
    glUniform3fv(u_eye_, 1, glm::value_ptr(view.eye));
    glUniform2f(u_fog_, view.fog.x, view.fog.y);
    glUniform3fv(u_fog_color_, 1, glm::value_ptr(view.fog_color));
    glUniform1i(u_atlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Depth test, depth writes and blending stay as the caller set them. vertices_ is kept, so the
    // same labels can be drawn again.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
}

}  // namespace fr
