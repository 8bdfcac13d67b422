#include "render/scene_pass.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/light.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/particle_effect.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "render/material_look.hpp"
#include "render/particles.hpp"
#include "render/scene_index.hpp"

namespace fr {

namespace {

// What both scene programs read: the mesh's vertex and the instance's matrix, colour and effect
// parameters, in the instance buffer's layout.
const char* const kInstanceInputs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
uniform mat4 u_view_proj;
)";

const std::string kSceneVertex = std::string(kInstanceInputs) + R"(out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_params;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    v_normal = r * (a_normal / max(s2, vec3(1e-8)));
    v_world = w.xyz;
    v_color = i_color;
    v_params = i_params;
    gl_Position = u_view_proj * w;
}
)";

const char* kSceneFragment = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_params;
uniform vec3 u_eye;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
void main() {
    float frost = v_params.x;
    float dissolve = v_params.y;
    float stone = v_params.z;
    float unlit = v_params.w;
    vec3 glow = vec3(0.0);
    if (dissolve > 0.0) {
        float n = noise(v_world * 3.0) * 0.7 + noise(v_world * 9.0) * 0.3;
        if (n < dissolve) discard;
        if (n < dissolve + 0.06) glow = vec3(1.0, 0.55, 0.15) * 1.5;
    }
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = v_color.rgb;
    if (stone > 0.0) base = mix(base, vec3(0.68, 0.66, 0.62) * (0.85 + 0.3 * noise(v_world * 7.0)), stone);
    float cover = 0.0;
    if (frost > 0.0) {
        cover = clamp(frost * 1.4 - noise(v_world * 6.0) * 0.4, 0.0, 1.0);
        base = mix(base, vec3(0.78, 0.92, 1.0), cover * 0.9);
    }
    vec3 view = normalize(u_eye - v_world);
    float ndl = dot(n, -u_light_dir) * 0.6 + 0.4;
    ndl = max(ndl, 0.0);
    vec3 ambient = mix(u_ground, u_sky, 0.5 + 0.5 * n.y);
    vec3 color = base * (ambient + u_light_color * ndl);
    float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0);
    vec3 h = normalize(view - u_light_dir);
    float shine = pow(max(dot(n, h), 0.0), 40.0);
    color += cover * (rim * vec3(0.55, 0.8, 1.0) + shine * vec3(1.0) * 0.8);
    color += shine * 0.12 * (1.0 - unlit);
    color = mix(color, base, unlit) + glow;
    float d = length(v_world - u_eye);
    float fog = smoothstep(u_fog.x, u_fog.y, d);
    o_color = vec4(mix(color, u_fog_color, fog), v_color.a);
}
)";

// The common case: lit per vertex (clean low-poly shading at a fraction of the per-pixel cost on a
// software rasteriser); objects under an effect use the per-pixel program above.
const std::string kPlainVertex = std::string(kInstanceInputs) + R"(uniform vec3 u_eye;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    vec3 n = normalize(r * (a_normal / max(s2, vec3(1e-8))));
    vec3 base = i_color.rgb;
    float ndl = max(dot(n, -u_light_dir) * 0.6 + 0.4, 0.0);
    vec3 ambient = mix(u_ground, u_sky, 0.5 + 0.5 * n.y);
    vec3 view = normalize(u_eye - w.xyz);
    float shine = pow(max(dot(n, normalize(view - u_light_dir)), 0.0), 24.0) * 0.1;
    vec3 color = mix(base * (ambient + u_light_color * ndl) + shine, base, i_params.w);
    float fog = smoothstep(u_fog.x, u_fog.y, length(w.xyz - u_eye));
    v_color = vec4(mix(color, u_fog_color, fog), i_color.a);
    gl_Position = u_view_proj * w;
}
)";

const char* kPlainFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
uniform vec3 u_top;
uniform vec3 u_horizon;
out vec3 v_color;
void main() {
    v_color = mix(u_horizon, u_top, clamp((a_pos.y + 0.3) / 1.3, 0.0, 1.0));
    gl_Position = vec4(a_pos, 0.9999, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

glm::vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

// Frustum planes (inward normals) of a view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool sees(glm::vec3 c, float r) const {
        for (const auto& p : planes) {
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        }
        return true;
    }
};

