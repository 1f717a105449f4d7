// Frame timing for a window run.
#include "app/desktop/frame_trace.h"

#include <cstdlib>
#include <iomanip>

namespace lipchain {
namespace {

constexpr size_t kMaxSlowListed = 20;

// Converts a clock duration to milliseconds with its fraction, so 1500 microseconds gives 1.5.
double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// The variable only has to exist: a value of "0" turns tracing on as well.
FrameTrace::FrameTrace() : enabled_(std::getenv("LIPCHAIN_FRAME_TRACE") != nullptr) {}

void FrameTrace::Begin() {
  if (enabled_) start_ = Clock::now();
}

void FrameTrace::LogicDone() {
  if (enabled_) logicEnd_ = Clock::now();
}

void FrameTrace::DrawDone(const lp::render::RenderStats& stats) {
  if (!enabled_) return;
  drawEnd_ = Clock::now();
  // Uploads and loads arrive as running totals, so the frame's share is the difference from the
  // previous stats: 12 after 10 means 2. New draw states are taken as they come, without a
  // subtraction.
  current_.meshUploads = stats.meshUploads - last_.meshUploads;
  current_.textureLoads = stats.textureLoads - last_.textureLoads;
  current_.newDrawStates = stats.newDrawStates;
  last_ = stats;
}

void FrameTrace::Presented(int level, const std::string& phase) {
  if (!enabled_) return;
  current_.number = ++presented_;
  current_.level = level;
  current_.phase = phase;
  current_.logicMs = Ms(logicEnd_ - start_);
  current_.drawMs = Ms(drawEnd_ - logicEnd_);
  current_.presentMs = Ms(Clock::now() - drawEnd_);
  // worst_ starts at 0 ms, so the second frame normally fills it; a later frame must be strictly
  // slower to replace it.
  if (presented_ > 1 && current_.TotalMs() > worst_.TotalMs()) worst_ = current_;
  if (presented_ > 1 && current_.FirstTimes() && current_.TotalMs() > worstFirstTimes_.TotalMs())
    worstFirstTimes_ = current_;
  if (presented_ > 1 && current_.TotalMs() > kSlowMs) {
    ++slowCount_;
    // The count goes on when the list is full: 25 slow frames print a count of 25 and 20 lines.
    if (slow_.size() < kMaxSlowListed) slow_.push_back(current_);
  }
}

std::string FrameTrace::Frame::Cause() const {
  const char* part = "logic";
  // Draw wins a tie with either other part, while present must beat both: 5, 5 and 5 ms reads as
  // draw.
  if (drawMs >= logicMs && drawMs >= presentMs) part = "draw";
  if (presentMs > logicMs && presentMs > drawMs) part = "present";
  std::string cause = std::string("most in ") + part;
  if (!FirstTimes()) return cause + ", nothing new drawn";
  cause += "; first time: ";
  cause += std::to_string(meshUploads) + " meshes uploaded, " + std::to_string(textureLoads) +
           " textures loaded, " + std::to_string(newDrawStates) +
           " draw states (a software rasteriser builds a pixel pipeline for each)";
  return cause;
}

void FrameTrace::Print(std::ostream& out) const {
  if (!enabled_) return;
  const auto line = [&out](const Frame& f) {
    out << "frame " << f.number << " (level " << f.level << ", " << f.phase << "): " << std::fixed
        << std::setprecision(1) << f.TotalMs() << " ms = logic " << f.logicMs << " + draw "
        << f.drawMs << " + present " << f.presentMs << "; " << f.Cause() << "\n";
  };
  // Written before the lambda first sets fixed notation on the stream, which stays set afterwards.
  out << "frames: " << presented_ << " presented, " << slowCount_ << " after the first over "
      << kSlowMs << " ms\n";
  if (presented_ > 1) {
    out << "worst after the first: ";
    line(worst_);
  }
  // Frame numbers start at 1, so 0 means that no such frame was kept.
  if (worstFirstTimes_.number > 0) {
    out << "worst after the first that drew something for the first time: ";
    line(worstFirstTimes_);
  }
  for (const Frame& f : slow_) {
    out << "slow: ";
    line(f);
  }
}

}  // namespace lipchain
