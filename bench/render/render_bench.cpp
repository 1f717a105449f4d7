// Render cost at phone resolution (1080x1920): a frame of 2,000 mesh triangles and 20 UI labels,
// drawn headless. Full frame = Draw plus glFinish (llvmpipe's rasterising included); renderer CPU
// = Draw alone, the GPU wait kept outside the timing (it includes llvmpipe's vertex work on this
// thread); UI gathering = the renderer's own layout and batching of the labels, without GL.
// Warmed up first: shaders compile on first use. Each benchmark makes the shared context current
// itself (another benchmark may have made and destroyed its own) and fails when nothing is drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "app/render/draw_check.h"
#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/renderer.h"
#include "app/render/sample_meshes.h"
#include "app/render/sprite_batch.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/resources.h"

namespace {

using namespace lp;
using namespace lp::render;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct BenchScene {
  MeshData road = samples::MakeStrip(3, 60, 40);        // 80 triangles
  MeshData sphere = samples::MakeSphere(0.6f, 16, 24);  // 768 triangles, drawn twice
  MeshData box = samples::MakeBox({0.4f, 0.4f, 0.4f});  // 12 triangles, drawn 32 times
  Material grey{"road"}, red{"box"}, yellow{"sphere"};
  FrameDraw frame;

  BenchScene() {
    grey.SetColor("_BaseColor", {0.6f, 0.6f, 0.65f, 1});
    red.SetColor("_BaseColor", {0.9f, 0.2f, 0.25f, 1});
    yellow.SetColor("_BaseColor", {1, 0.85f, 0.2f, 1});
    yellow.SetColor("_ShaowColor", {0.35f, 0.15f, 0.45f, 1});
    frame.camera.position = {0, 3, -5};
    frame.camera.rotation = glm::angleAxis(glm::radians(22.0f), glm::vec3(1, 0, 0));
    frame.meshes.push_back({&road, glm::mat4(1), &grey});
    for (int i = 0; i < 2; ++i) {
      frame.meshes.push_back(
          {&sphere, glm::translate(glm::mat4(1), {i == 0 ? -1.0f : 1.0f, 0.6f, 4}), &yellow});
    }
    for (int i = 0; i < 32; ++i) {
      const float z = 2 + static_cast<float>(i) * 1.5f;
      frame.meshes.push_back(
          {&box, glm::translate(glm::mat4(1), {static_cast<float>(i % 3 - 1), 0.4f, z}), &red});
    }
    for (int i = 0; i < 20; ++i) {
      const float y = 1800 - static_cast<float>(i) * 85;
      frame.ui.push_back(UiImage{
          .x = 40, .y = y, .width = 1000, .height = 70, .color = {0.1f, 0.1f, 0.15f, 0.6f}});
      frame.ui.push_back(UiText{.x = 60,
                                .y = y,
                                .width = 960,
                                .height = 70,
                                .text = "Label " + std::to_string(i) + ": 1234",
                                .fontSize = 48,
                                .align = UiText::Align::Left,
                                .bold = i % 2 == 0});
    }
  }
};

struct Gl {
  HeadlessContext context;
  Renderer renderer;
  BenchScene scene;
  bool ok = false;

  Gl() {
    Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    ok = context.Create(kWidth, kHeight) && renderer.Init();
    for (int i = 0; ok && i < 5; ++i) {
      renderer.Draw(scene.frame, kWidth, kHeight);
      glFinish();
    }
  }
};

// Arg 0: the whole frame; 1: the world alone; 2: the UI alone; 3: only the clear. The split shows
// where the time goes.
FrameDraw PartOf(const FrameDraw& whole, int64_t part) {
  FrameDraw frame = whole;
  if (part == 1 || part == 3) frame.ui.clear();
  if (part >= 2) frame.meshes.clear();
  return frame;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The shared context, current on this thread; null (and the benchmark failed) when there is none.
Gl* Use(benchmark::State& state) {
  static Gl gl;
  if (!gl.ok) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  gl.context.MakeCurrent();
  if (!gl.context.IsCurrent()) {
    state.SkipWithError("the headless GL context cannot be made current");
    return nullptr;
  }
  return &gl;
}

void RequireDrawn(benchmark::State& state, Gl& gl, const FrameDraw& frame) {
  if (frame.meshes.empty() && frame.ui.empty()) return;  // the clear alone
  const std::string fault = CheckDrawn(gl.context, gl.renderer, frame, kWidth, kHeight);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
}

void BM_HeadlessFrame(benchmark::State& state) {
  Gl* use = Use(state);
  if (use == nullptr) return;
  Gl& gl = *use;
  const FrameDraw frame = PartOf(gl.scene.frame, state.range(0));
  for (auto _ : state) {
    gl.renderer.Draw(frame, kWidth, kHeight);
    glFinish();
  }
  RequireDrawn(state, gl, frame);
  const RenderStats stats = gl.renderer.LastStats();
  state.counters["triangles"] = stats.triangles;
  state.counters["sprite_batches"] = stats.spriteBatches;
}
BENCHMARK(BM_HeadlessFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

// Draw alone: each iteration's reported time is Draw's own, and glFinish waits after it, outside
// that time, so every Draw starts on an idle driver. The harness would size its iterations by
// the reported time, a small share of each iteration's real time (a frame of only the clear
// reports some 45 us and takes some 3 ms), and run for minutes: the iterations are fixed.
void BM_RendererCpu(benchmark::State& state) {
  Gl* use = Use(state);
  if (use == nullptr) return;
  Gl& gl = *use;
  const FrameDraw frame = PartOf(gl.scene.frame, state.range(0));
  double threadCpuSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double before = ThreadCpuSeconds();
    gl.renderer.Draw(frame, kWidth, kHeight);
    threadCpuSeconds += ThreadCpuSeconds() - before;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    glFinish();
  }
  RequireDrawn(state, gl, frame);
  // CPU this thread spent inside Draw, without the time it sat waiting on the driver.
  state.counters["thread_cpu_us"] =
      benchmark::Counter(threadCpuSeconds * 1e6 / static_cast<double>(state.iterations()));
  state.counters["draw_calls"] =
      gl.renderer.LastStats().meshDraws + gl.renderer.LastStats().spriteBatches;
}
BENCHMARK(BM_RendererCpu)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The renderer's own CPU work for the UI and world sprites, without the driver: its layout and
// batching of the 20 labels and their panels. (Under llvmpipe most of Draw's time is the driver
// shading vertices on the calling thread, work a phone's GPU does itself.)
void BM_RendererUiGather(benchmark::State& state) {
  Gl* use = Use(state);
  if (use == nullptr) return;
  Gl& gl = *use;
  size_t vertices = 0;
  for (auto _ : state) {
    vertices = gl.renderer.GatherSprites(gl.scene.frame, kWidth, kHeight).size();
    benchmark::DoNotOptimize(vertices);
  }
  if (vertices == 0) state.SkipWithError("the UI gathered no vertices");
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_RendererUiGather)->Unit(benchmark::kMicrosecond);

}  // namespace
