// ScenePass: draws the 3D scene from the main camera: every active mesh and skinned mesh renderer with
// its material look (colour, frost, stone, dissolve; see material_look.hpp), one directional light with
// sky/ground ambient, distance fog, the playing particle effects, soft contact shadows on the floor
// (contact_shadows.hpp), the labels that stand in the world (world_labels.hpp) and a sky gradient behind
// it all. Renderers of one shape go in one instanced draw.
//
// The view: the main camera's pose, which the camera brain puts at the live virtual camera; when the live
// virtual camera changes, the pass eases from the pose it showed last to the new view over kBlendSeconds
// of real time (the game itself sees the cut the brain made). Without a camera it looks at the origin.
//
// A frame: collect what the view sees into lists (opaque, under an effect, flat particles, blended; an opaque
// closed particle piece goes with the opaque shapes), pack them
// into the one instance buffer (sized to the largest frame so far, filled once a frame), then draw the
// opaque lists front to back, the sky where nothing covers it (under the depth test), the labels and the
// blended list back to front without writing depth.
//
// The camera's feel (camera.hpp) is added to the view here, and with a focus set, shapes that stand on
// the line of sight to it are not drawn (line_of_sight.hpp).
//
// Choices: behind everything lies a backdrop (shaders/scene_look.glsl): the sky, from the camera's
// background colour at the horizon up to kSkyTop, over a deep sea below the horizon that reaches to it;
// the fog fades each thing towards the backdrop behind it, so the sea beside the track stays blue. Lit
// colours go through a filmic tone curve at kExposure (the deck sits near 88% grey). Fog ends at kFogEnd
// and nothing beyond it is drawn (that is also the cull distance); the deck (a material named for it, see
// material_look.hpp) draws with tile seams, lane lines and rims of kDeckEdge; renderers are culled by a
// bounding sphere, also when it is under kSmallestPixels on screen; round shapes take the level of detail
// their size on screen asks for (meshes.hpp), and a coin under kCoinRimPixels is one disc; plain objects are
// lit per vertex, objects under an effect (frost, stone, dissolve) per pixel; a material is opaque unless it
// says it is blended (its alpha byte alone never makes it see-through), and blended ones draw without
// effects. Without a light, a warm sun from above and behind the left shoulder lights the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/contact_shadows.hpp"
#include "render/font.hpp"
#include "render/gl.hpp"
#include "render/material_look.hpp"
#include "render/meshes.hpp"
#include "render/particles.hpp"
#include "render/world_labels.hpp"

namespace fr {

class Engine;
struct SceneIndex;

struct SceneStats {
    std::size_t drawn = 0;   // renderer instances sent to the GPU
    std::size_t culled = 0;  // renderers left out by the view
    std::size_t particles = 0;
    std::size_t labels = 0;   // glyphs of the labels in the world
    std::size_t shadows = 0;  // contact shadows on the floor
    std::size_t draw_calls = 0;
    std::size_t triangles = 0;  // of the instanced meshes, before back faces are culled
};

// The eased switch between two camera poses.
class CameraBlend {
public:
    static constexpr float kBlendSeconds = 0.8f;
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        float fov = 60.0f;
    };
    // `live_id` names the live virtual camera (0 for none); a change starts a blend from the last output.
    Pose step(std::uint64_t live_id, const Pose& target, float real_dt);
    bool blending() const { return elapsed_ < kBlendSeconds && has_last_; }

private:
    std::uint64_t live_id_ = 0;
    bool has_last_ = false;
    Pose from_, last_;
    float elapsed_ = kBlendSeconds;
};

