/*
 * Gathers the interface as quads on the CPU, then uploads and draws them. Canvas elements split
 * into sprites and text, and both end in quad(), which appends four vertices and one bounds
 * record; the two vectors must stay parallel, because batching names quads by index. order() turns
 * them into ordered_ and batches_ without touching GL, and flush() draws the result and empties
 * it. The calls run init() once, then begin(), the add calls, optionally order(), and flush() for
 * a frame. The screen size given to begin() feeds the canvas layout, the vignette and the shaders
 * alike.
 */
#include "render/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/media/video_player.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "shaders.hpp"

namespace fr {

namespace {

glm::vec4 to_vec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// A promotional clip's picture colour, from its name, so each clip looks different.
glm::vec4 clip_tint(const std::string& source) {
    // Three base-7 digits of the hash pick the channels, each digit spread over 0.5. A hash of 100
    // gives digits 2, 0 and 2, so red 0.517, green 0.35 and blue 0.617. The hash is the standard
    // library's own, so tints may differ between platforms.
    const std::size_t h = std::hash<std::string>{}(source);
    return {0.35f + 0.5f * static_cast<float>(h % 7) / 6.0f,
            0.35f + 0.5f * static_cast<float>((h / 7) % 7) / 6.0f,
            0.45f + 0.5f * static_cast<float>((h / 49) % 7) / 6.0f, 1.0f};
}

}  // namespace

// Zero names are skipped, so a pass that was never initialised, or that went through forget_gl(),
// makes no GL call here. program_ is an alias of programs_[kFancy] and so is not deleted
// separately.
UiPass::~UiPass() {
    for (int i = 0; i < kPrograms; ++i) {
        if (programs_[i]) glDeleteProgram(programs_[i]);
    }
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
}

void UiPass::forget_gl() {
    for (GLuint& p : programs_) p = 0;
    program_ = vao_ = vbo_ = ibo_ = atlas_ = 0;
    // The next index buffer starts empty. With the old capacity kept, flush() would skip filling
    // it and draw from a buffer without storage.
    index_capacity_ = 0;
}

bool UiPass::init(const Font* font, std::string& error) {
    font_ = font;
    // The fragment programs share one declaration of what the vertex program hands on.
    const std::string inputs = shaders::ui_inputs;
    const std::string fragments[kPrograms] = {
        inputs + shaders::ui_shapes_frag, inputs + shaders::ui_boxes_frag, inputs + shaders::ui_glyphs_frag,
        inputs + shaders::ui_vignette_frag};
    for (int i = 0; i < kPrograms; ++i) {
        programs_[i] = gl::build_program(shaders::ui_vert, fragments[i].c_str(), error);
        // Programs built before the failure stay in programs_ and are freed by the destructor.
        if (!programs_[i]) return false;
    }
    program_ = programs_[kFancy];
    for (int i = 0; i < kPrograms; ++i) u_screens_[i] = glGetUniformLocation(programs_[i], "u_screen");
    u_time_ = glGetUniformLocation(program_, "u_time");
    u_atlas_ = glGetUniformLocation(programs_[kGlyphs], "u_atlas");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    gl::float_attribute(0, 2, stride, offsetof(Vertex, pos));
    gl::float_attribute(1, 2, stride, offsetof(Vertex, uv));
    gl::float_attribute(2, 2, stride, offsetof(Vertex, tex));
    gl::float_attribute(3, 4, stride, offsetof(Vertex, color));
    gl::float_attribute(4, 4, stride, offsetof(Vertex, shape));
    gl::float_attribute(5, 4, stride, offsetof(Vertex, extra));
    // Four corners a quad, two triangles through an index buffer: the vertex program runs four times a
    // quad, not six.
    glGenBuffers(1, &ibo_);
    // The element buffer binding belongs to the vertex array, so it is made while vao_ is bound,
    // and flush() gets it back by binding vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->atlas().data());
    } else {
        // A single zero texel stands in for the atlas, so atlas() still names a complete texture
        // when there is no font.
        const unsigned char none = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
    }
    // No mipmaps are uploaded, and the default minifying filter needs them, so without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const std::string e = gl::take_error();
    if (!e.empty()) {
        error = "interface set-up: " + e;
        return false;
    }
    return true;
}

