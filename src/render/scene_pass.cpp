/*
 * Turns a SceneIndex into one drawn frame in two halves. prepare works out the view, the line of
 * sight and the light, sorts visible renderers and particle pieces into lists by how they are
 * drawn, and packs these into one instance array with a batch per mesh. submit uploads that array
 * and draws the batches, with shadows, sky and labels between them. Later steps read what earlier
 * ones left in lighting_, frustum_ and focal_px_, so set_view must run before anything that culls
 * or measures. init must have succeeded first, with the GL context current.
 */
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
#include "engine/media/virtual_camera.hpp"
#include "render/line_of_sight.hpp"
#include "render/material_look.hpp"
#include "render/particles.hpp"
#include "render/scene_index.hpp"
#include "render/view_frustum.hpp"
#include "shaders.hpp"

namespace fr {

namespace {

glm::vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

// The longest of the matrix's three axis columns, so a model scaled by (1, 3, 2) gives 3.
// Multiplied by a mesh's own radius it gives a sphere that holds the mesh at any rotation.
float max_scale(const glm::mat4& m) {
    return std::sqrt(
        std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                  glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// The fourth value, the glow, is left out on purpose of this test: glow alone does not send a
// thing to the effects program.
bool is_effected(glm::vec4 params) {
    return params.x > 0.0f || params.y > 0.0f || params.z > 0.0f;
}

bool is_round(MeshShape shape) {
    return shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Capsule;
}

// Shapes without an open side: seen from outside, only their front faces show.
bool is_closed(MeshShape shape) {
    return shape == MeshShape::Box || is_round(shape);
}

}  // namespace

// Eases from the pose last shown to the target whenever the live camera changes. The target is
// read afresh each frame, so a moving camera is still met exactly when the blend ends. Call it
// once per frame, as each call advances the time.
CameraBlend::Pose CameraBlend::step(std::uint64_t live_id, const Pose& target, float real_dt) {
    if (live_id != live_id_) {
        // A blend starts only between two real cameras, 0 meaning none, and only once a pose has
        // been shown. The first frame therefore has nothing to blend from and starts no blend.
        if (has_last_ && live_id_ != 0 && live_id != 0) {
            // Starts from the pose on screen, not from the old camera's own, so a second change in
            // the middle of a blend does not jump.
            from_ = last_;
            elapsed_ = 0;
        }
        live_id_ = live_id;
    }
    Pose out = target;
    if (elapsed_ < kBlendSeconds) {
        elapsed_ = std::min(kBlendSeconds, elapsed_ + std::max(real_dt, 0.0f));
        const float t = elapsed_ / kBlendSeconds;
        // Smoothstep: slow at both ends. A quarter of the way through, 0.0625 * 2.5 gives about
        // 0.16; halfway gives 0.5.
        const float e = t * t * (3.0f - 2.0f * t);
        out.position = glm::mix(from_.position, target.position, e);
        out.rotation = glm::slerp(from_.rotation, target.rotation, e);
        out.fov = glm::mix(from_.fov, target.fov, e);
    }
    last_ = out;
    has_last_ = true;
    return out;
}

// Deletes GL objects, so their context must be current. After forget_gl the names held here are
// zero and meshes_ is empty, which leaves these calls nothing to delete.
ScenePass::~ScenePass() {
    for (const Program* p : {&plain_, &deck_, &effects_, &sky_}) {
        if (p->id) glDeleteProgram(p->id);
    }
    for (auto& [shape, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (sky_vbo_) glDeleteBuffers(1, &sky_vbo_);
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
}

void ScenePass::forget_gl() {
    plain_ = {};
    deck_ = {};
    effects_ = {};
    sky_ = {};
    instance_vbo_ = sky_vao_ = sky_vbo_ = 0;
    instance_capacity_ = 0;
    meshes_.clear();
    labels_.forget_gl();
}

// Programs lack some of these uniforms, and glGetUniformLocation then gives -1. GL ignores a set
// to location -1, which lets one list of names serve every program. On failure the id stays 0 and
// error holds the reason.
bool ScenePass::build(Program& program, const std::string& vertex, const std::string& fragment,
                      std::string& error) {
    program.id = gl::build_program(vertex.c_str(), fragment.c_str(), error);
    if (!program.id) return false;
    program.view_proj = glGetUniformLocation(program.id, "u_view_proj");
    program.eye = glGetUniformLocation(program.id, "u_eye");
    program.light_dir = glGetUniformLocation(program.id, "u_light_dir");
    program.light_color = glGetUniformLocation(program.id, "u_light_color");
    program.sky = glGetUniformLocation(program.id, "u_sky");
    program.ground = glGetUniformLocation(program.id, "u_ground");
    program.fog = glGetUniformLocation(program.id, "u_fog");
    program.sky_top = glGetUniformLocation(program.id, "u_sky_top");
    program.sky_horizon = glGetUniformLocation(program.id, "u_sky_horizon");
    program.sea_horizon = glGetUniformLocation(program.id, "u_sea_horizon");
    program.sea_deep = glGetUniformLocation(program.id, "u_sea_deep");
    program.sun_dir = glGetUniformLocation(program.id, "u_sun_dir");
    program.exposure = glGetUniformLocation(program.id, "u_exposure");
    program.deck_edge = glGetUniformLocation(program.id, "u_deck_edge");
    program.half_width = glGetUniformLocation(program.id, "u_half_width");
    program.inverse_view_proj = glGetUniformLocation(program.id, "u_inverse_view_proj");
    return true;
}

bool ScenePass::init(const Font* font, GLuint atlas, std::string& error) {
    // The instance attributes, the backdrop and tone curve, and for the lit programs the light, go in front
    // of the programs' own text.
    const std::string vertex = std::string(shaders::scene_instance) + shaders::scene_look;
    // GLSL ES wants the version line before anything else, so it opens this shared prefix, and
    // fragment text appended to it must not carry a version line of its own.
    const std::string fragment =
        std::string("#version 300 es\nprecision highp float;\n") + shaders::scene_look;
    const std::string lit_vertex = vertex + shaders::scene_light;
    if (!build(plain_, lit_vertex + shaders::scene_plain_vert, shaders::scene_plain_frag, error))
        return false;
    if (!build(deck_, lit_vertex + shaders::scene_deck_vert, fragment + shaders::scene_deck_frag, error))
        return false;
    // The light text goes into the fragment stage here, where the plain and deck programs have it
    // in the vertex stage.
    if (!build(effects_, vertex + shaders::scene_effects_vert,
               fragment + shaders::scene_light + shaders::scene_effects_frag, error))
        return false;
    if (!build(sky_, shaders::sky_vert, fragment + shaders::sky_frag, error)) return false;
    if (!labels_.init(font, atlas, error)) return false;
    if (!shadows_.init(error)) return false;
    upload_meshes();
    upload_sky();
    const std::string e = gl::take_error();
    if (!e.empty()) {
        error = "scene set-up: " + e;
        return false;
    }
    return true;
}

// Lists the meshes to upload: one per detail for round shapes, a single one for the rest. That
// single one has detail value 0 while add asks for MeshDetail::Fine, so Fine must stay the value
// 0; otherwise meshes_.at in draw_list would throw.
std::vector<ScenePass::MeshKey> ScenePass::mesh_keys() {
    std::vector<MeshKey> keys;
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule,
                            MeshShape::Plane, MeshShape::Quad}) {
        for (int d = 0; d < (is_round(shape) ? kMeshDetails : 1); ++d) keys.push_back({shape, MeshDetail(d)});
    }
    return keys;
}

void ScenePass::upload_meshes() {
    // Every shape's vertex array also reads the one instance buffer; draw_list points it at a run.
    glGenBuffers(1, &instance_vbo_);
    for (const MeshKey key : mesh_keys()) {
        const MeshData data = make_mesh(key.shape, key.detail);
        Gpu g;
        g.index_count = static_cast<GLsizei>(data.indices.size());
        g.radius = data.bounding_radius;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        gl::float_attribute(0, 3, sizeof(MeshVertex), 0);
        gl::float_attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        glGenBuffers(1, &g.ibo);
        // The index buffer binding is stored in the bound vertex array, so this must happen while
        // g.vao is bound. The array buffer binding is not stored that way.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // Indices are 16 bits wide, matching GL_UNSIGNED_SHORT in draw_list, so one mesh can
        // address at most 65536 vertices.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        // Attributes 2 to 5 are the model matrix's columns, 6 the colour and 7 the parameters.
        // Divisor 1 moves them on once per instance instead of once per vertex; their offsets are
        // set in draw_list.
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribDivisor(2 + i, 1);
        }
        meshes_[key] = g;
        bound_radius_[static_cast<int>(key.shape)] = g.radius;
    }
    glBindVertexArray(0);
}

void ScenePass::upload_sky() {
    glGenVertexArrays(1, &sky_vao_);
    glBindVertexArray(sky_vao_);
    glGenBuffers(1, &sky_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, sky_vbo_);
    // The whole view; the program works out each pixel's direction.
    const float tri[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    gl::float_attribute(0, 2, 0, 0);
    glBindVertexArray(0);
}

// On-screen radius in pixels, used to choose a mesh detail. A sphere scaled by 2 has radius 1; 10
// units away with a focal length of 500 pixels it covers 50. The floor on the distance avoids a
// division by zero when the eye sits at the centre.
float ScenePass::round_radius_px(MeshShape shape, const glm::mat4& model) const {
    // The radius about the axis of revolution: what makes the outline look round or faceted (a long
    // capsule is no more faceted than a short one of the same girth).
    float radius = 0.5f * max_scale(model);
    if (shape != MeshShape::Sphere) {
        radius = 0.5f * std::sqrt(std::max(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                           glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))));
    }
    return radius * focal_px_ / std::max(glm::length(glm::vec3(model[3]) - lighting_.eye), 1e-3f);
}

// Files one instance under its list and mesh. Only round shapes choose a detail by size on screen,
// so flat-sided ones share a single batch per list at any distance.
void ScenePass::add(List list, MeshShape shape, const glm::mat4& model, glm::vec4 color, glm::vec4 params) {
    const MeshDetail detail =
        is_round(shape) ? mesh_detail_for(round_radius_px(shape, model)) : MeshDetail::Fine;
    lists_[list][{shape, detail}].push_back({model, color, params});
}

bool ScenePass::sees(glm::vec3 c, float r) const {
    return sphere_in_view(frustum_, c, r);
}

// Builds the camera's target pose, adds the feel on top and passes it through the blend. The order
// matters: the look is aimed from the pushed position, and the shake comes after it, so a shake
// moves the eye without turning the view.
CameraBlend::Pose ScenePass::follow(const SceneIndex& scene, float real_dt) {
    CameraBlend::Pose target;
    if (Camera* camera = scene.camera) {
        target.position = camera->transform().position();
        target.rotation = camera->transform().rotation();
        target.fov = camera->effective_field_of_view();
        // The moment's feel, drawn only (the camera's own pose is what the game reads).
        const Camera::Feel& feel = camera->feel;
        // The push goes toward the focus but covers at most 60 % of the way, so the eye never
        // reaches it: with the focus 10 units off, a push of 8 moves 6. A negative push backs
        // away.
        if (feel.has_focus && feel.push != 0.0f) {
            const glm::vec3 to = feel.focus - target.position;
            const float length = glm::length(to);
            if (length > 1e-3f) target.position += to * (std::min(feel.push, length * 0.6f) / length);
        }
        if (feel.has_look) {
            const glm::vec3 to = feel.look - target.position;
            const float length = glm::length(to);
            // A direction within about 2.6 degrees of vertical is skipped, because the up vector
            // would then be nearly parallel to it and leave the roll undefined.
            if (length > 1e-3f && std::abs(to.y) < length * 0.999f)
                target.rotation = glm::quatLookAtLH(to / length, glm::vec3(0, 1, 0));
        }
        // One test covers three values: a NaN or an infinity in any of them makes the sum
        // non-finite.
        if (std::isfinite(feel.shake.x + feel.shake.y + feel.shake.z)) target.position += feel.shake;
        // The limits keep the half angle's tangent above zero and finite, which the projection and
        // focal_px_ both divide by or scale with.
        if (std::isfinite(feel.fov_kick)) target.fov = std::clamp(target.fov + feel.fov_kick, 1.0f, 179.0f);
    } else {
        // With no camera the view looks at the origin from above and behind.
        target.position = {0, 8, -12};
        target.rotation = glm::quatLookAtLH(glm::normalize(-target.position), glm::vec3(0, 1, 0));
    }
    return blend_.step(scene.live ? scene.live->instance_id() : 0, target, real_dt);
}

// Sets what the rest of prepare measures against: eye, projection, focal length, line of sight and
// frustum. It also sets horizon_, which set_light reads for the fog and the sky light.
void ScenePass::set_view(const SceneIndex& scene, glm::ivec2 viewport, float real_dt) {
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(std::max(viewport.y, 1));
    Camera* camera = scene.camera;
    horizon_ = camera ? rgb(camera->backgroundColor) : glm::vec3(0.62f, 0.80f, 0.97f);
    const float near_plane = camera ? camera->effective_near() : 0.3f;
    // The far plane stops 5 units past the end of the fog, however far the camera's own reaches; a
    // nearer camera limit is kept.
    const float far_plane = camera ? std::min(camera->effective_far(), kFogEnd + 5.0f) : kFogEnd + 5.0f;
    const CameraBlend::Pose pose = follow(scene, real_dt);
    // The inverse of the camera's placement. It is built from position and rotation alone, so a
    // scale on the camera's object has no effect on the view.
    const glm::mat4 view =
        glm::inverse(glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation));
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(pose.fov), aspect, near_plane, far_plane);
    lighting_.view_proj = proj * view;
    lighting_.eye = pose.position;
    lighting_.right = pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    // Pixels covered by one unit at distance one. For a height of 1080 and a 60 degree view, 540 /
    // tan(30) is about 935, so a unit 10 away covers about 94 pixels. It uses the shown height, so
    // mesh detail does not change with the scene's render scale.
    focal_px_ =
        static_cast<float>(std::max(shown_height_, 1)) * 0.5f / std::tan(glm::radians(pose.fov) * 0.5f);
    sight_.reset();
    if (camera && camera->feel.has_focus) {
        sight_ = Sight{pose.position, camera->feel.focus, std::max(camera->feel.focus_radius, 0.0f)};
    }

    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's last
    // row plus or minus another row. glm stores columns, hence the transpose. The pairs come out
    // as left and right, bottom and top, near and far.
    const glm::mat4 t = glm::transpose(lighting_.view_proj);
    for (int i = 0; i < 3; ++i) {
        frustum_[2 * i] = t[3] + t[i];
        frustum_[2 * i + 1] = t[3] - t[i];
    }
    // With unit normals a plane's value at a point is a distance in world units, which can be
    // compared with a sphere's radius.
    for (auto& p : frustum_) p /= glm::length(glm::vec3(p));
}