float max_scale(const glm::mat4& m) {
    return std::sqrt(
        std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                  glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

CameraBlend::Pose CameraBlend::step(std::uint64_t live_id, const Pose& target, float real_dt) {
    if (live_id != live_id_) {
        if (has_last_ && live_id_ != 0 && live_id != 0) {
            from_ = last_;
            elapsed_ = 0;
        }
        live_id_ = live_id;
    }
    Pose out = target;
    if (elapsed_ < kBlendSeconds) {
        elapsed_ = std::min(kBlendSeconds, elapsed_ + std::max(real_dt, 0.0f));
        const float t = elapsed_ / kBlendSeconds;
        const float e = t * t * (3.0f - 2.0f * t);
        out.position = glm::mix(from_.position, target.position, e);
        out.rotation = glm::slerp(from_.rotation, target.rotation, e);
        out.fov = glm::mix(from_.fov, target.fov, e);
    }
    last_ = out;
    has_last_ = true;
    return out;
}

ScenePass::~ScenePass() {
    if (plain_.id) glDeleteProgram(plain_.id);
    if (effects_.id) glDeleteProgram(effects_.id);
    if (sky_program_) glDeleteProgram(sky_program_);
    for (auto& [shape, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (sky_vbo_) glDeleteBuffers(1, &sky_vbo_);
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
}

bool ScenePass::build(Program& program, const char* vertex, const char* fragment, std::string& error) {
    program.id = gl::build_program(vertex, fragment, error);
    if (!program.id) return false;
    program.view_proj = glGetUniformLocation(program.id, "u_view_proj");
    program.eye = glGetUniformLocation(program.id, "u_eye");
    program.light_dir = glGetUniformLocation(program.id, "u_light_dir");
    program.light_color = glGetUniformLocation(program.id, "u_light_color");
    program.sky = glGetUniformLocation(program.id, "u_sky");
    program.ground = glGetUniformLocation(program.id, "u_ground");
    program.fog_color = glGetUniformLocation(program.id, "u_fog_color");
    program.fog = glGetUniformLocation(program.id, "u_fog");
    return true;
}

bool ScenePass::init(std::string& error) {
    if (!build(plain_, kPlainVertex.c_str(), kPlainFragment, error)) return false;
    if (!build(effects_, kSceneVertex.c_str(), kSceneFragment, error)) return false;
    sky_program_ = gl::build_program(kSkyVertex, kSkyFragment, error);
    if (!sky_program_) return false;
    u_sky_top_ = glGetUniformLocation(sky_program_, "u_top");
    u_sky_horizon_ = glGetUniformLocation(sky_program_, "u_horizon");

    glGenBuffers(1, &instance_vbo_);
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule,
                            MeshShape::Plane, MeshShape::Quad}) {
        const MeshData data = make_mesh(shape);
        Gpu g;
        g.index_count = static_cast<GLsizei>(data.indices.size());
        g.radius = data.bounding_radius;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribDivisor(2 + i, 1);
        }
        meshes_[shape] = g;
    }
    glBindVertexArray(0);

    glGenVertexArrays(1, &sky_vao_);
    glBindVertexArray(sky_vao_);
    glGenBuffers(1, &sky_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, sky_vbo_);
    // Two bands, horizon colour up to just below the middle, then the gradient to the top.
    const float tri[] = {-1, -1,    1, -1,    1, -0.3f, -1, -1,    1, -0.3f, -1, -0.3f,
                         -1, -0.3f, 1, -0.3f, 1, 1,     -1, -0.3f, 1, 1,     -1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    const std::string e = gl::take_error();
    if (!e.empty()) {
        error = "scene set-up: " + e;
        return false;
    }
    return true;
}

void ScenePass::add(MeshShape shape, const glm::mat4& model, glm::vec4 color, glm::vec4 params) {
    Lists& lists = color.a < 0.999f                                        ? transparent_
                   : params.x > 0.0f || params.y > 0.0f || params.z > 0.0f ? effected_
                                                                           : opaque_;
    lists[shape].push_back({model, color, params});
}

void ScenePass::draw_sky(glm::vec3 horizon) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    const glm::vec3 top = glm::mix(horizon, glm::vec3(0.25f, 0.55f, 0.95f), 0.55f);
    glUniform3fv(u_sky_top_, 1, glm::value_ptr(top));
    glUniform3fv(u_sky_horizon_, 1, glm::value_ptr(horizon));
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 12);
    ++stats_.draw_calls;
}

void ScenePass::flush(Lists& lists, const Program& program, bool sort_front_to_back) {
    glUseProgram(program.id);
    const Lighting& l = lighting_;
    glUniformMatrix4fv(program.view_proj, 1, GL_FALSE, glm::value_ptr(l.view_proj));
    glUniform3fv(program.eye, 1, glm::value_ptr(l.eye));
    glUniform3fv(program.light_dir, 1, glm::value_ptr(l.light_dir));
    glUniform3fv(program.light_color, 1, glm::value_ptr(l.light_color));
    glUniform3fv(program.sky, 1, glm::value_ptr(l.sky));
    glUniform3fv(program.ground, 1, glm::value_ptr(l.ground));
    glUniform3fv(program.fog_color, 1, glm::value_ptr(l.fog_color));
    glUniform2f(program.fog, kFogStart, kFogEnd);
    for (auto& [shape, list] : lists) {
        if (list.empty()) continue;
        if (sort_front_to_back) {
            // Near first, so the depth test spares the pixels behind them.
            const glm::vec3 eye = l.eye;
            std::sort(list.begin(), list.end(), [eye](const Instance& a, const Instance& b) {
                const glm::vec3 da = glm::vec3(a.model[3]) - eye, db = glm::vec3(b.model[3]) - eye;
                return glm::dot(da, da) < glm::dot(db, db);
            });
        } else {
            const glm::vec3 eye = l.eye;
            std::sort(list.begin(), list.end(), [eye](const Instance& a, const Instance& b) {
                const glm::vec3 da = glm::vec3(a.model[3]) - eye, db = glm::vec3(b.model[3]) - eye;
                return glm::dot(da, da) > glm::dot(db, db);
            });
        }
        const Gpu& g = meshes_.at(shape);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        for (int i = 0; i < 4; ++i) {
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * i));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats_.draw_calls;
        list.clear();
    }
}