void UiPass::begin(glm::vec2 screen) {
    // A zero or negative size becomes one pixel, so neither layout() nor the shaders' u_screen
    // gets an empty screen.
    screen_ = glm::max(screen, glm::vec2(1.0f));
    vertices_.clear();
    bounds_.clear();
    // Drops quads that were ordered but never flushed, which would otherwise still count in
    // quad_count().
    ordered_.clear();
}

void UiPass::quad(const glm::mat3& m, glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b,
                  glm::vec2 tex_a, glm::vec2 tex_b, glm::vec4 color, glm::vec4 shape, glm::vec4 extra) {
    // The shape travels as a float in the vertex, so adding a half before truncating rounds it
    // back to the exact enum value.
    const auto kind = static_cast<SpriteShape>(static_cast<int>(shape.x + 0.5f));
    int program = kFancy;
    if (kind == SpriteShape::Glyph) {
        program = kGlyphs;
    } else if (kind == SpriteShape::Vignette) {
        program = kVignettes;
    } else if ((kind == SpriteShape::Rect || kind == SpriteShape::Rounded || kind == SpriteShape::Pill) &&
               static_cast<int>(shape.z + 0.5f) != 2) {
        // Plain boxes with a radial fill (method 2) do not come here; they stay with the program
        // that knows every shape.
        program = kBoxes;
        // The box program takes the corner radius ready-made.
        const glm::vec2 half = glm::vec2(extra) * 0.5f;
        // Half the shorter side is the largest radius that fits. A 200 by 60 box has r = 30, so a
        // pill gets 30 and a rounded box 12; a 300 by 200 rounded box would get 40 and is capped
        // at 22.
        const float r = std::min(half.x, half.y);
        extra.z = kind == SpriteShape::Rect   ? 0.0f
                  : kind == SpriteShape::Pill ? r
                                              : std::min(r * 0.4f, 22.0f);
    }
    auto at = [&](glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); };
    const Vertex v00{at(a), uv_a, tex_a, color, shape, extra};
    const Vertex v10{at({b.x, a.y}), {uv_b.x, uv_a.y}, {tex_b.x, tex_a.y}, color, shape, extra};
    const Vertex v11{at(b), uv_b, tex_b, color, shape, extra};
    const Vertex v01{at({a.x, b.y}), {uv_a.x, uv_b.y}, {tex_a.x, tex_b.y}, color, shape, extra};
    // The corners go round the quad, which the index pattern in flush() (0, 1, 2 and 0, 2, 3)
    // relies on.
    vertices_.insert(vertices_.end(), {v00, v10, v11, v01});
    // The map may rotate or flip, so a need not land at the lowest screen position; the bounds
    // take all four mapped corners.
    const glm::vec2 lo = glm::min(glm::min(v00.pos, v10.pos), glm::min(v11.pos, v01.pos));
    const glm::vec2 hi = glm::max(glm::max(v00.pos, v10.pos), glm::max(v11.pos, v01.pos));
    bounds_.push_back({program, lo, hi});
}