class ScenePass {
public:
    static constexpr float kFogStart = 35.0f;
    static constexpr float kFogEnd = 110.0f;
    static constexpr float kExposure = 1.0f;
    static constexpr float kCoinRimPixels = 10.0f;   // a coin smaller on screen (radius) is one plain disc
    static constexpr float kSmallestPixels = 0.75f;  // a bound smaller on screen (radius) is not drawn
    static constexpr float kDeckHalfWidth = 2.0f;    // the deck tiles' half width across the track
    static constexpr glm::vec3 kSkyTop{0.353f, 0.659f, 0.941f};    // #5aa8f0
    static constexpr glm::vec3 kSeaHorizon{0.29f, 0.56f, 0.80f};   // the light band far out
    static constexpr glm::vec3 kSeaDeep{0.122f, 0.373f, 0.62f};    // #1f5f9e
    static constexpr glm::vec3 kDeckEdge{0.561f, 0.722f, 0.847f};  // #8fb8d8

    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // The font and its atlas texture draw the labels in the world (none without a font).
    bool init(const Font* font, GLuint atlas, std::string& error);
    // After the GL context was lost: forgets every GL name without deleting it (the context that made
    // them is gone), so init can run again on the new one. Every GL name the pass keeps is dropped here.
    void forget_gl();
    // Draws into the current framebuffer's viewport of this size (pixels). `shown_height` is how many
    // pixels tall the picture is on screen (0: the viewport's own): sizes on screen (levels of detail,
    // what is too small to draw) are measured there, so a scene drawn smaller and stretched keeps its
    // round outlines.
    void draw(const SceneIndex& scene, glm::ivec2 viewport, float real_dt, int shown_height = 0);
    // draw() in two halves: prepare() works out what this frame draws without touching GL (so it may run
    // on another thread while GL is busy), submit() sends it into the current framebuffer and reads
    // nothing of the scene (so other threads may read the scene meanwhile). Each prepare() is followed by
    // one submit().
    void prepare(const SceneIndex& scene, glm::ivec2 viewport, float real_dt, int shown_height = 0);
    void submit();
    // The eye the next frame shows, advancing the blend; draw() calls it, and a frame that is not drawn
    // should too, so the blend keeps time.
    CameraBlend::Pose follow(const SceneIndex& scene, float real_dt);
    const SceneStats& stats() const { return stats_; }
    // The last drawn view's world-to-clip matrix (with the camera's feel), for probes of what is seen.
    const glm::mat4& view_proj() const { return lighting_.view_proj; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 params;  // frost, dissolve, stone, unlit
    };
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
        float radius = 1;
    };
    struct Program {
        GLuint id = 0;
        GLint view_proj = -1, eye = -1, light_dir = -1, light_color = -1, sky = -1, ground = -1, fog = -1;
        GLint sky_top = -1, sky_horizon = -1, sea_horizon = -1, sea_deep = -1, sun_dir = -1, exposure = -1;
        GLint deck_edge = -1, half_width = -1, inverse_view_proj = -1;
        mutable std::uint64_t set_in_frame = 0;  // the frame its uniforms were last set in
    };
    struct Lighting {
        glm::mat4 view_proj{1.0f};
        glm::vec3 eye{0.0f}, right{1.0f, 0.0f, 0.0f}, light_dir{0.0f, -1.0f, 0.0f}, light_color{1.0f},
            sky{0.5f}, ground{0.5f}, fog_color{0.7f};
    };
    // The lists of a frame, in drawing order.
    enum List { kOpaque, kDeck, kEffected, kParticles, kBlended, kLists };
    // A mesh at one level of detail (boxes, planes and quads have only the fine one).
    struct MeshKey {
        MeshShape shape;
        MeshDetail detail;
        auto operator<=>(const MeshKey&) const = default;
    };
    // One instanced draw: a run of the instance buffer.
    struct Batch {
        MeshKey mesh;
        std::size_t first, count;
    };
    using Shapes = std::map<MeshKey, std::vector<Instance>>;

    static std::vector<MeshKey> mesh_keys();
    void upload_meshes();
    void upload_sky();
    // The steps of a frame.
    void set_view(const SceneIndex& scene, glm::ivec2 viewport, float real_dt);
    void set_light(const SceneIndex& scene);
    void collect_renderers(const SceneIndex& scene);
    void collect_particles(const SceneIndex& scene);
    void pack_instances();
    void upload_instances();
    void draw_lists();
    void draw_list(List list, const Program& program);
    void draw_sky();
    void draw_shadows();
    ShadowView shadow_view() const;
    LabelView label_view() const;

    void add(List list, MeshShape shape, const glm::mat4& model, glm::vec4 color, glm::vec4 params);
    void add_coin(const glm::mat4& model, glm::vec4 color, glm::vec4 params);
    // This frame's look of a material, worked out at its first use.
    const MaterialLook& look_for(const Material* material);
    void use(const Program& program);
    bool sees(glm::vec3 centre, float radius) const;
    // The radius of a round shape about its axis on screen, in pixels.
    float round_radius_px(MeshShape shape, const glm::mat4& model) const;
    static bool build(Program& program, const std::string& vertex, const std::string& fragment,
                      std::string& error);

    Program plain_, deck_, effects_, sky_;
    GLuint instance_vbo_ = 0, sky_vao_ = 0, sky_vbo_ = 0;
    std::size_t instance_capacity_ = 0;  // instances the buffer holds
    std::map<MeshKey, Gpu> meshes_;
    Shapes lists_[kLists];
    std::vector<Batch> batches_[kLists];
    std::vector<Instance> instances_;                          // this frame's, in buffer order
    std::vector<ParticlePiece> pieces_;                        // this frame's particles
    float bound_radius_[static_cast<int>(MeshShape::Named) + 1] = {};  // of each shape's mesh
    std::vector<std::pair<const Material*, MaterialLook>> looks_;  // this frame's, by material
    std::size_t last_look_ = 0;                                     // the one found last
    glm::vec4 frustum_[6]{};                                   // inward planes of this frame's view
    float focal_px_ = 1.0f;  // pixels on screen per metre at one metre from the eye
    int shown_height_ = 0;
    glm::vec3 horizon_{0.62f, 0.80f, 0.97f};
    // The camera's focus this frame: shapes on the line from the eye to it are left out.
    struct Sight {
        static constexpr float kNearClear = 4.5f;  // metres from the eye
        glm::vec3 eye, focus;
        float keep;
        bool blocked(glm::vec3 centre, float radius, const glm::mat4& model, MeshShape shape) const;
    };
    std::optional<Sight> sight_;
    float clock_ = 0.0f;  // seconds of drawn frames: the coins' spin
    std::uint64_t frame_ = 0;  // drawn frames, counted from 1
    Lighting lighting_;
    CameraBlend blend_;
    WorldLabels labels_;
    ContactShadows shadows_;
    SceneStats stats_;
};

}  // namespace fr