CameraBlend::Pose ScenePass::follow(const SceneIndex& scene, float real_dt) {
    CameraBlend::Pose target;
    if (Camera* camera = scene.camera) {
        target.position = camera->transform().position();
        target.rotation = camera->transform().rotation();
        target.fov = camera->effective_field_of_view();
    } else {
        target.position = {0, 8, -12};
        target.rotation = glm::quatLookAtLH(glm::normalize(-target.position), glm::vec3(0, 1, 0));
    }
    return blend_.step(scene.live ? scene.live->instance_id() : 0, target, real_dt);
}

void ScenePass::draw(const SceneIndex& scene, glm::ivec2 viewport, float real_dt) {
    stats_ = {};
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(std::max(viewport.y, 1));

    Camera* camera = scene.camera;
    glm::vec3 horizon(0.62f, 0.80f, 0.97f);
    float near_plane = 0.3f;
    if (camera) {
        near_plane = camera->effective_near();
        horizon = rgb(camera->backgroundColor);
    }
    const CameraBlend::Pose pose = follow(scene, real_dt);
    const float far_plane = camera ? std::min(camera->effective_far(), kFogEnd + 5.0f) : kFogEnd + 5.0f;

    const glm::mat4 view =
        glm::inverse(glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation));
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(pose.fov), aspect, near_plane, far_plane);
    const glm::mat4 view_proj = proj * view;
    const Frustum frustum(view_proj);

    draw_sky(horizon);

    // Renderers.
    for (Renderer* r : scene.renderers) {
        MeshShape shape = r->shape();
        if (shape == MeshShape::None) continue;
        const bool skinned = dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr;
        if (shape == MeshShape::Named) shape = MeshShape::Capsule;
        const MaterialLook look = look_of(r->shared_material().get());
        if (look.hidden()) continue;
        const glm::mat4& model = r->transform().local_to_world();
        const glm::vec3 centre(model[3]);
        const float radius = meshes_.at(shape).radius * max_scale(model);
        if (!frustum.sees(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        const glm::vec4 params(look.frost, look.dissolve, look.stone, look.glow);
        if (skinned) {
            // A soft shadow at the feet of animated models keeps the runner readable against the floor.
            const float height = glm::length(glm::vec3(model[1])) *
                                 (shape == MeshShape::Capsule || shape == MeshShape::Cylinder ? 1.0f : 0.5f);
            glm::mat4 shadow = glm::translate(glm::mat4(1.0f), centre - glm::vec3(0, height - 0.03f, 0));
            const float r =
                std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2]))) * 0.75f;
            shadow = glm::scale(shadow, glm::vec3(r, 0.01f, r));
            add(MeshShape::Cylinder, shadow, {0.0f, 0.0f, 0.05f, 0.25f}, {0, 0, 0, 1});
        }
        add(shape, model, look.color, params);
        ++stats_.drawn;
    }

    // Particle effects.
    std::vector<ParticlePiece> pieces;
    for (ParticleEffect* p : scene.particles) {
        if (!p->is_playing()) continue;
        ParticleEmitter e;
        e.kind = particle_kind(p->kind);
        e.position = p->transform().position();
        if (!frustum.sees(e.position, e.kind == ParticleKind::Snow ? 12.0f : 6.0f)) continue;
        e.elapsed = p->elapsed();
        e.duration = p->duration;
        e.color = {p->color.r, p->color.g, p->color.b, p->color.a};
        e.seed = p->instance_id();
        emit_particles(e, pieces);
    }
    for (const auto& piece : pieces) {
        (piece.color.a < 0.999f ? transparent_ : particles_)[piece.shape].push_back(
            {piece.model, piece.color, {0, 0, 0, 0.6f}});
    }
    stats_.particles = pieces.size();

    // Light.
    glm::vec3 light_dir = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    glm::vec3 light_color(1.0f, 0.96f, 0.88f);
    if (Light* light = scene.light) {
        const glm::vec3 d = light->direction();
        if (glm::length(d) > 1e-4f) light_dir = glm::normalize(d);
        light_color = rgb(light->color) * std::clamp(light->intensity, 0.0f, 4.0f);
    }

    lighting_.view_proj = view_proj;
    lighting_.eye = pose.position;
    lighting_.light_dir = light_dir;
    lighting_.light_color = light_color * 0.45f;
    lighting_.sky = glm::mix(horizon, glm::vec3(0.9f, 0.95f, 1.0f), 0.5f) * 0.72f;
    lighting_.ground = glm::vec3(0.55f, 0.53f, 0.58f);
    lighting_.fog_color = horizon;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    flush(opaque_, plain_, true);
    flush(effected_, effects_, true);
    glDisable(GL_CULL_FACE);  // flat particles show both sides; so do translucent things
    flush(particles_, plain_, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    flush(transparent_, plain_, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace fr