void UiPass::add_sprite(const glm::mat3& m, glm::vec2 local_min, glm::vec2 local_max, SpriteShape shape,
                        glm::vec4 color, const UiFill& fill, float flags) {
    if (color.a <= 0.0f) return;
    // The shape is drawn in screen pixels, so measure the rectangle there.
    const glm::vec2 ex = glm::vec2(m * glm::vec3(local_max.x - local_min.x, 0, 0));
    // The zero third component leaves the translation out, so these are edge vectors and their
    // lengths are the sides in pixels even when the element is rotated.
    const glm::vec2 ey = glm::vec2(m * glm::vec3(0, local_max.y - local_min.y, 0));
    const glm::vec2 size(glm::length(ex), glm::length(ey));
    if (size.x < 0.01f || size.y < 0.01f) return;
    const float f = fill.amount;
    // An empty fill has nothing to show, so a bar at zero adds no quad.
    if (f <= 0.0f && shape != SpriteShape::Vignette) return;
    const float scale = glm::length(glm::vec2(m * glm::vec3(1, 0, 0)));
    // Two flags share one float: 1 for a clockwise fill, and 2 from add_image() for a mirrored
    // wheel. Both together make 3.
    const float flag_bits = flags + (fill.clockwise ? 1.0f : 0.0f);
    (void)scale;
    // The third value of extra stays 0 here; quad() writes the corner radius into it for plain
    // boxes.
    quad(m, local_min, local_max, {0, 0}, {1, 1}, {0, 0}, {0, 0}, color,
         {static_cast<float>(shape), f, static_cast<float>(fill.method), static_cast<float>(fill.origin)},
         {size.x, size.y, 0.0f, flag_bits});
}

void UiPass::add_text(const glm::mat3& m, glm::vec2 local_min, glm::vec2 local_max, std::string_view text,
                      float font_size, glm::vec4 color, int alignment) {
    if (!font_ || text.empty() || color.a <= 0.0f) return;
    const glm::vec2 size = local_max - local_min;
    const auto glyphs =
        font_->layout(text, font_size, size, static_cast<TextAlignment>(std::clamp(alignment, 0, 8)));
    // Light captions get a dark outline, so they read over the bright scene and light buttons.
    const float lum = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    // White has luminance 1.0 and yellow 0.89, so both get the outline; pure red has 0.3 and gets
    // none.
    const float outline = lum > 0.6f ? 0.22f : 0.0f;
    const glm::vec4 shape(static_cast<float>(SpriteShape::Glyph), 1.0f, 0.0f, 0.0f);
    for (const auto& g : glyphs) {
        // Glyph positions are relative to the rectangle's local_min. The outline width uses the
        // slot that holds the radius for boxes, and quad() leaves it alone for glyphs.
        quad(m, local_min + g.min, local_min + g.max, {0, 0}, {1, 1}, g.uv_min, g.uv_max, color, shape,
             {1, 1, outline, 0});
    }
}

void UiPass::add_box(glm::vec2 min, glm::vec2 max, SpriteShape shape, glm::vec4 color) {
    // Screen pixels are y down; the local rectangle is y up.
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    // A box from y 10 to 50 becomes local y -50 to -10, and the matrix's -1 brings it back to 50
    // and 10. Negating swaps the ends, hence max.y in the minimum.
    add_sprite(m, {min.x, -max.y}, {max.x, -min.y}, shape, color);
}

void UiPass::add_label(glm::vec2 min, glm::vec2 max, std::string_view text, float font_size,
                       glm::vec4 color) {
    // The same flip as in add_box(); the text is laid out y up and lands upright on the y-down
    // screen.
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    add_text(m, {min.x, -max.y}, {max.x, -min.y}, text, font_size, color,
             static_cast<int>(TextAlignment::MiddleCenter));
}

void UiPass::add_vignette(float intensity) {
    // Written as a negated comparison so that a NaN intensity is rejected too.
    if (!(intensity > 0.001f)) return;
    UiFill fill;
    fill.amount = std::min(intensity, 1.0f);
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    quad(m, {0, -screen_.y}, {screen_.x, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.25f, 0.0f, 0.02f, 1.0f},
         {static_cast<float>(SpriteShape::Vignette), fill.amount, 0, 0}, {screen_.x, screen_.y, 0, 0});
}

