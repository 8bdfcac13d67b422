// UiPass: draws the interface canvases (every active element's Image and Text, and a VideoPlayer's frame)
// on top of the scene, then whatever overlays the app adds (ads), in one batch of quads.
//
// Coordinates are the engine's screen pixels (origin top-left, y down): layout() places the elements
// there, and the pass maps that screen onto the letterboxed viewport it is given. Images draw their
// sprite's shape (sprites.hpp) in their colour, filled horizontally, vertically or radially as the image
// says; labels draw through the baked distance-field font, light ones with a dark outline. Shapes and
// glyphs have programs of their own (a software rasteriser runs every branch of a shader, so plain boxes,
// glyphs and the vignette skip the other shapes' code), drawn in as few draws as the quads' overlaps allow
// (ui_batches.hpp): what overlaps keeps its drawing order.
//
// Choice: an image's fill applies when it is Filled and also when its fill amount is below 1, so bars
// authored before scene files could set the type ("imageType") still show their fill.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "render/font.hpp"
#include "render/gl.hpp"
#include "render/sprites.hpp"
#include "render/ui_batches.hpp"

namespace fr {

class Canvas;
class GameObject;
class Image;
struct UiElement;

struct UiHints {
    const GameObject* wheel_controller = nullptr;
    // Drawn after everything else of its canvas, above the panels' dimmers (the money counter, with the
    // coins flying into it).
    const GameObject* on_top = nullptr;
};

struct UiFill {
    float amount = 1.0f;
    int method = 0;  // 0 horizontal, 1 vertical, 2 radial
    int origin = 0;
    bool clockwise = true;
};

class UiPass {
public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // The font may be null: labels are then left out (logged by the caller).
    bool init(const Font* font, std::string& error);
    // Forgets the GL names without deleting them (the context that made them is lost), for init again.
    void forget_gl();

    void begin(glm::vec2 screen);
    // These root canvases in drawing order (ascending sorting order, ties as given).
    void add_canvases(std::vector<Canvas*> canvases, const UiHints& hints);
    void add_vignette(float intensity);

    // Primitives, in screen pixels through an affine map from a local rectangle.
    void add_sprite(const glm::mat3& screen_from_local, glm::vec2 local_min, glm::vec2 local_max,
                    SpriteShape shape, glm::vec4 color, const UiFill& fill = {}, float flags = 0.0f);
    void add_text(const glm::mat3& screen_from_local, glm::vec2 local_min, glm::vec2 local_max,
                  std::string_view text, float font_size, glm::vec4 color, int alignment);
    // Axis-aligned helpers for overlays.
    void add_box(glm::vec2 min, glm::vec2 max, SpriteShape shape, glm::vec4 color);
    void add_label(glm::vec2 min, glm::vec2 max, std::string_view text, float font_size, glm::vec4 color);

    // Puts the quads added since begin() into drawing order, in as few draws as their overlaps allow.
    // No GL: it may run on another thread than flush(). flush() does it when it was not done.
    void order();
    // Draws the ordered quads into the viewport (x, y, width, height in framebuffer pixels, y from the
    // bottom).
    void flush(glm::ivec4 viewport, float time);
    // Quads added since begin() (ordered or not).
    std::size_t quad_count() const { return (vertices_.size() + ordered_.size()) / 4; }
    // The font's atlas texture (a blank one without a font), for the labels in the world.
    GLuint atlas() const { return atlas_; }

private:
    struct Vertex {
        glm::vec2 pos;
        glm::vec2 uv;
        glm::vec2 tex;
        glm::vec4 color;
        glm::vec4 shape;  // shape, fill amount, fill method, fill origin
        glm::vec4 extra;  // size in pixels, corner radius, flags
    };
    void add_element(const UiElement& e, const UiHints& hints);
    void add_image(const UiElement& e, const glm::mat3& m, const Image& image, const UiHints& hints);
    void add_wheel_captions(const glm::mat3& m, glm::vec2 local_min, glm::vec2 local_max, bool mirrored,
                            float alpha);
    void quad(const glm::mat3& m, glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b, glm::vec2 tex_a,
              glm::vec2 tex_b, glm::vec4 color, glm::vec4 shape, glm::vec4 extra);

    // Programs: every shape, plain boxes, glyphs, the vignette.
    enum { kFancy = 0, kBoxes = 1, kGlyphs = 2, kVignettes = 3, kPrograms = 4 };
    const Font* font_ = nullptr;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
    std::size_t index_capacity_ = 0;  // quads the index buffer covers
    GLuint programs_[kPrograms] = {};
    GLint u_time_ = -1, u_atlas_ = -1;
    GLint u_screens_[kPrograms] = {-1, -1, -1, -1};
    std::vector<UiQuadBounds> bounds_;  // this frame's quads' programs and areas, as added
    UiBatches batches_;
    std::vector<Vertex> ordered_;  // the quads' corners in drawing order
    glm::vec2 screen_{720.0f, 1280.0f};
    std::vector<Vertex> vertices_;
};

}  // namespace fr