// Needs horizon_ from set_view. Without a light the default sun applies; a light whose direction
// is almost zero keeps the default direction but still gives its colour.
void ScenePass::set_light(const SceneIndex& scene) {
    glm::vec3 light_dir = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    glm::vec3 light_color(1.0f, 0.96f, 0.88f);
    if (Light* light = scene.light) {
        const glm::vec3 d = light->direction();
        if (glm::length(d) > 1e-4f) light_dir = glm::normalize(d);
        light_color = rgb(light->color) * std::clamp(light->intensity, 0.0f, 4.0f);
    }
    lighting_.light_dir = light_dir;
    lighting_.light_color = light_color * 0.45f;
    lighting_.sky = glm::mix(horizon_, glm::vec3(0.9f, 0.95f, 1.0f), 0.5f) * 0.72f;
    lighting_.ground = glm::vec3(0.55f, 0.53f, 0.58f);
    lighting_.fog_color = horizon_;
}

// Runs its tests from cheap to dear: the bounding sphere, then the material, then the line of
// sight. Each renderer left over goes to exactly one list.
void ScenePass::collect_renderers(const SceneIndex& scene) {
    // Most renderers share a handful of materials, and nothing writes one while the frame is drawn.
    looks_.clear();
    const float* bound_radius = bound_radius_;
    for (Renderer* r : scene.renderers) {
        MeshShape shape = r->shape();
        if (shape == MeshShape::None) continue;
        // A named mesh has no geometry of its own here, so a capsule stands in for it.
        if (shape == MeshShape::Named) shape = MeshShape::Capsule;
        // Where it is first: most of a level is out of view, and its material need not be looked at.
        const glm::mat4& model = r->transform().local_to_world();
        const glm::vec3 centre(model[3]);
        const float bound = bound_radius[static_cast<int>(shape)] * max_scale(model);
        const float distance = glm::length(centre - lighting_.eye);
        // The size test is multiplied out instead of dividing by the distance, so a thing centred
        // on the eye is kept without a special case. With a bound of 0.5, a focal length of 900
        // and a distance of 300 it compares 450 with 300 * kSmallestPixels, that is, a radius of
        // 1.5 pixels.
        if (!sees(centre, bound) || bound * focal_px_ < kSmallestPixels * distance) {
            ++stats_.culled;
            continue;
        }
        const auto& materials = r->shared_materials();
        const Material* material = materials.empty() ? nullptr : materials.front().get();
        const MaterialLook& look = look_for(material);
        if (look.hidden()) continue;
        if (sight_ && sight_->blocked(centre, bound, model, shape)) {
            ++stats_.culled;
            continue;
        }
        const glm::vec4 params(look.frost, look.dissolve, look.stone, look.glow);
        // The first match wins: transparency comes before effects, and effects before the deck
        // look. A deck that is dissolving is therefore drawn by the effects program, and a
        // see-through one is blended.
        const List list = look.see_through()    ? kBlended
                          : is_effected(params) ? kEffected
                          : look.deck           ? kDeck
                                                : kOpaque;
        // Only a plain opaque coin gets the spin and rim. One that is fading or dissolving stays
        // an ordinary mesh in its own list.
        if (material && material->name() == "Coin" && list == kOpaque) {
            add_coin(model, look.color, params);
            ++stats_.drawn;
            continue;
        }
        add(list, shape, model, look.color, params);
        ++stats_.drawn;
    }
}

