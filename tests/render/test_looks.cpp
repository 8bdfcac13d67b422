// What the scene pass makes of materials, particle effects and camera changes, and what it picks from
// the scene.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/light.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "render/material_look.hpp"
#include "render/particles.hpp"
#include "render/scene_index.hpp"
#include "render/scene_pass.hpp"

namespace fr {
namespace {

// Each row sets one property on a fresh material and checks all three effects, so a property that
// leaks into a neighbouring effect fails too.
TEST(MaterialLook, EffectPropertiesBecomeFrostStoneAndDissolve) {
    struct Case {
        const char* property;
        float value;
        float frost, stone, dissolve;
    };
    // The statue threshold runs from -1 to 1 and is mapped to 0 to 1, so 0 gives (0 + 1) / 2 =
    // 0.5, while the statue level is taken as it is. Values out of range are clamped, 7 to 1 and
    // -1 to 0, and a NaN counts as no effect instead of reaching the look.
    const Case cases[] = {
        {"Vector1_3CD651F7", 0.6f, 0.6f, 0, 0},  // the character's ice amount
        {"ice_level", 1.0f, 1.0f, 0, 0},
        {"ice_level", -1.0f, 0, 0, 0},  // the vertical ice animator's low end
        {"float_statue_threhold", -1.0f, 0, 0, 0},
        {"float_statue_threhold", 1.0f, 0, 1, 0},
        {"float_statue_threhold", 0.0f, 0, 0.5f, 0},
        {"float_statue_level", 0.25f, 0, 0.25f, 0},
        {"_threshold", 0.4f, 0, 0, 0.4f},
        {"_threshold", 7.0f, 0, 0, 1.0f},
        {"Vector1_3CD651F7", std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        Material m("Girl", Color{1, 0.5f, 0.7f, 1});
        m.set_float(c.property, c.value);
        const MaterialLook look = look_of(&m);
        EXPECT_FLOAT_EQ(look.frost, c.frost) << c.property << " " << c.value;
        EXPECT_FLOAT_EQ(look.stone, c.stone) << c.property << " " << c.value;
        EXPECT_FLOAT_EQ(look.dissolve, c.dissolve) << c.property << " " << c.value;
    }
    // Two ice properties on one material do not add up: 0.2 and 0.7 give 0.7, not 0.9.
    Material both("Girl");
    both.set_float("Vector1_3CD651F7", 0.2f);
    both.set_float("ice_level", 0.7f);
    EXPECT_FLOAT_EQ(look_of(&both).frost, 0.7f);
    // A fully dissolved material has nothing left to draw, so it counts as hidden even though its
    // colour is opaque.
    Material gone("Ghost");
    gone.set_float("_threshold", 1.0f);
    EXPECT_TRUE(look_of(&gone).hidden());
    // A renderer without a material still gets a look that is drawn.
    EXPECT_FALSE(look_of(nullptr).hidden());
    // The temporary material lives until the end of the whole expression, so the raw pointer is
    // good for the call. Only the name differs between these two lines, so the glow comes from the
    // name.
    EXPECT_GT(look_of(std::make_shared<Material>("FireFloor").get()).glow, 0.0f);
    EXPECT_EQ(look_of(std::make_shared<Material>("Obstacle").get()).glow, 0.0f);
}

// Alpha counts only once blending is on. Without it even alpha 0 is drawn solid, and with it alpha
// 0 is both see-through and hidden.
TEST(MaterialLook, OnlyABlendedMaterialIsSeeThrough) {
    struct Case {
        float alpha;
        bool blended;
        float drawn_alpha;
        bool see_through, hidden;
    };
    const Case cases[] = {
        {1.0f / 255.0f, false, 1.0f, false, false},  // a stray alpha byte on an opaque material
        {0.0f, false, 1.0f, false, false},
        {0.4f, true, 0.4f, true, false},
        {1.0f, true, 1.0f, false, false},  // blended but fully opaque: drawn with the opaque ones
        {0.0f, true, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        // The green colour is the same in each row, so only alpha and the blend switch can change
        // the outcome.
        Material m("Block", Color{0.2f, 1.0f, 0.0f, c.alpha});
        m.set_blended(c.blended);
        const MaterialLook look = look_of(&m);
        EXPECT_FLOAT_EQ(look.color.a, c.drawn_alpha) << c.alpha << (c.blended ? " blended" : " opaque");
        EXPECT_EQ(look.see_through(), c.see_through) << c.alpha << (c.blended ? " blended" : " opaque");
        EXPECT_EQ(look.hidden(), c.hidden) << c.alpha << (c.blended ? " blended" : " opaque");
    }
}

TEST(Particles, KindsByKeywordAndAPureFunctionOfTime) {
    EXPECT_EQ(particle_kind("snow"), ParticleKind::Snow);
    EXPECT_EQ(particle_kind("fire_trail"), ParticleKind::Fire);
    EXPECT_EQ(particle_kind("flames"), ParticleKind::Fire);
    EXPECT_EQ(particle_kind("ice_trail"), ParticleKind::Ice);
    EXPECT_EQ(particle_kind("frost"), ParticleKind::Ice);
    EXPECT_EQ(particle_kind("Confetti"), ParticleKind::Confetti);
    EXPECT_EQ(particle_kind("coins"), ParticleKind::Coins);
    // Names holding or resembling two keywords settle the precedence: fireworks stays with fire,
    // and coin_sparkle goes to coins rather than sparkle. Confetti with a capital shows that case
    // does not matter.
    EXPECT_EQ(particle_kind("fireworks"), ParticleKind::Fire);
    EXPECT_EQ(particle_kind("coin_sparkle"), ParticleKind::Coins);
    EXPECT_EQ(particle_kind("glitter"), ParticleKind::Sparkle);

    // The loop counts up to Sparkle, so it relies on that being the last kind and on the values
    // having no gaps; a kind added after it would go untested.
    for (int kind = 0; kind <= static_cast<int>(ParticleKind::Sparkle); ++kind) {
        ParticleEmitter e;
        e.kind = static_cast<ParticleKind>(kind);
        e.position = {10, 2, -3};
        e.elapsed = 0.4f;
        e.seed = 99;
        std::vector<ParticlePiece> a, b;
        // The same emitter is evaluated twice into separate lists. The matrices must be equal to
        // the last bit, which would fail if pieces kept state between calls or drew on a random
        // source other than the seed.
        emit_particles(e, a);
        emit_particles(e, b);
        ASSERT_FALSE(a.empty()) << kind;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].model, b[i].model) << "kind " << kind;
        for (const auto& p : a) {
            // The fourth column of a model matrix is its translation, the piece's place in the
            // world.
            const glm::vec3 at(p.model[3]);
            EXPECT_LT(glm::length(at - e.position), 15.0f) << "kind " << kind << " stays around its effect";
        }
    }
    // A burst is over after its span; a loop goes on.
    ParticleEmitter burst;
    burst.kind = ParticleKind::Confetti;
    burst.duration = 2.0f;
    // Half a second past its two-second span, the burst must add no pieces. The list is then still
    // empty, so the snow check below can only pass on new pieces.
    burst.elapsed = 2.5f;
    std::vector<ParticlePiece> out;
    emit_particles(burst, out);
    EXPECT_TRUE(out.empty());
    burst.kind = ParticleKind::Snow;
    // The emitter keeps its duration of 2, yet snow at 500 seconds still gives pieces, so a
    // looping kind is not ended by the span.
    burst.elapsed = 500.0f;
    emit_particles(burst, out);
    EXPECT_FALSE(out.empty());
}

TEST(CameraBlend, CutsAtFirstThenEasesBetweenLiveCameras) {
    CameraBlend blend;
    CameraBlend::Pose a, b;
    a.position = {0, 0, 0};
    b.position = {10, 0, 0};
    // The first argument identifies the live camera. On the first step there is no earlier view to
    // ease from, so the pose is taken as it is.
    EXPECT_EQ(blend.step(1, a, 0.016f).position, a.position) << "the first live camera is a cut";
    EXPECT_EQ(blend.step(1, a, 0.016f).position, a.position);
    // The live camera changes: the view eases over the blend time, never overshooting.
    float last = 0;
    // The bound stops the loop while the time stepped is still short of kBlendSeconds, so x must
    // stay under 10 throughout. Going through the whole span would reach the target and fail that
    // check.
    for (float t = 0; t < CameraBlend::kBlendSeconds - 0.1f; t += 0.1f) {
        const float x = blend.step(2, b, 0.1f).position.x;
        EXPECT_GE(x, last);
        EXPECT_LT(x, 10.0f);
        last = x;
    }
    EXPECT_GT(last, 5.0f);
    // The loop ends less than 0.1 s before the blend time, so a step of 0.2 s is sure to pass it.
    // From there the pose must equal the target exactly, not just come close.
    EXPECT_EQ(blend.step(2, b, 0.2f).position, b.position);
    EXPECT_FALSE(blend.blending());
    // A target that moves during the blend is followed all the same.
    b.position = {20, 0, 0};
    // The blend is over and the camera is still number 2, so the jump from 10 to 20 shows at once.
    // Only a change of camera starts an easing.
    EXPECT_EQ(blend.step(2, b, 0.016f).position, b.position);
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

TEST(SceneIndex, PicksWhatThePlatformsOwnSearchesPick) {
    Engine engine;
    engine.log().set_echo(false);
    // The untagged camera is created first, so picking simply the first one found would give the
    // wrong answer.
    engine.create_object("Plain").add_component<Camera>();
    GameObject& tagged = engine.create_object("Main");
    tagged.set_tag(Camera::kMainCameraTag);
    tagged.add_component<Camera>();
    auto& low = engine.create_object("Low").add_component<VirtualCamera>();
    low.priority = 5;
    auto& high = engine.create_object("High").add_component<VirtualCamera>();
    high.priority = 25;
    auto& tie = engine.create_object("Tie").add_component<VirtualCamera>();
    // Equal to High on purpose. The checks ask only that the index agrees with
    // live_virtual_camera, so both must break ties the same way.
    tie.priority = 25;
    auto& local = engine.create_object("Local").add_component<PostProcessVolume>();
    // Its priority of 9 beats the global volume's 1, so a search that skipped the isGlobal check
    // would choose this one.
    local.isGlobal = false;
    local.priority = 9;
    auto& global = engine.create_object("Global").add_component<PostProcessVolume>();
    global.priority = 1;
    engine.create_object("Sun").add_component<Light>();
    engine.create_object("Box").add_component<MeshRenderer>().mesh = "box";
    engine.create_object("Girl").add_component<SkinnedMeshRenderer>().mesh = "capsule";
    // An inactive object's renderer must be left out, which is why two renderers are expected
    // below and not three. It is switched on later to test the kept indexer.
    GameObject& hidden = engine.create_object("Hidden");
    hidden.add_component<MeshRenderer>().mesh = "box";
    hidden.set_active(false);
    // Text in the world is a label; Text anywhere under a canvas is the interface's.
    auto& sign = engine.create_object("Sign", &engine.create_object("Post")).add_component<Text>();
    // The caption sits two levels down, under Panel, so looking only at the direct parent would
    // miss the canvas. Sign has a parent as well, but no canvas above it.
    GameObject& canvas = engine.create_object("Canvas");
    canvas.add_component<Canvas>();
    engine.create_object("Caption", &engine.create_object("Panel", &canvas)).add_component<Text>();
    engine.frame(1.0f / 60);

    const SceneIndex index = SceneIndex::of(engine);
    EXPECT_EQ(index.camera, Camera::main(engine));
    EXPECT_EQ(index.camera, tagged.get_component<Camera>());
    EXPECT_EQ(index.live, live_virtual_camera(engine));
    EXPECT_EQ(index.volume, active_global_volume(engine));
    EXPECT_EQ(index.volume, &global);
    EXPECT_EQ(index.light, engine.find_object_of_type<Light>());
    EXPECT_EQ(index.renderers.size(), 2u) << "active renderers of both kinds";
    ASSERT_EQ(index.labels.size(), 1u);
    EXPECT_EQ(index.labels[0], &sign);
    // Switching both cameras off and on changes the order in which they were enabled without
    // touching their priorities, so an index that broke ties by creation order alone could
    // disagree here.
    tie.set_enabled(false);
    high.set_enabled(false);
    high.set_enabled(true);  // enabled last: wins the tie from now on
    tie.set_enabled(true);
    EXPECT_EQ(SceneIndex::of(engine).live, live_virtual_camera(engine));

    // The indexer kept across frames sees what a full pass sees, through switches, additions and
    // removals.
    SceneIndexer indexer;
    // Each call compares a fresh full pass with the one indexer that lives through all the steps.
    // Their order matters, since every step tests what the indexer remembers from the step before.
    auto same = [&](const char* when) {
        const SceneIndex full = SceneIndex::of(engine), kept = indexer.index(engine);
        EXPECT_EQ(kept.renderers, full.renderers) << when;
        EXPECT_EQ(kept.labels, full.labels) << when;
        EXPECT_EQ(kept.canvases, full.canvases) << when;
        EXPECT_EQ(kept.camera, full.camera) << when;
        EXPECT_EQ(kept.live, full.live) << when;
        EXPECT_EQ(kept.volume, full.volume) << when;
        EXPECT_EQ(kept.light, full.light) << when;
    };
    same("first");
    // No frame runs between this switch and the comparison, so the indexer has to notice the
    // change by itself. The same goes for the renderer added next.
    hidden.set_active(true);
    same("an object switched on");
    GameObject& late = engine.create_object("Late");
    late.add_component<MeshRenderer>().mesh = "sphere";
    same("a renderer added");
    engine.destroy(late);
    // Only the component is destroyed and its object stays, so the untagged camera is the one
    // left. The index points at components, so an entry kept for a destroyed one would be left
    // dangling; neither late nor that camera may be used after this.
    engine.destroy(*tagged.get_component<Camera>());
    engine.frame(1.0f / 60);
    same("a renderer and the tagged camera destroyed");
}

}  // namespace
}  // namespace fr
