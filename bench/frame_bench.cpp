// One frame of the engine loop with 1,000 objects (two components each) and 100 running routines.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"

namespace fr {
namespace {

class Spinner : public Component {
    FR_COMPONENT(Spinner)
public:
    float speed = 30;
    // The step scales with the frame's time: at speed 30 and 1/60 s the object moves 0.005 units
    // along z.
    void update() override {
        auto& t = transform();
        t.set_local_position(t.local_position() + glm::vec3(0, 0, speed * engine().delta_time() * 0.01f));
    }
};
FR_DEFINE_COMPONENT(Spinner) {
    type.name("Spinner");
    type.field("speed", &Spinner::speed);
}

class Counter : public Component {
    FR_COMPONENT(Counter)
public:
    int ticks = 0;
    void fixed_update() override { ++ticks; }
    // Each round waits 0.05 s, about three frames at 1/60 s, and then one frame more. The loop has
    // no exit, so a started routine stays alive for the whole run.
    Routine Pulse() {
        for (;;) {
            co_await seconds(0.05);
            ++ticks;
            co_await next_frame();
        }
    }
};
FR_DEFINE_COMPONENT(Counter) { type.name("Counter"); }

void BM_Frame1000Objects100Routines(benchmark::State& state) {
    Engine engine;
    engine.log().set_echo(false);
    for (int i = 0; i < 1000; ++i) {
        auto& o = engine.create_object("o" + std::to_string(i));
        o.add_component<Spinner>();
        auto& c = o.add_component<Counter>();
        // Objects 0, 10, 20 and so on start a routine, which makes 100 of the 1,000.
        if (i % 10 == 0) c.start_routine(c.Pulse());
    }
    // One untimed frame takes the first-frame work of the new objects out of the measurement.
    engine.frame(1.0f / 60);
    for (auto _ : state) engine.frame(1.0f / 60);
    state.counters["routines"] = static_cast<double>(engine.routine_count());
}
BENCHMARK(BM_Frame1000Objects100Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fr
