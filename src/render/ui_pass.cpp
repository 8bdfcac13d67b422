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

namespace fr {

namespace {

const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_tex;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_extra;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_tex;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_tex = a_tex;
    v_color = a_color;
    v_shape = a_shape;
    v_extra = a_extra;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// What every interface fragment program reads from the shared vertex program.
const char* const kUiVaryings = R"(
in vec2 v_uv;
in vec2 v_tex;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_extra;
)";

const std::string kUiFragment =
    std::string("#version 300 es\nprecision highp float;\n") + kUiVaryings + R"(uniform float u_time;
out vec4 o_color;
const float PI = 3.14159265;
float cover(float d) {
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
float sd_round_box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sd_triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float sd_ellipse_approx(vec2 p, vec2 half_size) {
    float k = min(half_size.x, half_size.y);
    return (length(p / half_size) - 1.0) * k;
}
vec3 band_color(float s) {
    if ((s > 17.5 && s < 28.0) || (s > -28.0 && s <= -16.7)) return vec3(0.27, 0.58, 1.0);
    if ((s > 6.5 && s <= 17.5) || (s > -16.7 && s <= -6.0)) return vec3(0.35, 0.82, 0.38);
    if (s > -6.0 && s <= 6.5) return vec3(1.0, 0.42, 0.25);
    return vec3(0.75, 0.78, 0.84);
}
void main() {
    int shape = int(v_shape.x + 0.5);
    float fill = v_shape.y;
    int method = int(v_shape.z + 0.5);
    int origin = int(v_shape.w + 0.5);
    vec2 size = max(v_extra.xy, vec2(1.0));
    int flags = int(v_extra.w + 0.5);
    vec2 half_size = size * 0.5;
    vec2 p = (v_uv - 0.5) * size;
    vec4 color = v_color;
    float a = 1.0;

    if (fill < 0.9999) {
        bool shown;
        if (method == 0) {
            shown = origin == 1 ? v_uv.x >= 1.0 - fill : v_uv.x <= fill;
        } else if (method == 1) {
            shown = origin == 1 ? v_uv.y >= 1.0 - fill : v_uv.y <= fill;
        } else {
            vec2 dirs[4] = vec2[4](vec2(0, -1), vec2(1, 0), vec2(0, 1), vec2(-1, 0));
            vec2 o = dirs[origin & 3];
            float ang = atan(p.x, p.y) - atan(o.x, o.y);
            if ((flags & 1) == 0) ang = -ang;
            ang = mod(ang, 2.0 * PI);
            shown = ang <= fill * 2.0 * PI;
        }
        if (!shown) discard;
    }

    if (shape == 0) {
        a = 1.0;
    } else if (shape == 1 || shape == 14) {
        float r = shape == 14 ? min(half_size.x, half_size.y) : (v_extra.z > 0.0 ? v_extra.z : min(min(half_size.x, half_size.y) * 0.4, 22.0));
        float d = sd_round_box(p, half_size, r);
        a = cover(d);
        color.rgb *= 1.0 + 0.10 * (v_uv.y - 0.5);
    } else if (shape == 2) {
        a = cover(sd_ellipse_approx(p, half_size));
    } else if (shape == 12) {
        float d = sd_ellipse_approx(p, half_size);
        a = cover(abs(d + min(half_size.x, half_size.y) * 0.08) - min(half_size.x, half_size.y) * 0.08);
    } else if (shape == 4) {
        vec2 q = (v_uv - vec2(0.5, 0.0)) * size;
        float radius = min(size.y, size.x * 0.5 / sin(radians(36.0)));
        float r = length(q);
        float phi = degrees(atan(-q.x, q.y));
        float s = (flags & 2) != 0 ? -phi : phi;
        float edge = max(r - radius, abs(phi) - 36.0);
        a = cover(edge * (abs(phi) > 36.0 ? r * 0.0175 : 1.0));
        vec3 c = band_color(s);
        if (r > radius - max(radius * 0.05, 3.0)) c = vec3(1.0);
        if (r < radius * 0.12) c = vec3(0.25, 0.22, 0.3);
        color.rgb *= c;
    } else if (shape == 5) {
        a = cover(sd_triangle(p, vec2(-half_size.x, half_size.y), vec2(half_size.x, half_size.y), vec2(0.0, -half_size.y)));
    } else if (shape == 6) {
        a = cover(sd_triangle(p, vec2(-half_size.x * 0.45, -half_size.y), vec2(half_size.x * 0.45, -half_size.y), vec2(0.0, half_size.y)));
    } else if (shape == 7) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.x, p.y);
        float k = cos(5.0 * ang);
        float rr = r * mix(0.48, 1.0, 0.5 + 0.5 * k);
        a = cover((length(p) - rr) * 0.7);
    } else if (shape == 8) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.y, p.x);
        float teeth = smoothstep(-0.2, 0.2, sin(8.0 * ang));
        float outer = r * mix(0.72, 0.95, teeth);
        float d = max(length(p) - outer, r * 0.32 - length(p));
        a = cover(d);
    } else if (shape == 9) {
        float r = min(half_size.x, half_size.y);
        a = cover(sd_triangle(p, vec2(-r * 0.6, -r * 0.75), vec2(-r * 0.6, r * 0.75), vec2(r * 0.8, 0.0)));
    } else if (shape == 10) {
        // A coin in the image's colour (gold when the image is plain white): face, rim and a shine.
        vec3 base = min(color.r, min(color.g, color.b)) > 0.95 ? vec3(1.0, 0.78, 0.1) : color.rgb;
        a = cover(sd_ellipse_approx(p, half_size));
        float k = min(half_size.x, half_size.y);
        float inner = sd_ellipse_approx(p, half_size * 0.72);
        vec3 c = inner < 0.0 ? base * 1.08 : base * 0.82;
        if (abs(inner) < k * 0.05) c = base * 0.62;
        c += 0.25 * smoothstep(0.3, 0.0, length(p / half_size - vec2(-0.35, 0.35)));
        color.rgb = c;
    } else if (shape == 11) {
        float t = u_time;
        vec2 uv = v_uv;
        vec3 c1 = color.rgb;
        vec3 c2 = vec3(1.0) - color.rgb * 0.5;
        float stripes = 0.5 + 0.5 * sin((uv.x * 6.0 + uv.y * 3.0 - t * 1.5) * PI);
        vec3 c = mix(c1, c2, stripes * 0.35);
        float blob = smoothstep(0.35, 0.0, length(uv - vec2(0.5 + 0.3 * sin(t), 0.5 + 0.2 * cos(t * 1.3))));
        c = mix(c, vec3(1.0, 0.9, 0.5), blob * 0.6);
        float r = min(half_size.x, half_size.y) * 0.28;
        float play = sd_triangle(p, vec2(-r * 0.6, -r * 0.75), vec2(-r * 0.6, r * 0.75), vec2(r * 0.8, 0.0));
        c = mix(c, vec3(1.0), cover(play) * 0.85);
        a = cover(sd_round_box(p, half_size, min(min(half_size.x, half_size.y) * 0.1, 12.0)));
        color = vec4(c, color.a);
    } else if (shape == 15) {
        float ang = atan(p.y, p.x);
        float r = length(p) / min(half_size.x, half_size.y);
        float wedge = smoothstep(-0.15, 0.15, sin(ang * 12.0));
        a = wedge * smoothstep(1.0, 0.6, r);
    } else if (shape == 16) {
        float r = min(half_size.x, half_size.y);
        vec2 q = abs(p);
        float d = abs(q.x - q.y) * 0.7071 - r * 0.13;
        d = max(d, max(q.x, q.y) - r * 0.75);
        a = cover(d);
    } else if (shape == 17) {
        float r = min(half_size.x, half_size.y);
        vec2 q = p / r;
        float body = length(vec2(q.x * 1.25, q.y + 0.3)) - 0.62;
        float tip = sd_triangle(q, vec2(-0.55, -0.15), vec2(0.55, -0.15), vec2(0.1, 0.95));
        float d = min(body, tip) * r;
        a = cover(d);
        float inner = min(length(vec2(q.x * 1.4, q.y + 0.38)) - 0.32, sd_triangle(q, vec2(-0.3, -0.35), vec2(0.3, -0.35), vec2(0.05, 0.35)));
        if (inner < 0.0) color.rgb = mix(color.rgb, vec3(1.0, 0.88, 0.3), 0.85);
    } else if (shape == 18) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.y, p.x);
        float k = mod(ang + PI / 6.0, PI / 3.0) - PI / 6.0;
        vec2 q = vec2(cos(k), sin(k)) * length(p);
        float arm = max(abs(q.y) - r * 0.08, q.x - r * 0.92);
        vec2 b = q - vec2(r * 0.52, 0.0);
        b.y = abs(b.y);
        vec2 dir = vec2(0.5, 0.866);
        float twig = length(b - dir * clamp(dot(b, dir), 0.0, r * 0.32)) - r * 0.07;
        a = cover(min(min(arm, twig), length(p) - r * 0.16));
    } else if (shape == 19) {
        float r = min(half_size.x, half_size.y);
        float ang = atan(p.x, p.y);
        float rr = r * mix(0.78, 1.0, 0.5 + 0.5 * cos(12.0 * ang));
        a = cover(length(p) - rr);
        if (length(p) < r * 0.66) color.rgb *= 1.12;
    } else if (shape == 20) {
        a = cover(sd_triangle(p, vec2(-half_size.x, -half_size.y), vec2(0.0, half_size.y), vec2(half_size.x, -half_size.y)));
    } else if (shape == 13) {
        float r = length((v_uv - 0.5) * vec2(1.0, 1.3));
        a = smoothstep(0.25, 0.85, r) * clamp(fill * 2.2, 0.0, 1.0);
        o_color = vec4(color.rgb, a);
        return;
    }
    o_color = vec4(color.rgb, color.a * a);
    if (o_color.a <= 0.002) discard;
}
)";

