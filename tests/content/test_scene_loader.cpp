/*
 * Builds scenes from fixture files, from strings and from a scratch folder, and checks the
 * objects, field values and references that come out, or the text of the error. LoaderTest gives
 * each test its own engine with the test component types registered, and the error and include
 * tests build on it. Fixture scenes go through add_scene_file and load_scene_now, the others
 * through load_objects_from_string. The reload test turns the whole engine into text before and
 * after a run and compares the two. A refused load must also leave no object behind.
 */
#include "content/scene_loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/scene_paths.hpp"
#include "test_types.hpp"

namespace fr {
namespace {

using test::Marker;
using test::Needy;
using test::Probe;

// Found from the path of this source file as the compiler was given it, so the source tree must
// still be there when the tests run.
const std::filesystem::path kFixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";

// GoogleTest makes a new fixture object for each test, so no scene, object or material carries
// over from one test to the next. Registration sits in the constructor because a load can only
// resolve component names that the engine already knows.
struct LoaderTest : ::testing::Test {
    Engine engine;
    LoaderTest() {
        engine.log().set_echo(false);
        test::register_test_types(engine.types());
    }
    GameObject& at(std::string_view path) {
        GameObject* o = find_by_path(engine, path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Probe& probe(std::string_view path) { return *at(path).get_component<Probe>(); }
    // Adding the file only yields an index; the second call builds the scene at once, so callers
    // can look objects up without running a frame. In a new engine this is the first scene added,
    // which is why the reload test can ask for index 0.
    void load_fixture_scene() {
        auto index = add_scene_file(engine, kFixtures, "scene/main.json");
        ASSERT_TRUE(index) << index.message();
        engine.load_scene_now(index.value());
    }
};

// Absolute distance, not relative, so it suits the small coordinates used in these tests.
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::length(a - b) < 1e-4f;
}
// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so the limit of
// 0.99999 lets through a difference of about half a degree.
bool near(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

// Reads the fixture back in the order hierarchy, plain fields, materials, references, and runs a
// frame only at the end, so the value checks see the scene as the loader left it.
TEST_F(LoaderTest, FixtureSceneIsBuiltAndWired) {
    load_fixture_scene();
    auto roots = engine.roots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "World");
    EXPECT_EQ(roots[1]->name(), "Spawner");
    EXPECT_EQ(roots[2]->name(), kTemplatesRootName);
    // The templates hang under an ordinary root that is switched off, which keeps them out of play
    // while paths beginning with # can still reach them.
    EXPECT_FALSE(roots[2]->active_self());

    GameObject& player = at("/World/Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 8);
    EXPECT_TRUE(near(player.transform().local_position(), {1, 2, 3}));
    // Compared with a tolerance because the rotation has been through a conversion from angles,
    // unlike the plain numbers below, which must match exactly.
    EXPECT_TRUE(near(player.transform().local_rotation(), euler_to_quat({0, 90, 0})));
    EXPECT_TRUE(near(player.transform().local_scale(), {2, 2, 2}));
    EXPECT_EQ(at("/Spawner").tag(), "Untagged");

    const Probe& p = *player.get_component<Probe>();
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.mode, test::Mode::Fly);
    EXPECT_EQ(p.speed, 4.5f);
    EXPECT_EQ(p.money, 1e12);
    EXPECT_EQ(p.label, "hero");
    EXPECT_EQ(p.v2, glm::vec2(1, 2));
    EXPECT_EQ(p.v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(p.v4, glm::vec4(1, 2, 3, 4));
    EXPECT_TRUE(near(p.turn, euler_to_quat({0, 0, 90})));
    EXPECT_EQ(p.tint, (Color{1, 0, 0, 128 / 255.0f}));
    // Layers 0 and 8 become bits 0 and 8, so the mask is 1 + 256 = 257.
    EXPECT_EQ(p.mask.bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(p.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(p.counts, (std::vector<int>{3, 4}));

    // References: relative, absolute to a component, into a template, and an empty list entry.
    GameObject& camera = at("/World/Camera");
    EXPECT_EQ(p.target.get(), &camera);
    EXPECT_EQ(p.partner.get(), camera.get_component<Probe>());
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.points[0].get(), &at("#Piece/End"));
    EXPECT_EQ(p.points[1].get(), &at("/World"));
    // The empty entry keeps its place in the list, so the size stays 3 and the later indices would
    // not shift.
    EXPECT_TRUE(p.points[2].empty());

    // One shared material per name; profiles are named the same way.
    ASSERT_TRUE(p.material && p.materials.size() == 2);
    EXPECT_EQ(p.material->name(), "Ice");
    EXPECT_EQ(p.material->color(), Color::from_bytes(0x80, 0xc0, 0xff, 255));
    EXPECT_EQ(p.material->get_float("_Threshold"), 0.25f);
    EXPECT_TRUE(p.material->blended());
    EXPECT_FALSE(probe("#Coin").material->blended()) << "opaque unless the material says blended";
    // This compares the references themselves, not the values: both fields must lead to one
    // material, so that a change through one shows in the other.
    EXPECT_EQ(p.materials[0], p.material);
    EXPECT_EQ(p.materials[1]->get_float("intensity"), 0.4f);
    EXPECT_EQ(probe("#Coin").material->color(), (Color{1, 0.5f, 0, 1}));

    // A component reference takes a derived component; a required reference is set.
    const Needy& needy = *at("/Spawner").get_component<Needy>();
    EXPECT_EQ(needy.must.get(), &at("#Coin"));
    EXPECT_EQ(needy.marker.get(), camera.get_component<Marker>());
    ASSERT_EQ(needy.markers.size(), 1u);
    // The list entry must resolve to the very component that the single reference found.
    EXPECT_EQ(needy.markers[0].get(), needy.marker.get());

    // Relative references inside templates, one of them from an included file.
    EXPECT_EQ(probe("#Coin").target.get(), &at("#Coin/Shine"));
    EXPECT_EQ(probe("#Piece").target.get(), &at("#Piece/End"));
    EXPECT_EQ(probe("#Piece").points[1].get(), &at("#Piece/Path1"));
    EXPECT_EQ(at("#Piece/Path1").tag(), "Path");

    // Only active objects awake; templates never do; a disabled component keeps its flag.
    EXPECT_FALSE(camera.active_self());
    EXPECT_FALSE(camera.get_component<Probe>()->enabled());
    // 5 is bits 0 and 2, read from a component that is disabled on an inactive object: neither
    // state keeps its fields from being filled.
    EXPECT_EQ(camera.get_component<Probe>()->mask.bits, 5u);
    // The frame comes before the counts so that the zeros below mean an awake was withheld, not
    // merely that none was due yet.
    engine.frame(0.02f);
    EXPECT_EQ(p.awakes, 1);
    EXPECT_EQ(camera.get_component<Probe>()->awakes, 0);
    EXPECT_EQ(probe("#Coin").awakes, 0);
    EXPECT_EQ(probe("#Piece").awakes, 0);
}

// A copy must share what is shared, such as the material, but its references into the template's
// own tree must lead to the matching objects of the copy. A reference still pointing at the
// template would fail the find_child comparisons.
TEST_F(LoaderTest, CopiesOfLoadedTemplatesCarryTheLoadedValues) {
    load_fixture_scene();
    const Probe& original = probe("#Coin");
    GameObject& coin = engine.instantiate(at("#Coin"), {5, 0, 0}, glm::quat(1, 0, 0, 0));
    const Probe& copy = *coin.get_component<Probe>();
    EXPECT_EQ(coin.tag(), "Coin");
    EXPECT_EQ(coin.layer(), 3);
    EXPECT_EQ(copy.label, "coin");
    EXPECT_EQ(copy.speed, 2.5f);
    EXPECT_EQ(copy.material, original.material);
    EXPECT_EQ(copy.target.get(), coin.find_child("Shine"));
    // This is the world position: the copy's root was put at (5, 0, 0) without rotation, and Shine
    // sits one unit above it.
    EXPECT_TRUE(near(coin.find_child("Shine")->transform().position(), {5, 1, 0}));
    // No frame has run in this test, so the instantiate call itself must have woken the copy, and
    // only once.
    EXPECT_EQ(copy.awakes, 1);

    // Instantiated without a pose this time; the list of references must be redirected entry by
    // entry, just like the single one.
    GameObject& piece = engine.instantiate(at("#Piece"));
    const Probe& piece_probe = *piece.get_component<Probe>();
    EXPECT_EQ(piece_probe.target.get(), piece.find_child("End"));
    ASSERT_EQ(piece_probe.points.size(), 2u);
    EXPECT_EQ(piece_probe.points[0].get(), piece.find_child("Path0"));
    EXPECT_EQ(piece_probe.points[1].get(), piece.find_child("Path1"));
}

// Every object with its pose and every described field, references as paths.
std::string dump(const Engine& engine) {
    // Objects appear as paths and never as addresses, so a rebuilt scene can give the same text as
    // the first. Floating-point values are printed with the stream's default six significant
    // digits, so smaller differences do not show.
    std::ostringstream out;
    // A reference holds either a component or a game object. The component is tried first, and
    // what is left can then be cast to GameObject without a check. Emptiness is tested before
    // both, as there is no object to ask for a path.
    auto ref_text = [](const RefBase& r) {
        if (r.empty()) return std::string("none");
        if (auto* c = dynamic_cast<Component*>(r.object()))
            return object_path(c->game_object()) + "@" + c->component_type().name();
        return object_path(*static_cast<GameObject*>(r.object()));
    };
    // Materials are written by value, so a new material with the same name, colour and floats
    // prints like the old one. Whether it is a new one is checked apart from the dump.
    auto material_text = [](const MaterialRef& m) {
        if (!m) return std::string("none");
        std::ostringstream s;
        s << m->name() << "(" << m->color().r << "," << m->color().g << "," << m->color().b << ","
          << m->color().a;
        for (auto& [k, v] : m->floats()) s << "," << k << "=" << v;
        return s.str() + ")";
    };
    // A lambda cannot name itself, so it is handed itself as the first argument. The return type
    // must be spelled out because the body calls the lambda before a type could be deduced.
    auto visit = [&](auto& self, const GameObject& o) -> void {
        const Transform& t = o.transform();
        out << object_path(o) << " tag=" << o.tag() << " layer=" << o.layer() << " active=" << o.active_self()
            << " p=" << t.local_position().x << "," << t.local_position().y << "," << t.local_position().z
            << " r=" << t.local_rotation().w << "," << t.local_rotation().x << "," << t.local_rotation().y
            << "," << t.local_rotation().z << " s=" << t.local_scale().x << "," << t.local_scale().y << ","
            << t.local_scale().z << "\n";
        for (auto& c : o.components()) {
            out << "  " << c->component_type().name() << " enabled=" << c->enabled() << "\n";
            for (const FieldInfo& f : c->component_type().fields()) {
                out << "    " << f.name << "=";
                // The address comes without a type, and the kind alone says what lies there. Each
                // cast below must therefore name exactly the type that the kind stands for.
                void* a = f.address(*c);
                // With no default case, a compiler that warns about switches can point out a new
                // kind that is not handled here. Such a field would otherwise print as a name with
                // nothing after it.
                switch (f.kind) {
                    case FieldKind::Bool:
                        out << *static_cast<bool*>(a);
                        break;
                    case FieldKind::Int:
                        out << *static_cast<int*>(a);
                        break;
                    case FieldKind::Float:
                        out << *static_cast<float*>(a);
                        break;
                    case FieldKind::Double:
                        out << *static_cast<double*>(a);
                        break;
                    case FieldKind::String:
                        out << *static_cast<std::string*>(a);
                        break;
                    case FieldKind::Material:
                        out << material_text(*static_cast<MaterialRef*>(a));
                        break;
                    case FieldKind::MaterialList:
                        for (auto& m : *static_cast<std::vector<MaterialRef>*>(a))
                            out << material_text(m) << ";";
                        break;
                    // All three kinds go through for_each_ref, which hides whether the field is
                    // one reference or a list, so the raw address is not needed here.
                    case FieldKind::ObjectRef:
                    case FieldKind::ComponentRef:
                    case FieldKind::RefList:
                        f.for_each_ref(*c, [&](RefBase& r) { out << ref_text(r) << ";"; });
                        break;
                    case FieldKind::Vec2: {
                        auto v = *static_cast<glm::vec2*>(a);
                        out << v.x << "," << v.y;
                        break;
                    }
                    case FieldKind::Vec3: {
                        auto v = *static_cast<glm::vec3*>(a);
                        out << v.x << "," << v.y << "," << v.z;
                        break;
                    }
                    case FieldKind::Vec4: {
                        auto v = *static_cast<glm::vec4*>(a);
                        out << v.x << "," << v.y << "," << v.z << "," << v.w;
                        break;
                    }
                    case FieldKind::Quat: {
                        auto q = *static_cast<glm::quat*>(a);
                        out << q.w << "," << q.x << "," << q.y << "," << q.z;
                        break;
                    }
                    case FieldKind::Color: {
                        auto v = *static_cast<Color*>(a);
                        out << v.r << "," << v.g << "," << v.b << "," << v.a;
                        break;
                    }
                    case FieldKind::LayerMask:
                        out << static_cast<LayerMask*>(a)->bits;
                        break;
                    case FieldKind::StringList:
                        for (auto& x : *static_cast<std::vector<std::string>*>(a)) out << x << ";";
                        break;
                    case FieldKind::FloatList:
                        for (float x : *static_cast<std::vector<float>*>(a)) out << x << ";";
                        break;
                    case FieldKind::IntList:
                        for (int x : *static_cast<std::vector<int>*>(a)) out << x << ";";
                        break;
                }
                out << "\n";
            }
        }
        // Children follow their parent in stored order, so a reload that only swapped two siblings
        // would change the text too.
        for (const GameObject* child : o.children()) self(self, *child);
    };
    // The templates root is among the roots, so the dump covers the templates as well as the live
    // scene.
    for (const GameObject* root : engine.roots()) visit(visit, *root);
    return out.str();
}

// Takes the dump and the object count of a fresh load, disturbs the scene in several ways, loads
// it again and expects the same dump and count. Fields, materials, active flags, removed objects
// and added objects are each disturbed once.
TEST_F(LoaderTest, ReloadRebuildsTheSceneFromTheData) {
    load_fixture_scene();
    const std::string first = dump(engine);
    const std::size_t objects = engine.object_count();
    // Kept across the reload so that the new material can be compared with it by identity.
    MaterialRef old_ice = probe("/World/Player").material;

    // A run changes things; the next load of the scene must not see any of it.
    probe("/World/Player").speed = 99;
    old_ice->set_color({0, 0, 0, 1});
    at("/World/Camera").set_active(true);
    engine.destroy(at("/Spawner"));
    engine.create_object("Stray");
    // Runs a step with the changes in place, so the reload starts from a scene in use and not from
    // one just built.
    engine.frame(0.02f);

    // Index 0 is the scene that load_fixture_scene added; it is not added a second time.
    engine.load_scene_now(0);
    EXPECT_EQ(dump(engine), first);
    // Stray must be gone and Spawner back, with nothing left over from the first load.
    EXPECT_EQ(engine.object_count(), objects);
    // The run painted the old material black. A reload that reused it would have to undo that, so
    // a separate material is required, with its colour taken from the data again.
    EXPECT_NE(probe("/World/Player").material, old_ice);
    EXPECT_EQ(probe("/World/Player").material->color(), Color::from_bytes(0x80, 0xc0, 0xff, 255));
}

struct ErrorCase {
    // Shown in failures and also turned into the test's name, where other characters become
    // underscores. Two labels that differ only in such characters would clash, and GoogleTest
    // requires unique names.
    const char* label;
    const char* json;
    std::vector<std::string> fragments;  // all must appear in the message
};

// LoaderTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each case is a scene with one or more mistakes. The message is searched for fragments rather
// than compared whole, so its other wording may change, but the file, the object path and the
// field have to be named where a fragment asks for them.
TEST_P(LoaderErrors, FailCleanlyWithFileObjectAndField) {
    const ErrorCase& c = GetParam();
    // No file name is passed, so the messages carry the default one, fixture.json, which many of
    // the fragments expect.
    auto result = load_objects_from_string(engine, c.json);
    ASSERT_FALSE(result) << c.label;
    for (const auto& fragment : c.fragments) {
        EXPECT_NE(result.message().find(fragment), std::string::npos)
            << c.label << ": \"" << fragment << "\" not in:\n"
            << result.message();
    }
    // Even when the mistake lies deep in the tree or in a reference, the objects that were fine
    // must not stay in the engine.
    EXPECT_EQ(engine.object_count(), 0u) << c.label;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, LoaderErrors, ::testing::Values(
    ErrorCase{"unknown type",
        R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
        {"fixture.json: /A/B: unknown component type \"Nope\""}},
    ErrorCase{"unknown field",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spede": 1}]}]})",
        {"fixture.json: /A: Probe: unknown field \"spede\""}},
    ErrorCase{"wrong scalar",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
        {"fixture.json: /A: Probe.speed: expected number, got string \"fast\""}},
    ErrorCase{"fractional integer",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 2.5}]}]})",
        {"/A: Probe.count: expected integer, got number 2.5"}},
    ErrorCase{"short vector",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "v3": [1, 2]}]}]})",
        {"/A: Probe.v3: expected 3-vector [x, y, z], got list of 2"}},
    ErrorCase{"bad colour",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [1, 2, 0]}]}]})",
        {"/A: Probe.tint: expected colour", "got list holding number 2 at index 1"}},
    ErrorCase{"bad layer in mask",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mask": [3, 32]}]}]})",
        {"/A: Probe.mask: expected layer mask", "number 32 at index 1"}},
    ErrorCase{"blended not a switch",
        R"({"materials": {"Glass": {"color": "#ffffff80", "blended": 1}}})",
        {"fixture.json: materials.Glass: blended: expected boolean, got number 1"}},
    ErrorCase{"unknown material",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "material": "Gold"}]}]})",
        {"/A: Probe.material: unknown material \"Gold\""}},
    ErrorCase{"required reference missing",
        R"({"objects": [{"name": "A", "components": [{"type": "Needy"}]}]})",
        {"fixture.json: /A: Needy.must: required reference is empty"}},
    ErrorCase{"required reference null",
        R"({"objects": [{"name": "A", "components": [{"type": "Needy", "must": null}]}]})",
        {"/A: Needy.must: required reference is empty"}},
    ErrorCase{"reference to nothing",
        R"({"objects": [{"name": "A", "children": [{"name": "B"}], "components": [{"type": "Probe", "target": "/A/C"}]}]})",
        {"fixture.json: /A: Probe.target: reference \"/A/C\" points nowhere"}},
    ErrorCase{"relative reference above the root",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "../B"}]}, {"name": "B"}]})",
        {"/A: Probe.target: reference \"../B\" points nowhere"}},
    ErrorCase{"list entry to nothing",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "points": ["/A", "#Gone"]}]}]})",
        {"/A: Probe.points: reference \"#Gone\" points nowhere"}},
    ErrorCase{"reference without a root",
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "A"}]}]})",
        {"/A: Probe.target: reference \"A\" must start with"}},
    ErrorCase{"component missing on target",
        R"({"objects": [{"name": "A", "components": [{"type": "Needy", "must": "/B", "marker": "/B"}]}, {"name": "B"}]})",
        {"fixture.json: /A: Needy.marker: reference \"/B\": object /B has no Marker component"}},
    ErrorCase{"error inside a template",
        R"({"templates": [{"name": "T", "children": [{"name": "C", "components": [{"type": "Probe", "target": "./X"}]}]}]})",
        {"fixture.json: #T/C: Probe.target: reference \"./X\" points nowhere"}},
    ErrorCase{"layer out of range",
        R"({"objects": [{"name": "A", "layer": 40}]})",
        {"fixture.json: /A: layer: expected integer 0-31, got number 40"}},
    ErrorCase{"misspelt object key",
        R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
        {"/A: unknown key \"positon\""}},
    ErrorCase{"object without a name",
        R"({"objects": [{"name": "A", "children": [{"tag": "X"}]}]})",
        {"fixture.json: /A: an object needs a \"name\""}},
    ErrorCase{"malformed JSON",
        "{\"objects\": [\n  {\"name\": }\n]}",
        {"fixture.json: malformed JSON", "line 2, column"}},
    ErrorCase{"every problem is reported",
        R"({"objects": [{"name": "A", "layer": -1, "components": [{"type": "Nope"}, {"type": "Probe", "flag": 1}]}]})",
        {"/A: layer:", "/A: unknown component type \"Nope\"", "/A: Probe.flag: expected boolean, got number 1"}}),
    [](const auto& info) {
        // GoogleTest accepts only ASCII letters, digits and underscores here, so "unknown type"
        // becomes "unknown_type".
        std::string name = info.param.label;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });
