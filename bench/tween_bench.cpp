// Cost of one frame's advance of many running tweens.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.hpp"

namespace {

// Gives the float tweens a target that is reached through a getter and a setter, not through a
// transform.
class Dial : public fr::Component {
    FR_COMPONENT(Dial)
public:
    float value = 0.0f;
};
FR_DEFINE_COMPONENT(Dial) {
    type.name("Dial");
}

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLong = 1e6f;  // none completes while measured

// A mix like a busy frame of the game: positions, rotations, one axis, and floats through a setter.
void BM_Advance1000MixedTweens(benchmark::State& state) {
    fr::Engine engine;
    engine.log().set_echo(false);
    auto& tweens = engine.service<fr::Tweens>();
    for (int i = 0; i < kTweens; ++i) {
        fr::GameObject& o = engine.create_object("o" + std::to_string(i));
        fr::Transform& t = o.transform();
        const float f = static_cast<float>(i);
        // Takes the four kinds in turn, so 1,000 tweens give 250 of each.
        switch (i % 4) {
            case 0:
                tweens.local_position(t, {f, 1, 2}, kLong);
                break;
            case 1:
                tweens.local_rotation(t, {0, f, 0}, kLong);
                break;
            case 2:
                tweens.local_x(t, f, kLong).ease(fr::Ease::InOutBack);
                break;
            default: {
                Dial& d = o.add_component<Dial>();
                // Both lambdas hold the Dial by reference, so it must live as long as the tween
                // does; nothing here destroys its object before the loop ends.
                tweens.to(
                    d, [&d] { return d.value; }, [&d](float v) { d.value = v; }, f, kLong);
            }
        }
    }
    // Creating the objects and tweens stays outside the timed loop, which advances the whole set
    // by one frame per iteration.
    for (auto _ : state) tweens.step(kFrame, kFrame);
    // Counts one item per tween and step, so the reported rate is in tweens, not frames.
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Advance1000MixedTweens)->Unit(benchmark::kMicrosecond);

// The same measurement with a single kind of tween, so the cost of a four-point path can be set
// against the mix above.
void BM_Advance1000PathTweens(benchmark::State& state) {
    fr::Engine engine;
    engine.log().set_echo(false);
    auto& tweens = engine.service<fr::Tweens>();
    const std::vector<glm::vec3> points{{2, 0, 1}, {4, 1, 3}, {3, 2, 6}, {0, 1, 8}};
    for (int i = 0; i < kTweens; ++i) {
        fr::GameObject& o = engine.create_object("p" + std::to_string(i));
        tweens.path(o.transform(), points, kLong);
    }
    for (auto _ : state) tweens.step(kFrame, kFrame);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Advance1000PathTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