// Plain rectangles, rounded ones and pills (most of the interface's area), filled horizontally or
// vertically: a program of their own, since a software rasteriser runs every branch of a shader.
const std::string kBoxFragment =
    std::string("#version 300 es\nprecision highp float;\n") + kUiVaryings + R"(out vec4 o_color;
void main() {
    float fill = v_shape.y;
    vec2 v = v_shape.w > 0.5 ? vec2(1.0) - v_uv : v_uv;
    float along = v_shape.z > 0.5 ? v.y : v.x;
    if (along > fill) discard;
    vec2 half_size = max(v_extra.xy, vec2(1.0)) * 0.5;
    vec2 p = (v_uv - 0.5) * half_size * 2.0;
    float r = v_extra.z;
    vec2 q = abs(p) - half_size + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    float shade = r > 0.0 ? 1.0 + 0.10 * (v_uv.y - 0.5) : 1.0;
    o_color = vec4(v_color.rgb * shade, v_color.a * a);
    if (o_color.a <= 0.002) discard;
}
)";

// The hit flash: darkened, reddened screen edges.
const std::string kVignetteFragment =
    std::string("#version 300 es\nprecision mediump float;\n") + kUiVaryings + R"(out vec4 o_color;
void main() {
    float r = length((v_uv - 0.5) * vec2(1.0, 1.3));
    o_color = vec4(v_color.rgb, smoothstep(0.25, 0.85, r) * clamp(v_shape.y * 2.2, 0.0, 1.0));
}
)";

