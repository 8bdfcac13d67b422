/*
 * Pins down copy-on-write for renderer materials: the shared accessors hand out the common
 * material, while asking for write access replaces the slot with a copy that belongs to that
 * renderer. The tests compare pointers to tell sharing from copying, and properties to show that
 * the shared original stays unchanged. They also cover instantiated objects, renderers without a
 * material and the mapping from mesh names to shapes.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"

namespace fr {
namespace {

class RendererTest : public ::testing::Test {
protected:
    RendererTest() { engine.log().set_echo(false); }

    MeshRenderer& renderer_with(const std::string& name, std::vector<MaterialRef> materials) {
        auto& r = engine.create_object(name).add_component<MeshRenderer>();
        r.mesh = "box";
        r.set_shared_materials(std::move(materials));
        return r;
    }

    Engine engine;
    MaterialRef ice = std::make_shared<Material>("Ice", Color{0.6f, 0.8f, 1.0f, 1.0f});
    MaterialRef rock = std::make_shared<Material>("Rock");
};

TEST_F(RendererTest, WritingOneRendererLeavesTheOtherOnTheSharedMaterial) {
    auto& a = renderer_with("a", {ice});
    auto& b = renderer_with("b", {ice});

    MaterialRef own = a.material();
    own->set_float("ice_level", 0.7f);

    // The comparison is by pointer, so the copy differs from ice although its name and colour are
    // equal.
    EXPECT_NE(own, ice);
    EXPECT_EQ(a.shared_material(), own);  // the copy took the shared one's place in this renderer
    EXPECT_EQ(b.shared_material(), ice);
    EXPECT_FALSE(ice->has_float("ice_level"));
    EXPECT_EQ(own->name(), "Ice");
    EXPECT_EQ(own->color(), ice->color());
    // Further write access keeps using the same copy.
    EXPECT_EQ(a.material(), own);
    EXPECT_FLOAT_EQ(a.material()->get_float("ice_level"), 0.7f);
}

TEST_F(RendererTest, MaterialsCopiesEverySlotOnceAndSetSharedAssignsWithoutCopying) {
    auto& a = renderer_with("a", {ice, rock});
    const std::vector<MaterialRef> own = a.materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], ice);
    EXPECT_NE(own[1], rock);
    // Asking again must return the same pointers slot by slot; a second round of copying would
    // make the lists differ.
    EXPECT_EQ(a.materials(), own);

    // Assigning affects slot 0 only: that slot gives up its copy, while slot 1 keeps the one made
    // by materials().
    a.set_shared_material(rock);
    EXPECT_EQ(a.shared_material(), rock);
    EXPECT_FALSE(a.owns_material(0));
    EXPECT_TRUE(a.owns_material(1));
    EXPECT_NE(a.material(), rock);  // shared again, so the next write copies again
}

TEST_F(RendererTest, TemplateCopySharesTheTemplatesMaterialUntilWritten) {
    auto& holder = engine.create_object("templates");
    holder.set_active(false);
    auto& piece = engine.create_object("piece", &holder);
    piece.add_component<SkinnedMeshRenderer>().set_shared_material(ice);

    GameObject& first = engine.instantiate(piece);
    GameObject& second = engine.instantiate(piece);
    auto* r1 = first.get_component<SkinnedMeshRenderer>();
    auto* r2 = second.get_component<SkinnedMeshRenderer>();
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->shared_material(), ice);
    EXPECT_EQ(r2->shared_material(), ice);

    r1->material()->set_color({1, 0, 0, 1});
    EXPECT_EQ(r2->shared_material(), ice);
    EXPECT_EQ(piece.get_component<SkinnedMeshRenderer>()->shared_material(), ice);
    EXPECT_EQ(ice->color(), (Color{0.6f, 0.8f, 1.0f, 1.0f}));

    // A copy of an object that owns a copy shares that copy, and takes its own on its first write.
    GameObject& third = engine.instantiate(first);
    auto* r3 = third.get_component<SkinnedMeshRenderer>();
    // This check has to come before the next one, because material() replaces what r3 holds.
    EXPECT_EQ(r3->shared_material(), r1->shared_material());
    EXPECT_NE(r3->material(), r1->shared_material());
}

TEST_F(RendererTest, WriteAccessWithoutMaterialGivesADefaultAndWarnsOnce) {
    auto& r = renderer_with("bare", {});
    ASSERT_NE(r.material(), nullptr);
    // Together with the empty list above, three slots get a default material here, yet the log may
    // hold the warning only once.
    r.set_shared_materials({nullptr, nullptr});
    for (auto& m : r.materials()) EXPECT_NE(m, nullptr);
    EXPECT_EQ(engine.log().count("Renderer on 'bare' has no material to write; using a new default one"), 1);
}

TEST(MeshShape, NamesPrimitivesAndMeshes) {
    // Matching is case-sensitive: "Box" is not the primitive "box" and counts as a named mesh,
    // while an empty name means no shape.
    const std::pair<const char*, MeshShape> cases[] = {
        {"box", MeshShape::Box},         {"sphere", MeshShape::Sphere},   {"cylinder", MeshShape::Cylinder},
        {"capsule", MeshShape::Capsule}, {"plane", MeshShape::Plane},     {"quad", MeshShape::Quad},
        {"", MeshShape::None},           {"girl_body", MeshShape::Named}, {"Box", MeshShape::Named},
    };
    for (auto& [name, shape] : cases) EXPECT_EQ(mesh_shape(name), shape) << name;
}

}  // namespace
}  // namespace fr
