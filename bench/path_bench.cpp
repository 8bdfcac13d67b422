// Cost of building a level-sized path and of the per-frame and per-change queries on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/path/vertex_path.hpp"

namespace {

// 40 points spanning 150 units, winding left and right with gentle slopes, like a level's track.
std::vector<glm::vec3> level_points() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 40; ++i) {
        // Dividing by 39, not 40, puts the last of the 40 points exactly at 150.
        float z = 150.0f * static_cast<float>(i) / 39.0f;
        // The side swing reaches 6 units and repeats about every 18 points; the height stays
        // within half a unit.
        points.push_back({6.0f * std::sin(0.35f * static_cast<float>(i)), 0.5f * std::sin(0.2f * z), z});
    }
    return points;
}

// Built once before the timed loop of each query benchmark, so those measure lookups alone.
fr::VertexPath level_path() {
    auto built = fr::BezierPath::through(level_points());
    return fr::VertexPath(*built.path, fr::VertexPath::kDefaultSpacing, 90.0f);
}

void BM_BuildPath(benchmark::State& state) {
    const auto points = level_points();
    // Both stages are timed, the curve through the points and the sampled path made from it; the
    // input points are prepared outside.
    for (auto _ : state) {
        auto built = fr::BezierPath::through(points);
        fr::VertexPath path(*built.path, fr::VertexPath::kDefaultSpacing, 90.0f);
        benchmark::DoNotOptimize(path.length());
    }
}
BENCHMARK(BM_BuildPath)->Unit(benchmark::kMicrosecond);

constexpr int kQueries = 1000;

void BM_PointQueries(benchmark::State& state) {
    const fr::VertexPath path = level_path();
    for (auto _ : state) {
        // The distances go from 0 to 169.83 in steps of 0.17, further than the 150 units the
        // points span along z. The Stop mode decides the answer for any that pass the end.
        for (int i = 0; i < kQueries; ++i) {
            benchmark::DoNotOptimize(
                path.point_at_distance(0.17f * static_cast<float>(i), fr::EndOfPath::Stop));
        }
    }
    // Counts single queries, 1,000 to an iteration, so the reported rate is per query and not per
    // batch.
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PointQueries)->Unit(benchmark::kMicrosecond);

void BM_RotationQueries(benchmark::State& state) {
    const fr::VertexPath path = level_path();
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            benchmark::DoNotOptimize(
                path.rotation_at_distance(0.17f * static_cast<float>(i), fr::EndOfPath::Stop));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_RotationQueries)->Unit(benchmark::kMicrosecond);

void BM_ClosestQueries(benchmark::State& state) {
    const fr::VertexPath path = level_path();
    std::vector<glm::vec3> probes;
    for (int i = 0; i < kQueries; ++i) {
        float t = static_cast<float>(i) / kQueries;
        // The probes swing 10 units to each side while the path's points keep within 6, so the
        // search meets places both near the path and well off it.
        probes.push_back({10.0f * std::sin(37.0f * t), 3.0f * std::cos(11.0f * t), 150.0f * t});
    }
    for (auto _ : state) {
        for (const glm::vec3& p : probes) benchmark::DoNotOptimize(path.closest_distance(p));
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_ClosestQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines the program's main, which runs the benchmarks registered in the executable, so it may
// appear only once in it.
BENCHMARK_MAIN();
