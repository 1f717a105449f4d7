// With LIPCHAIN_FRAME_TRACE set, a window run times every presented frame (the game's logic, the
// draw, the present) and at its end prints the slowest frame after the first with what it did:
// the level and phase, the part that took longest, and what the renderer did for the first time
// in it (meshes and textures uploaded, draw states first met); and the slowest of the frames
// that did something for the first time, since a frame that did nothing new and was slow
// waited for the machine rather than for the game. Frames over 50 ms are listed too (at most
// 20). The pacing wait after a frame is not counted.
//   FrameTrace trace;
//   trace.Begin();  /* engine frame */  trace.LogicDone();  /* draw */
//   trace.DrawDone(renderer.LastStats());  /* swap */  trace.Presented(level, phase);
//   trace.Print(std::cerr);
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "app/render/renderer.h"

namespace lipchain {

class FrameTrace {
 public:
  static constexpr double kSlowMs = 50;

  FrameTrace();
  bool Enabled() const { return enabled_; }
  void Begin();
  void LogicDone();
  void DrawDone(const lp::render::RenderStats& stats);
  void Presented(int level, const std::string& phase);
  void Print(std::ostream& out) const;

  struct Frame {
    int64_t number = 0;  // presented frames, from 1
    int level = 0;
    std::string phase;
    double logicMs = 0, drawMs = 0, presentMs = 0;
    int meshUploads = 0, textureLoads = 0, newDrawStates = 0;
    double TotalMs() const { return logicMs + drawMs + presentMs; }
    bool FirstTimes() const { return meshUploads + textureLoads + newDrawStates > 0; }
    std::string Cause() const;
  };

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  Clock::time_point start_, logicEnd_, drawEnd_;
  Frame current_;
  lp::render::RenderStats last_;
  int64_t presented_ = 0;
  Frame worst_;            // after the first
  Frame worstFirstTimes_;  // after the first, of those that did something for the first time
  std::vector<Frame> slow_;
  int64_t slowCount_ = 0;
};

}  // namespace lipchain