void UiPass::add_wheel_captions(const glm::mat3& m, glm::vec2 local_min, glm::vec2 local_max, bool mirrored,
                                float alpha) {
    // Band captions, at each band's middle, turning with the wheel.
    const glm::vec2 size = local_max - local_min;
    // The wheel is a fan reaching 36 degrees to either side of its bottom middle, so its half
    // width is radius times sin 36. A 200 by 200 rectangle gives 170.1 from the width, which is
    // below the height and wins; the captions then sit 136.1 above or beside the pivot's line,
    // 17.9 tall.
    const float radius = std::min(size.y, size.x * 0.5f / std::sin(glm::radians(36.0f)));
    const glm::vec2 pivot(local_min.x + size.x * 0.5f, local_min.y);
    const struct {
        float angle;
        const char* caption;
    } bands[] = {{22.75f, "x2"}, {12.0f, "x3"}, {0.25f, "x5"}, {-11.35f, "x3"}, {-22.35f, "x2"}};
    for (const auto& b : bands) {
        // A positive angle leans left, since x uses -sin. Mirroring negates the angle and swaps
        // the sides, while the letters themselves stay unreflected.
        const float phi = glm::radians(mirrored ? -b.angle : b.angle);
        const glm::vec2 at = pivot + glm::vec2(-std::sin(phi), std::cos(phi)) * radius * 0.8f;
        const float h = radius * 0.105f;
        add_text(m, at - glm::vec2(h * 1.5f, h * 0.6f), at + glm::vec2(h * 1.5f, h * 0.6f), b.caption, h,
                 {1, 1, 1, alpha}, static_cast<int>(TextAlignment::MiddleCenter));
    }
}

void UiPass::add_image(const UiElement& e, const glm::mat3& m, const Image& image, const UiHints& hints) {
    const SpriteStyle style = sprite_style(image.sprite);
    glm::vec4 color = to_vec4(image.color) * glm::vec4(style.tint, 1.0f);
    if (auto* clip = e.object->get_component<VideoPlayer>(); clip && style.shape == SpriteShape::Video)
        color *= clip_tint(clip->source());
    UiFill fill;
    if (image.type == ImageType::Filled || image.fill_amount() < 1.0f) {
        fill.amount = image.fill_amount();
        fill.method = static_cast<int>(image.fillMethod);
        fill.origin = image.fillOrigin;
        fill.clockwise = image.fillClockwise;
    }
    float flags = 0;
    if (style.shape == SpriteShape::Wheel && hints.wheel_controller) {
        // Starts at the element itself and climbs to the root, so a wheel at any depth under the
        // controller gets flag 2, which also mirrors its captions below.
        for (const GameObject* o = e.object; o; o = o->parent()) {
            if (o == hints.wheel_controller) flags = 2;
        }
    }
    add_sprite(m, e.local_min, e.local_max, style.shape, color, fill, flags);
    if (*style.caption && color.a > 0.0f) {
        // The caption is sized by the shorter side: a 100 by 40 image gets 22 pixels. It is white
        // but fades with the image's alpha.
        const float h = std::min(e.local_max.x - e.local_min.x, e.local_max.y - e.local_min.y);
        add_text(m, e.local_min, e.local_max, style.caption, h * 0.55f, {1, 1, 1, color.a},
                 static_cast<int>(TextAlignment::MiddleCenter));
    }
    if (style.shape == SpriteShape::Wheel && color.a > 0.0f)
        add_wheel_captions(m, e.local_min, e.local_max, flags == 2, color.a);
}