// clang-format on

// Includes read from a scratch data folder.
struct IncludeTest : LoaderTest {
    // The process id keeps test processes that run at the same time from writing to or deleting
    // each other's folder.
    std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / ("content_includes_" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id may have left, then writes the files
    // that the include tests name.
    IncludeTest() {
        std::filesystem::remove_all(root);
        write("scene/pieces/ok.json",
              R"([{"name": "P1"}, {"name": "P2", "children": [{"include": "child.json"}]}])");
        // The target ".." depends on where the tree lands: included under P2, it means P2.
        write("scene/pieces/child.json",
              R"({"name": "Kid", "components": [{"type": "Probe", "target": ".."}]})");
        write("scene/pieces/bad_type.json", R"({"name": "Bad", "components": [{"type": "Nope"}]})");
        write("scene/pieces/broken.json", "{\"name\": \"X\",\n\n  oops}");
        // These two include each other, so following them without a check would never end.
        write("scene/cycle_a.json", R"({"include": "cycle_b.json"})");
        write("scene/cycle_b.json", R"([{"name": "B"}, {"include": "cycle_a.json"}])");
        write("outside.json", R"({"name": "Out"})");
    }
    ~IncludeTest() override { std::filesystem::remove_all(root); }
    void write(const std::string& file, const std::string& text) {
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load reads it.
        std::ofstream(root / file) << text;
    }
    // Wraps the include in a one-entry template list. No scene/main.json is written: the name only
    // serves the messages and sets the folder from which the include is resolved, scene/ under
    // root. The text is pasted in unescaped, so it must not hold quotes or backslashes.
    LoadResult<BuiltScene> load(const std::string& include) {
        return load_objects_from_string(engine, R"({"templates": [{"include": ")" + include + R"("}]})",
                                        "scene/main.json", root);
    }
};

TEST_F(IncludeTest, IncludedTreesLandWhereTheyAreIncluded) {
    // A path may step up and down again as long as it stays inside the data folder. The file holds
    // a list, so this one include yields two templates, P1 and P2.
    auto result = load("pieces/../pieces/ok.json");
    ASSERT_TRUE(result) << result.message();
    EXPECT_NE(find_by_path(engine, "#P1"), nullptr);
    // ".." from Kid is its parent P2: the nested include is relative to the file that includes it.
    EXPECT_EQ(probe("#P2/Kid").target.get(), &at("#P2"));
}

// Paths are judged from scene/, the folder of the including file. For "pieces/../../../x.json" the
// steps are scene/pieces, scene, the data folder, then above it, which is refused. A path that
// stays inside but cannot be read gets a different message, which also names the file that
// included it.
TEST_F(IncludeTest, BadIncludesAreRefused) {
    const struct {
        std::string include;
        std::string fragment;
    } cases[] = {
        {"/etc/hostname", "scene/main.json: templates: bad include \"/etc/hostname\": the path is absolute"},
        {"../../outside.json", "bad include \"../../outside.json\": the path climbs out of the data folder"},
        {"pieces/../../../x.json", "the path climbs out of the data folder"},
        {"", "the path is empty"},
        {"pieces/none.json", "scene/pieces/none.json: cannot read the file (included from scene/main.json)"},
        {"pieces", "scene/pieces: cannot read the file"},
        {"cycle_a.json",
         "include cycle: scene/main.json -> scene/cycle_a.json -> scene/cycle_b.json -> scene/cycle_a.json"},
        {"pieces/bad_type.json", "scene/pieces/bad_type.json: #Bad: unknown component type \"Nope\""},
        {"pieces/broken.json", "scene/pieces/broken.json: malformed JSON: parse error at line 3, column"},
    };
    // One engine serves all the cases, so the count of zero after each refusal also means that the
    // next case starts from an empty engine.
    for (const auto& c : cases) {
        auto result = load(c.include);
        ASSERT_FALSE(result) << c.include;
        EXPECT_NE(result.message().find(c.fragment), std::string::npos) << c.include << ":\n"
                                                                        << result.message();
        EXPECT_EQ(engine.object_count(), 0u) << c.include;
    }
    // Without the folder argument there is nothing to resolve an include against, so even a
    // harmless-looking relative path has to be refused.
    auto no_folder = load_objects_from_string(engine, R"({"objects": [{"include": "x.json"}]})");
    EXPECT_NE(no_folder.message().find("includes need a data folder"), std::string::npos)
        << no_folder.message();
}

}  // namespace
}  // namespace fr