// Returns the look of a material, worked out once per frame; null is a key like any other. The
// reference points into looks_, which may grow on the next call, so it must not be kept beyond
// that.
const MaterialLook& ScenePass::look_for(const Material* material) {
    // A frame has a few dozen materials, and renderers of one material often come one after another.
    if (last_look_ < looks_.size() && looks_[last_look_].first == material) return looks_[last_look_].second;
    for (std::size_t i = 0; i < looks_.size(); ++i) {
        if (looks_[i].first == material) {
            last_look_ = i;
            return looks_[i].second;
        }
    }
    // Taken before the append, so it is the index the new entry will have.
    last_look_ = looks_.size();
    looks_.emplace_back(material, look_of(material));
    return looks_.back().second;
}

void ScenePass::add_coin(const glm::mat4& model, glm::vec4 color, glm::vec4 params) {
    // Coins turn about world up (each at its own phase) and catch a warm highlight as their face swings
    // toward the eye; a raised, brighter face inside the rim makes a coin read as a coin, not a disc.
    const glm::vec3 centre(model[3]);
    // Three radians a second is a turn in about 2.1 s. The phase comes from the position, so two
    // coins one unit apart in x are 0.7 radians out of step and a row ripples instead of turning
    // as one.
    const float angle = clock_ * 3.0f + centre.x * 0.7f + centre.z * 1.3f;
    // Read from the right: after the model matrix, the centre moves to the origin, turns and moves
    // back, so the coin spins in place.
    const glm::mat4 spin = glm::translate(glm::mat4(1.0f), centre) *
                           glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)) *
                           glm::translate(glm::mat4(1.0f), -centre) * model;
    // Column 1 is the cylinder's axis, which points out of the coin's face. The tiny offsets here
    // and below keep a zero vector from being normalised.
    const glm::vec3 face = glm::normalize(glm::vec3(spin[1]) + glm::vec3(0.0f, 1e-4f, 0.0f));
    const glm::vec3 to_eye = glm::normalize(lighting_.eye - centre + glm::vec3(0.0f, 1e-4f, 0.0f));
    const float facing = std::abs(glm::dot(face, to_eye));
    // The sixth power makes the glint narrow: a facing of 0.9 gives 0.53, while 0.5 gives under
    // 0.02.
    const float shine = std::pow(facing, 6.0f);
    const glm::vec4 warm(1.0f, 0.93f, 0.62f, color.a);
    const glm::vec4 face_color = glm::mix(color, warm, 0.25f + 0.6f * shine);
    // A far coin is a few pixels across: its rim would not read, so it is one disc in the face's colour.
    if (!(round_radius_px(MeshShape::Cylinder, model) >= kCoinRimPixels)) {
        add(kOpaque, MeshShape::Cylinder, spin, face_color, params);
        return;
    }
    const glm::vec4 rim = glm::mix(color * glm::vec4(0.82f, 0.72f, 0.5f, 1.0f), warm, 0.35f * shine);
    add(kOpaque, MeshShape::Cylinder, spin, rim, params);
    // The inner disc is narrower, so the rim shows around it, and 1.35 times as thick, so its
    // faces stand clear of the rim's and do not fight with them in the depth test.
    const glm::mat4 inner = spin * glm::scale(glm::mat4(1.0f), glm::vec3(0.74f, 1.35f, 0.74f));
    add(kOpaque, MeshShape::Cylinder, inner, face_color, params);
}

