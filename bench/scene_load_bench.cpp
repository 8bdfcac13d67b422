// Scene data: checking a 2,000-object scene once, and rebuilding it on each scene load.
#include <benchmark/benchmark.h>

#include <string>

#include "content/scene_loader.hpp"

namespace fr {
namespace {

// A component that mixes several kinds of field a scene file can fill: a number, a vector, one
// object reference, a list of references and a material.
class Piece : public Component {
    FR_COMPONENT(Piece)
public:
    float speed = 0;
    glm::vec3 offset{0.0f};
    Ref<GameObject> end;
    std::vector<Ref<GameObject>> points;
    MaterialRef material;
};
// The names given here are the keys that big_scene writes into its JSON, so a renamed field has to
// change in both places.
FR_DEFINE_COMPONENT(Piece) {
    type.name("Piece");
    type.field("speed", &Piece::speed);
    type.field("offset", &Piece::offset);
    type.field("end", &Piece::end);
    type.field("points", &Piece::points);
    type.field("material", &Piece::material);
}

// 100 templates and 100 scene roots, each with 9 children: 2,000 objects and 200 components.
std::string big_scene() {
    // Writes one root with its children. References such as "./c8" and "./c0" name children made
    // by the loop below, so that loop must keep producing c0 to c8.
    auto tree = [](const std::string& name) {
        std::string s =
            R"({"name": ")" + name + R"(", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [)" +
            R"({"type": "Piece", "speed": 2.5, "offset": [0, 1, 0], "end": "./c8", "points": ["./c0", "./c1",)" +
            R"( "./c2"], "material": "Ice"}], "children": [)";
        for (int c = 0; c < 9; ++c) {
            // The separator goes before every child but the first, as JSON allows no trailing
            // comma.
            s += std::string(c ? ", " : "") + R"({"name": "c)" + std::to_string(c) +
                 R"(", "tag": "Path", "position": [0, 0, )" + std::to_string(c) + "]}";
        }
        return s + "]}";
    };
    std::string templates, objects;
    for (int i = 0; i < 100; ++i) {
        templates += (i ? ", " : "") + tree("T" + std::to_string(i));
        objects += (i ? ", " : "") + tree("R" + std::to_string(i));
    }
    return R"({"materials": {"Ice": "#80c0ff"}, "templates": [)" + templates + R"(], "objects": [)" +
           objects + "]}";
}

void BM_CheckScene2000Objects(benchmark::State& state) {
    TypeRegistry types;
    types.add<Piece>();
    // Text, types and loader are made before the loop, so the timing leaves out the building of
    // the text.
    const std::string text = big_scene();
    SceneLoader loader(types, {});
    for (auto _ : state) {
        auto plan = loader.load_string(text, "big.json");
        if (!plan) state.SkipWithError(plan.message().c_str());
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_CheckScene2000Objects)->Unit(benchmark::kMillisecond);

void BM_ReloadScene2000Objects(benchmark::State& state) {
    Engine engine;
    engine.log().set_echo(false);
    engine.types().add<Piece>();
    // The text is parsed once, here; the timed loop reuses the finished plan.
    auto plan = SceneLoader(engine.types(), {}).load_string(big_scene(), "big.json");
    if (!plan) {
        state.SkipWithError(plan.message().c_str());
        return;
    }
    engine.add_scene(scene_builder(plan.value()));
    // One untimed load, so that the first measured load already has a build to tear down, like
    // those after it.
    engine.load_scene_now(0);
    for (auto _ : state) {
        engine.load_scene_now(0);  // tears the last build down and builds afresh
        benchmark::DoNotOptimize(engine.object_count());
    }
}
BENCHMARK(BM_ReloadScene2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fr
