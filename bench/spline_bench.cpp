// Spline paths: building a 300-unit track and querying it every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/road_mesh.h"
#include "platform/spline_math.h"

namespace {

// Eleven anchors 30 apart in z, so i = 10 lands on z = 300. x sways within 6 either side and the
// height cycles 0, 0.5, 1, which makes the curve somewhat longer than 300.
lp::BezierPathData Track300() {
  std::vector<glm::vec3> anchors;
  for (int i = 0; i <= 10; ++i) {  // a gentle slalom 300 units long
    const float z = 30.0f * static_cast<float>(i);
    anchors.push_back(
        {6.0f * std::sin(static_cast<float>(i)), 0.5f * static_cast<float>(i % 3), z});
  }
  return lp::BezierPathData::FromAnchors(anchors, false);
}

void BM_SampleTrack300(benchmark::State& state) {
  const lp::BezierPathData data = Track300();
  for (auto _ : state) {
    // Built inside the loop so that its construction is what gets timed; the anchors' data is made
    // once, outside.
    lp::VertexPath path(data);
    benchmark::DoNotOptimize(path.Length());
  }
}
BENCHMARK(BM_SampleTrack300)->Unit(benchmark::kMillisecond);

void BM_PointAtDistance(benchmark::State& state) {
  const lp::VertexPath path(Track300());
  float d = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.GetPointAtDistance(d, lp::EndOfPathInstruction::Loop));
    // d is never reset here: Loop has to bring distances past the end back onto the path.
    d += 0.37f;
  }
}
BENCHMARK(BM_PointAtDistance);

void BM_RotationAtDistance(benchmark::State& state) {
  const lp::VertexPath path(Track300());
  float d = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.GetRotationAtDistance(d, lp::EndOfPathInstruction::Stop));
    // Stop would hold every later query at the end, so d restarts once past 300, after about 812
    // queries.
    d = d > 300.0f ? 0.0f : d + 0.37f;
  }
}
BENCHMARK(BM_RotationAtDistance);

void BM_RoadMeshTrack300(benchmark::State& state) {
  const lp::VertexPath path(Track300());
  for (auto _ : state) {
    // The mesh is also freed within each timed iteration.
    lp::MeshData mesh = lp::BuildRoadMesh(path, {});
    benchmark::DoNotOptimize(mesh.positions.data());
  }
}
BENCHMARK(BM_RoadMeshTrack300)->Unit(benchmark::kMillisecond);

}  // namespace