// True when a shape should be left out because it hides the focus or crowds the lens. Things
// around the focus are spared if they are not too large: with keep 1 and a radius of 2, a centre
// within 1.5 of the focus stays, while a radius of 4 or more loses that exemption and goes to the
// exact test.
bool ScenePass::Sight::blocked(glm::vec3 centre, float radius, const glm::mat4& model,
                               MeshShape shape) const {
    // Cheap first: the bounding sphere must reach the line of sight at all.
    const glm::vec3 to = focus - eye;
    const float length2 = glm::dot(to, to);
    // An eye on top of the focus leaves no line to block. Written as a negation, the test also
    // returns here when the length is NaN.
    if (!(length2 > 1e-6f)) return false;
    // Near the lens, nearer than the focus and up at its height (the finish arch over the finale shot, a
    // coin in a corner of the start shot): it would fill a third of the frame with one colour.
    if (glm::length(centre - eye) - radius < kNearClear) {
        glm::vec3 nearest_point{0.0f};
        const float d = distance_to_shape(model, shape, eye, &nearest_point);
        // The deck under the shot stays: only what reaches up to the focus's height is in the way.
        if (d < kNearClear && d < std::sqrt(length2) - 0.5f && nearest_point.y > focus.y - 0.5f) return true;
    }
    // The place along the line nearest to the centre, 0 at the eye and 1 at the focus. The clamp
    // keeps things behind the eye or beyond the focus from being measured against the line's
    // extension.
    const float t = std::clamp(glm::dot(centre - eye, to) / length2, 0.0f, 1.0f);
    const glm::vec3 nearest = eye + to * t;
    if (glm::length(centre - nearest) > radius) return false;
    // What holds the focus itself (the runner, the floor under it) stays.
    if (glm::length(centre - focus) < keep + radius * 0.25f && radius < keep * 4.0f) return false;
    return blocks_view(model, shape, eye, focus, keep);
}