const std::string kGlyphFragment =
    std::string("#version 300 es\nprecision mediump float;\n") + kUiVaryings + R"(uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
    float d = texture(u_atlas, v_tex).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - v_extra.z;
    float outer = v_extra.z > 0.0 ? smoothstep(edge - w, edge + w, d) : 0.0;
    vec3 color = mix(vec3(0.06, 0.10, 0.24), v_color.rgb, fill);
    float a = max(fill, outer * 0.85) * v_color.a;
    if (a < 0.004) discard;
    o_color = vec4(color, a);
}
)";

glm::vec4 to_vec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// A promotional clip's picture colour, from its name, so each clip looks different.
glm::vec4 clip_tint(const std::string& source) {
    const std::size_t h = std::hash<std::string>{}(source);
    return {0.35f + 0.5f * static_cast<float>(h % 7) / 6.0f,
            0.35f + 0.5f * static_cast<float>((h / 7) % 7) / 6.0f,
            0.45f + 0.5f * static_cast<float>((h / 49) % 7) / 6.0f, 1.0f};
}

}  // namespace

UiPass::~UiPass() {
    if (program_) glDeleteProgram(program_);
    for (int i = 1; i < kPrograms; ++i) {
        if (programs_[i]) glDeleteProgram(programs_[i]);
    }
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
}

bool UiPass::init(const Font* font, std::string& error) {
    font_ = font;
    program_ = gl::build_program(kUiVertex, kUiFragment.c_str(), error);
    if (!program_) return false;
    u_screen_ = glGetUniformLocation(program_, "u_screen");
    u_time_ = glGetUniformLocation(program_, "u_time");
    const char* fragments[kPrograms] = {kUiFragment.c_str(), kBoxFragment.c_str(), kGlyphFragment.c_str(),
                                        kVignetteFragment.c_str()};
    for (int i = 0; i < kPrograms; ++i) {
        programs_[i] = i == kFancy ? program_ : gl::build_program(kUiVertex, fragments[i], error);
        if (!programs_[i]) return false;
    }
    u_atlas_ = glGetUniformLocation(programs_[kGlyphs], "u_atlas");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, tex)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, shape)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, extra)));
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->atlas().data());
    } else {
        const unsigned char none = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
    }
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
    screen_ = glm::max(screen, glm::vec2(1.0f));
    vertices_.clear();
    runs_.clear();
}