void UiPass::add_element(const UiElement& e, const UiHints& hints) {
    // Turns the element's map round to lead from local to screen. This needs a regular matrix,
    // which add_canvases() checks before calling.
    const glm::mat3 m = glm::inverse(e.local_from_screen);
    const Image* image = e.object->get_component<Image>();
    if (image && image->enabled()) add_image(e, m, *image, hints);
    // add_image() already tints a Video-shaped sprite by its clip, so the separate clip quad is
    // left out for such elements.
    const bool video_sprite = image && sprite_style(image->sprite).shape == SpriteShape::Video;
    if (auto* video = e.object->get_component<VideoPlayer>(); video && video->is_playing() && !video_sprite) {
        add_sprite(m, e.local_min, e.local_max, SpriteShape::Video, clip_tint(video->source()));
    }
    if (auto* text = e.object->get_component<Text>(); text && text->enabled()) {
        add_text(m, e.local_min, e.local_max, text->text, text->fontSize, to_vec4(text->color),
                 static_cast<int>(text->alignment));
    }
}

void UiPass::add_canvases(std::vector<Canvas*> canvases, const UiHints& hints) {
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    auto under_top = [&](const GameObject* o) {
        for (; o && hints.on_top; o = o->parent()) {
            if (o == hints.on_top) return true;
        }
        return false;
    };
    for (Canvas* canvas : canvases) {
        const std::vector<UiElement> elements = layout(*canvas, screen_);
        for (const UiElement& e : elements) {
            if (e.invertible && !under_top(e.object)) add_element(e, hints);
        }
        // The second pass over the same elements puts the on_top subtree last within its canvas.
        // Both passes keep the layout's order, and a later canvas still covers it.
        for (const UiElement& e : elements) {
            if (e.invertible && under_top(e.object)) add_element(e, hints);
        }
    }
}

void UiPass::order() {
    // Nothing new since the last call, so ordered_ and batches_ are kept. This lets flush() call
    // order() again after another thread has done it. Quads added after an order() would replace
    // the ordered ones at the next call, so order() belongs after the last add.
    if (vertices_.empty()) {
        bounds_.clear();
        return;
    }
    // As few draws as the quads' overlaps allow (ui_batches.hpp), in one buffer in drawing order.
    batch_ui_quads(bounds_, 1.0f, batches_);
    ordered_.clear();
    for (const std::uint32_t q : batches_.order) {
        ordered_.insert(ordered_.end(), vertices_.begin() + q * 4, vertices_.begin() + q * 4 + 4);
    }
    bounds_.clear();
    vertices_.clear();
}

void UiPass::flush(glm::ivec4 viewport, float time) {
    order();
    if (ordered_.empty()) return;
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    // These states are not restored, so whoever draws next with depth testing must enable it
    // again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so the screen size has to be set in each of the four.
    for (int i = 0; i < kPrograms; ++i) {
        glUseProgram(programs_[i]);
        glUniform2f(u_screens_[i], screen_.x, screen_.y);
    }
    glUseProgram(programs_[kGlyphs]);
    glUniform1i(u_atlas_, 0);
    glUseProgram(program_);
    glUniform1f(u_time_, time);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered_.size() * sizeof(Vertex)),
                 ordered_.data(), GL_STREAM_DRAW);
    // order() has emptied vertices_, so quad_count() is the ordered quads alone. The index pattern
    // does not depend on the frame, so it is rebuilt only on growth: from 100, a need of 120 makes
    // 200 and a need of 500 makes 500.
    if (quad_count() > index_capacity_) {
        index_capacity_ = std::max<std::size_t>(quad_count(), index_capacity_ * 2);
        std::vector<GLuint> indices;
        indices.reserve(index_capacity_ * 6);
        for (std::size_t q = 0; q < index_capacity_; ++q) {
            const auto v = static_cast<GLuint>(q * 4);
            // Quad 1 gives 4, 5, 6 and 4, 6, 7: two triangles sharing the diagonal from v00 to
            // v11.
            indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    for (const UiDraw& draw : batches_.draws) {
        glUseProgram(programs_[draw.program]);
        // Draws count in quads, while GL wants indices and a byte offset: first = 10 starts at 10
        // * 6 * 4 = 240 bytes.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(draw.first * 6 * sizeof(GLuint)));
    }
    glBindVertexArray(0);
    ordered_.clear();
}

}  // namespace fr