// Builds the pieces of the playing effects into one shared list, then culls and files them one by
// one. The list is a member, so its storage is reused from frame to frame.
void ScenePass::collect_particles(const SceneIndex& scene) {
    std::vector<ParticlePiece>& pieces = pieces_;
    pieces.clear();
    for (ParticleEffect* p : scene.particles) {
        if (!p->is_playing()) continue;
        ParticleEmitter e;
        e.kind = particle_kind(p->kind);
        e.position = p->transform().position();
        // Drops a whole effect by a rough sphere before any piece is made. Snow gets the larger
        // one because its flakes spread 9 units to each side.
        if (!sees(e.position, e.kind == ParticleKind::Snow ? 12.0f : 6.0f)) continue;
        e.elapsed = p->elapsed();
        e.duration = p->duration;
        e.color = {p->color.r, p->color.g, p->color.b, p->color.a};
        // The id stays the same while the effect lives, so its pieces keep their paths between
        // frames, and two effects of one kind look different.
        e.seed = p->instance_id();
        emit_particles(e, pieces);
    }
    // Pieces fade out through their alpha. A burst flies out of the view in bits: what is wholly outside
    // it would only cost the rasteriser's set-up.
    std::size_t drawn = 0;
    for (const auto& piece : pieces) {
        const float bound = bound_radius_[static_cast<int>(piece.shape)] * max_scale(piece.model);
        if (!sees(glm::vec3(piece.model[3]), bound)) continue;
        // An opaque closed piece draws with the opaque shapes, in their batches; flat ones show both sides.
        const List list = piece.color.a < 0.999f   ? kBlended
                          : is_closed(piece.shape) ? kOpaque
                                                   : kParticles;
        // The first three parameters are zero, so no effect applies; the last is a fixed glow.
        add(list, piece.shape, piece.model, piece.color, {0, 0, 0, 0.6f});
        ++drawn;
    }
    stats_.particles = drawn;
}