void UiPass::quad(const glm::mat3& m, glm::vec2 a, glm::vec2 b, glm::vec2 uv_a, glm::vec2 uv_b,
                  glm::vec2 tex_a, glm::vec2 tex_b, glm::vec4 color, glm::vec4 shape, glm::vec4 extra) {
    const auto kind = static_cast<SpriteShape>(static_cast<int>(shape.x + 0.5f));
    int program = kFancy;
    if (kind == SpriteShape::Glyph) {
        program = kGlyphs;
    } else if (kind == SpriteShape::Vignette) {
        program = kVignettes;
    } else if ((kind == SpriteShape::Rect || kind == SpriteShape::Rounded || kind == SpriteShape::Pill) &&
               static_cast<int>(shape.z + 0.5f) != 2) {
        program = kBoxes;
        // The box program takes the corner radius ready-made.
        const glm::vec2 half = glm::vec2(extra) * 0.5f;
        const float r = std::min(half.x, half.y);
        extra.z = kind == SpriteShape::Rect   ? 0.0f
                  : kind == SpriteShape::Pill ? r
                                              : std::min(r * 0.4f, 22.0f);
    }
    if (runs_.empty() || runs_.back().program != program) runs_.push_back({program, vertices_.size(), 0});
    runs_.back().count += 6;
    auto at = [&](glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); };
    const Vertex v00{at(a), uv_a, tex_a, color, shape, extra};
    const Vertex v10{at({b.x, a.y}), {uv_b.x, uv_a.y}, {tex_b.x, tex_a.y}, color, shape, extra};
    const Vertex v11{at(b), uv_b, tex_b, color, shape, extra};
    const Vertex v01{at({a.x, b.y}), {uv_a.x, uv_b.y}, {tex_a.x, tex_b.y}, color, shape, extra};
    vertices_.insert(vertices_.end(), {v00, v10, v11, v00, v11, v01});
}

void UiPass::add_sprite(const glm::mat3& m, glm::vec2 local_min, glm::vec2 local_max, SpriteShape shape,
                        glm::vec4 color, const UiFill& fill, float flags) {
    if (color.a <= 0.0f) return;
    // The shape is drawn in screen pixels, so measure the rectangle there.
    const glm::vec2 ex = glm::vec2(m * glm::vec3(local_max.x - local_min.x, 0, 0));
    const glm::vec2 ey = glm::vec2(m * glm::vec3(0, local_max.y - local_min.y, 0));
    const glm::vec2 size(glm::length(ex), glm::length(ey));
    if (size.x < 0.01f || size.y < 0.01f) return;
    const float f = fill.amount;
    if (f <= 0.0f && shape != SpriteShape::Vignette) return;
    const float scale = glm::length(glm::vec2(m * glm::vec3(1, 0, 0)));
    const float flag_bits = flags + (fill.clockwise ? 1.0f : 0.0f);
    (void)scale;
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
    const float outline = lum > 0.6f ? 0.22f : 0.0f;
    const glm::vec4 shape(static_cast<float>(SpriteShape::Glyph), 1.0f, 0.0f, 0.0f);
    for (const auto& g : glyphs) {
        quad(m, local_min + g.min, local_min + g.max, {0, 0}, {1, 1}, g.uv_min, g.uv_max, color, shape,
             {1, 1, outline, 0});
    }
}

void UiPass::add_box(glm::vec2 min, glm::vec2 max, SpriteShape shape, glm::vec4 color) {
    // Screen pixels are y down; the local rectangle is y up.
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    add_sprite(m, {min.x, -max.y}, {max.x, -min.y}, shape, color);
}

void UiPass::add_label(glm::vec2 min, glm::vec2 max, std::string_view text, float font_size,
                       glm::vec4 color) {
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    add_text(m, {min.x, -max.y}, {max.x, -min.y}, text, font_size, color,
             static_cast<int>(TextAlignment::MiddleCenter));
}

