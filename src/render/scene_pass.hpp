// ScenePass: draws the 3D scene from the main camera: a sky gradient, every active mesh and skinned
// mesh renderer with its material look (colour, frost, stone, dissolve; see material_look.hpp), one
// directional light with sky/ground ambient, distance fog, the playing particle effects and a soft blob
// shadow under skinned models. Renderers of one shape go in one instanced draw.
//
// The view: the main camera's pose, which the camera brain puts at the live virtual camera; when the live
// virtual camera changes, the pass eases from the pose it showed last to the new view over kBlendSeconds
// of real time (the game itself sees the cut the brain made). Without a camera it looks at the origin.
//
// Choices: the fog colour is the camera's background colour, fog ends at kFogEnd and nothing beyond it is
// drawn (that is also the cull distance); renderers are culled by a bounding sphere; plain objects are lit
// per vertex and drawn front to back, objects under an effect (frost, stone, dissolve) per pixel;
// materials with alpha below 1 draw after the opaque ones without writing depth, and without effects. Without
// a light, a warm sun from above and behind the left shoulder lights the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/gl.hpp"
#include "render/meshes.hpp"

namespace fr {

class Engine;
struct SceneIndex;

struct SceneStats {
    std::size_t drawn = 0;   // renderer instances sent to the GPU
    std::size_t culled = 0;  // renderers left out by the view
    std::size_t particles = 0;
    std::size_t draw_calls = 0;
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

    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    bool init(std::string& error);
    // Draws into the current framebuffer's viewport of this size (pixels).
    void draw(const SceneIndex& scene, glm::ivec2 viewport, float real_dt);
    // The eye the next frame shows, advancing the blend; draw() calls it, and a frame that is not drawn
    // should too, so the blend keeps time.
    CameraBlend::Pose follow(const SceneIndex& scene, float real_dt);
    const SceneStats& stats() const { return stats_; }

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
        GLint view_proj = -1, eye = -1, light_dir = -1, light_color = -1, sky = -1, ground = -1,
              fog_color = -1, fog = -1;
    };
    struct Lighting {
        glm::mat4 view_proj{1.0f};
        glm::vec3 eye{0.0f}, light_dir{0.0f, -1.0f, 0.0f}, light_color{1.0f}, sky{0.5f}, ground{0.5f},
            fog_color{0.7f};
    };
    using Lists = std::map<MeshShape, std::vector<Instance>>;
    void add(MeshShape shape, const glm::mat4& model, glm::vec4 color, glm::vec4 params);
    void flush(Lists& lists, const Program& program, bool sort_front_to_back);
    void draw_sky(glm::vec3 horizon);
    static bool build(Program& program, const char* vertex, const char* fragment, std::string& error);

    Program plain_, effects_;
    GLuint sky_program_ = 0;
    GLint u_sky_top_ = -1, u_sky_horizon_ = -1;
    GLuint instance_vbo_ = 0, sky_vao_ = 0, sky_vbo_ = 0;
    std::map<MeshShape, Gpu> meshes_;
    Lists opaque_, effected_, particles_, transparent_;
    Lighting lighting_;
    CameraBlend blend_;
    SceneStats stats_;
};

}  // namespace fr