// Flattens the lists into instances_ and records each mesh's run as a batch. Sorting is within a
// run, since a run is drawn by one call. Clearing the items here leaves the lists empty for the
// next frame while their map entries remain.
void ScenePass::pack_instances() {
    instances_.clear();
    const glm::vec3 eye = lighting_.eye;
    auto distance2 = [eye](const Instance& i) {
        const glm::vec3 d = glm::vec3(i.model[3]) - eye;
        return glm::dot(d, d);
    };
    for (int list = 0; list < kLists; ++list) {
        batches_[list].clear();
        for (auto& [mesh, items] : lists_[list]) {
            if (items.empty()) continue;
            if (list == kBlended) {
                // Far first, so nearer see-through things blend over them.
                std::sort(items.begin(), items.end(),
                          [&](const Instance& a, const Instance& b) { return distance2(a) > distance2(b); });
            } else {
                // Near first, so the depth test spares the pixels behind them.
                std::sort(items.begin(), items.end(),
                          [&](const Instance& a, const Instance& b) { return distance2(a) < distance2(b); });
            }
            // The start must be read before the insert. Three boxes followed by five spheres give
            // runs starting at 0 and 3, with counts 3 and 5.
            batches_[list].push_back({mesh, instances_.size(), items.size()});
            instances_.insert(instances_.end(), items.begin(), items.end());
            items.clear();
        }
    }
}