void UiPass::add_vignette(float intensity) {
    if (!(intensity > 0.001f)) return;
    UiFill fill;
    fill.amount = std::min(intensity, 1.0f);
    const glm::mat3 m(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    quad(m, {0, -screen_.y}, {screen_.x, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.25f, 0.0f, 0.02f, 1.0f},
         {static_cast<float>(SpriteShape::Vignette), fill.amount, 0, 0}, {screen_.x, screen_.y, 0, 0});
}

void UiPass::add_canvases(std::vector<Canvas*> canvases, const UiHints& hints) {
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : canvases) {
        for (const UiElement& e : layout(*canvas, screen_)) {
            if (!e.invertible) continue;
            const glm::mat3 m = glm::inverse(e.local_from_screen);
            if (auto* image = e.object->get_component<Image>(); image && image->enabled()) {
                const SpriteStyle style = sprite_style(image->sprite);
                glm::vec4 color = to_vec4(image->color) * glm::vec4(style.tint, 1.0f);
                if (auto* clip = e.object->get_component<VideoPlayer>();
                    clip && style.shape == SpriteShape::Video)
                    color *= clip_tint(clip->source());
                UiFill fill;
                if (image->type == ImageType::Filled || image->fill_amount() < 1.0f) {
                    fill.amount = image->fill_amount();
                    fill.method = static_cast<int>(image->fillMethod);
                    fill.origin = image->fillOrigin;
                    fill.clockwise = image->fillClockwise;
                }
                float flags = 0;
                if (style.shape == SpriteShape::Wheel && hints.wheel_controller) {
                    for (const GameObject* o = e.object; o; o = o->parent()) {
                        if (o == hints.wheel_controller) flags = 2;
                    }
                }
                add_sprite(m, e.local_min, e.local_max, style.shape, color, fill, flags);
                if (*style.caption && color.a > 0.0f) {
                    const float h = std::min(e.local_max.x - e.local_min.x, e.local_max.y - e.local_min.y);
                    add_text(m, e.local_min, e.local_max, style.caption, h * 0.55f, {1, 1, 1, color.a},
                             static_cast<int>(TextAlignment::MiddleCenter));
                }
                if (style.shape == SpriteShape::Wheel && color.a > 0.0f) {
                    // Band captions, at each band's middle, turning with the wheel.
                    const glm::vec2 size = e.local_max - e.local_min;
                    const float radius = std::min(size.y, size.x * 0.5f / std::sin(glm::radians(36.0f)));
                    const glm::vec2 pivot(e.local_min.x + size.x * 0.5f, e.local_min.y);
                    const struct {
                        float angle;
                        const char* caption;
                    } bands[] = {
                        {22.75f, "x2"}, {12.0f, "x3"}, {0.25f, "x5"}, {-11.35f, "x3"}, {-22.35f, "x2"}};
                    for (const auto& b : bands) {
                        const float phi = glm::radians(flags == 2 ? -b.angle : b.angle);
                        const glm::vec2 at = pivot + glm::vec2(-std::sin(phi), std::cos(phi)) * radius * 0.8f;
                        const float h = radius * 0.105f;
                        add_text(m, at - glm::vec2(h * 1.5f, h * 0.6f), at + glm::vec2(h * 1.5f, h * 0.6f),
                                 b.caption, h, {1, 1, 1, color.a},
                                 static_cast<int>(TextAlignment::MiddleCenter));
                    }
                }
            }
            const Image* image = e.object->get_component<Image>();
            const bool video_sprite = image && sprite_style(image->sprite).shape == SpriteShape::Video;
            if (auto* video = e.object->get_component<VideoPlayer>();
                video && video->is_playing() && !video_sprite) {
                add_sprite(m, e.local_min, e.local_max, SpriteShape::Video, clip_tint(video->source()));
            }
            if (auto* text = e.object->get_component<Text>(); text && text->enabled()) {
                add_text(m, e.local_min, e.local_max, text->text, text->fontSize, to_vec4(text->color),
                         static_cast<int>(text->alignment));
            }
        }
    }
}

void UiPass::flush(glm::ivec4 viewport, float time) {
    if (vertices_.empty()) {
        runs_.clear();
        return;
    }
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < kPrograms; ++i) {
        glUseProgram(programs_[i]);
        glUniform2f(glGetUniformLocation(programs_[i], "u_screen"), screen_.x, screen_.y);
    }
    glUseProgram(programs_[kGlyphs]);
    glUniform1i(u_atlas_, 0);
    glUseProgram(program_);
    glUniform1f(u_time_, time);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Runs of shapes and of glyphs, in drawing order, each with its own program.
    for (const Run& run : runs_) {
        glUseProgram(programs_[run.program]);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
    runs_.clear();
    glBindVertexArray(0);
    vertices_.clear();
}

}  // namespace fr
