// Physics costs on a level-sized scene: a thousand static colliders (floor tiles, walls, coin triggers)
// along a 500-unit track, and one kinematic trigger body running down it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/physics_world.hpp"

namespace {

// Each benchmark builds its own copy of this scene before its timed loop. The world and runner
// pointers belong to the engine held here and are valid only as long as it is.
struct Track {
    std::unique_ptr<fr::Engine> engine = std::make_unique<fr::Engine>();
    fr::PhysicsWorld* world = nullptr;
    fr::GameObject* runner = nullptr;
    static constexpr float kLength = 500.0f;

    Track() {
        engine->log().set_echo(false);
        world = &engine->service<fr::PhysicsWorld>();
        for (int i = 0; i < 1000; ++i) {
            // Objects stand half a unit apart, from z = 0 to 499.5. The kind changes with i % 4,
            // so there are 250 of each and two of the same kind are 2 units apart.
            const float z = kLength * static_cast<float>(i) / 1000.0f;
            fr::GameObject& o = engine->create_object("static");
            switch (i % 4) {
                case 0: {  // floor tile
                    // The box is 1 high and centred at -0.5, so its top lies at y = 0. Its length
                    // of 2 equals the distance to the next tile, which makes the floor continuous.
                    o.transform().set_position({0, -0.5f, z});
                    o.add_component<fr::BoxCollider>().size = {6, 1, 2};
                    o.set_layer(8);
                    break;
                }
                case 1: {  // side wall, turned a little
                    // In this case i % 8 is either 1 or 5, so the walls alternate between left and
                    // right and each side has one every 4 units.
                    o.transform().set_position({(i % 8 == 1) ? -3.5f : 3.5f, 1, z});
                    o.transform().set_euler_angles({0, 10, 0});
                    o.add_component<fr::BoxCollider>().size = {0.5f, 2, 2};
                    break;
                }
                case 2: {  // coin
                    // Spreads the coins over five lanes, x from -2 to 2.
                    o.transform().set_position({static_cast<float>(i % 5) - 2, 0.5f, z});
                    auto& c = o.add_component<fr::SphereCollider>();
                    c.radius = 0.3f;
                    c.isTrigger = true;
                    o.set_tag("money");
                    break;
                }
                default: {  // obstacle post
                    // Spreads the posts over three lanes, x from -1 to 1.
                    o.transform().set_position({static_cast<float>(i % 3) - 1, 1, z});
                    auto& c = o.add_component<fr::CapsuleCollider>();
                    c.radius = 0.2f;
                    c.isTrigger = true;
                    o.set_tag("Hit");
                    break;
                }
            }
        }
        runner = &engine->create_object("runner");
        auto& c = runner->add_component<fr::CapsuleCollider>();
        c.isTrigger = true;
        c.radius = 0.4f;
        c.height = 1.8f;
        // A kinematic body goes where its transform is set, which is how the step benchmark drives
        // the runner.
        runner->add_component<fr::Rigidbody>().isKinematic = true;
        // A second of steps: the freshly set-up colliders settle as still.
        for (int i = 0; i < 60; ++i) world->fixed_step(fr::Engine::kFixedStep);
    }
};

void BM_StepThousandStaticOneMovingTrigger(benchmark::State& state) {
    Track t;
    float z = 0;
    for (auto _ : state) {
        z += 9.0f * fr::Engine::kFixedStep;  // the runner's forward speed
        // Back to the start after the last collider, so the runner keeps meeting triggers however
        // many iterations are run.
        if (z > Track::kLength) z = 0;
        // The height of 0.9 is half the capsule's 1.8, so its lower end just reaches the floor's
        // top at y = 0. The position is set before the step so that the step sees the move.
        t.runner->transform().set_position({0, 0.9f, z});
        t.world->fixed_step(fr::Engine::kFixedStep);
    }
    state.counters["colliders"] = static_cast<double>(t.world->collider_count());
}
BENCHMARK(BM_StepThousandStaticOneMovingTrigger);

// A thousand floor probes straight down from 10 units above the track.
void BM_ThousandRaycasts(benchmark::State& state) {
    Track t;
    // With 1 the world's auto sync is on during the raycasts, with 0 it is off. Nothing moves in
    // the loop, so the two runs differ only by the cost of that setting.
    t.world->set_auto_sync(state.range(0) != 0);
    // The same layer as the floor tiles; the walls, coins and posts are not put on it, so the
    // probes are meant for tiles only.
    const fr::LayerMask floor = fr::LayerMask::of({8});
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const float z = Track::kLength * static_cast<float>(i) / 1000.0f;
            // The x values run from -3 to 3, the full width of the 6-unit tiles with both edges
            // included.
            const glm::vec3 origin(static_cast<float>(i % 7) - 3.0f, 10.0f, z);
            hits += t.world->raycast(origin, {0, -1, 0}, fr::physics::kInfinity, floor).has_value();
        }
    }
    // Using the sum keeps the compiler from dropping the raycasts as work without effect.
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ThousandRaycasts)->ArgName("auto_sync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