// Must come before draw_list, whose offsets point into this buffer. Capacity grows by at least
// half, so a slowly growing scene does not change its size each frame: from 1000, a need of 1100
// gives 1500 and a need of 2000 gives 2000.
void ScenePass::upload_instances() {
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    if (instances_.size() > instance_capacity_)
        instance_capacity_ = std::max(instances_.size(), instance_capacity_ + instance_capacity_ / 2);
    // Fresh storage of the same size each frame (the driver may still be reading last frame's), then
    // this frame's instances in one copy.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                    instances_.data());
}

void ScenePass::use(const Program& program) {
    // Bound on each call, even when the uniforms are already set, because another program may have
    // been bound since.
    glUseProgram(program.id);
    // A program keeps its uniforms: they are set once a frame (each set makes the driver take a fresh
    // copy of the constants at the next draw).
    if (program.set_in_frame == frame_) return;
    program.set_in_frame = frame_;
    const Lighting& l = lighting_;
    glUniformMatrix4fv(program.view_proj, 1, GL_FALSE, glm::value_ptr(l.view_proj));
    glUniform3fv(program.eye, 1, glm::value_ptr(l.eye));
    glUniform3fv(program.light_dir, 1, glm::value_ptr(l.light_dir));
    glUniform3fv(program.light_color, 1, glm::value_ptr(l.light_color));
    glUniform3fv(program.sky, 1, glm::value_ptr(l.sky));
    glUniform3fv(program.ground, 1, glm::value_ptr(l.ground));
    glUniform2f(program.fog, kFogStart, kFogEnd);
    glUniform3fv(program.sky_top, 1, glm::value_ptr(kSkyTop));
    glUniform3fv(program.sky_horizon, 1, glm::value_ptr(horizon_));
    glUniform3fv(program.sea_horizon, 1, glm::value_ptr(kSeaHorizon));
    glUniform3fv(program.sea_deep, 1, glm::value_ptr(kSeaDeep));
    // The light's direction points away from the sun, so the sign is turned to point toward it.
    glUniform3fv(program.sun_dir, 1, glm::value_ptr(-l.light_dir));
    glUniform1f(program.exposure, kExposure);
    if (program.deck_edge >= 0) glUniform3fv(program.deck_edge, 1, glm::value_ptr(kDeckEdge));
    if (program.half_width >= 0) glUniform1f(program.half_width, kDeckHalfWidth);
    // Checked first so that the matrix is inverted only for a program that reads it.
    if (program.inverse_view_proj >= 0) {
        glUniformMatrix4fv(program.inverse_view_proj, 1, GL_FALSE, glm::value_ptr(glm::inverse(l.view_proj)));
    }
}

