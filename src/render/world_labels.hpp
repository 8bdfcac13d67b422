// WorldLabels: Text that sits on a 3D object rather than under a canvas, drawn in the world as an
// upright sign facing the camera (turning about the vertical only, so it stands like a signpost), in the
// interface's distance-field font, fogged with the scene and hidden behind what stands in front of it.
//
// Choices: a line is `fontSize` centimetres tall whatever the object's scale (the block a label sits on
// is often stretched); the object's position is the point the alignment names (the middle for
// MiddleCenter, the lower-left corner for LowerLeft, ...); one line, no wrapping; the label draws its
// own colour without an outline. Labels farther than the fog's end or wholly outside the view are left out.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/font.hpp"
#include "render/gl.hpp"

namespace fr {

class Text;

struct LabelView {
    glm::mat4 view_proj{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};  // the camera's right
    glm::vec3 fog_color{0.7f};
    glm::vec2 fog{35.0f, 110.0f};  // start, end
    const glm::vec4* frustum = nullptr;  // six inward planes; null draws every label in the fog's reach
};

class WorldLabels {
public:
    static constexpr float kMetresPerFontUnit = 0.01f;

    WorldLabels() = default;
    ~WorldLabels();
    WorldLabels(const WorldLabels&) = delete;
    WorldLabels& operator=(const WorldLabels&) = delete;

    // `atlas` is the font's texture (the interface pass uploads it); without a font nothing draws.
    bool init(const Font* font, GLuint atlas, std::string& error);
    // Forgets the GL names without deleting them (the context that made them is lost).
    void forget_gl() { atlas_ = program_ = vao_ = vbo_ = 0; }
    // Lays out the labels the view sees and returns their glyphs. No GL: it may run on another thread
    // than draw().
    std::size_t gather(const std::vector<Text*>& labels, const LabelView& view);
    // Draws what the last gather() laid out into the current framebuffer, with depth test, blending and
    // no depth writes.
    void draw(const LabelView& view);

private:
    struct Vertex {
        glm::vec3 pos;
        glm::vec2 tex;
        glm::vec4 color;
    };
    // A label's glyphs in its own plane (metres, the anchor at the origin), kept while its text, size
    // and alignment stay the same.
    struct Layout {
        std::string text;
        float font_size = 0;
        int alignment = 0;
        std::vector<GlyphQuad> quads;
        unsigned frame = 0;  // last drawn
    };
    const Layout& layout_of(const Text& text);
    void add(const Text& text, const LabelView& view);

    const Font* font_ = nullptr;
    GLuint atlas_ = 0, program_ = 0, vao_ = 0, vbo_ = 0;
    GLint u_view_proj_ = -1, u_eye_ = -1, u_fog_ = -1, u_fog_color_ = -1, u_atlas_ = -1;
    std::size_t capacity_ = 0;  // vertices the buffer holds
    std::vector<Vertex> vertices_;
    std::unordered_map<const Text*, Layout> layouts_;
    unsigned frame_ = 0;
};

}  // namespace fr