void ScenePass::draw_list(List list, const Program& program) {
    if (batches_[list].empty()) return;
    use(program);
    // glVertexAttribPointer records whichever array buffer is bound at the call, so the instance
    // buffer must be bound before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    for (const Batch& b : batches_[list]) {
        const Gpu& g = meshes_.at(b.mesh);
        glBindVertexArray(g.vao);
        // ES 3 has no base instance: the run's start goes into the attribute offsets.
        const std::size_t base = b.first * sizeof(Instance);
        // A matrix attribute takes four locations, one column each, so the model fills 2 to 5.
        for (int i = 0; i < 4; ++i) {
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + sizeof(glm::vec4) * i));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++stats_.draw_calls;
        stats_.triangles += static_cast<std::size_t>(g.index_count / 3) * b.count;
    }
}

void ScenePass::draw_sky() {
    glDepthMask(GL_FALSE);
    use(sky_);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.draw_calls;
}

ShadowView ScenePass::shadow_view() const {
    ShadowView view;
    view.view_proj = lighting_.view_proj;
    view.eye = lighting_.eye;
    view.fog = {kFogStart, kFogEnd};
    view.frustum = frustum_;
    return view;
}

// Complete only after set_light, which fills in the fog colour; the other values come from
// set_view.
LabelView ScenePass::label_view() const {
    LabelView view;
    view.view_proj = lighting_.view_proj;
    view.eye = lighting_.eye;
    view.right = lighting_.right;
    view.fog_color = lighting_.fog_color;
    view.fog = {kFogStart, kFogEnd};
    view.frustum = frustum_;
    return view;
}

void ScenePass::draw_shadows() {
    // On the opaque floor, under everything see-through.
    if (!stats_.shadows) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    shadows_.draw(shadow_view());
    ++stats_.draw_calls;
    // Depth writes come back on and blending goes off, because the opaque flat particles are drawn
    // next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Order matters: opaque things fill the depth buffer first, shadows darken them, the sky follows,
// and labels and blended things come last so that what they let through is already drawn.
void ScenePass::draw_lists() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise triangles count as front faces, so the meshes must wind that way seen from
    // outside, or culling would remove their outer sides.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    draw_list(kOpaque, plain_);
    draw_list(kDeck, deck_);
    draw_list(kEffected, effects_);
    glDisable(GL_CULL_FACE);  // flat particles show both sides; so do see-through things and labels
    draw_shadows();
    draw_list(kParticles, plain_);
    draw_sky();  // leaves depth writes off
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (stats_.labels) {
        labels_.draw(label_view());
        ++stats_.draw_calls;
    }
    draw_list(kBlended, plain_);
    // Turned back on after draw_sky: glClear leaves the depth buffer untouched while depth writes
    // are off, so the next clear would otherwise have no effect on it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Does the frame's processor-side work in a fixed order: view, light, collecting, packing, then
// shadows and labels, which take their views from the first two. Raising frame_ makes each program
// set its uniforms again on first use. A shown_height of zero or less means the viewport's own
// height.
void ScenePass::prepare(const SceneIndex& scene, glm::ivec2 viewport, float real_dt, int shown_height) {
    stats_ = {};
    ++frame_;
    shown_height_ = shown_height > 0 ? shown_height : viewport.y;
    clock_ += std::max(real_dt, 0.0f);
    set_view(scene, viewport, real_dt);
    set_light(scene);
    collect_renderers(scene);
    collect_particles(scene);
    pack_instances();
    stats_.shadows = shadows_.gather(scene.shadows, shadow_view());
    stats_.labels = labels_.gather(scene.labels, label_view());
}

// Draws what the last prepare packed, so prepare must have run for this frame.
void ScenePass::submit() {
    upload_instances();
    draw_lists();
}

void ScenePass::draw(const SceneIndex& scene, glm::ivec2 viewport, float real_dt, int shown_height) {
    prepare(scene, viewport, real_dt, shown_height);
    submit();
}

}  // namespace fr
