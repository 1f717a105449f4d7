// Game time as seen by components: the frame's duration, the time since start, the fixed
// physics step. Frame time is clamped by the engine, so a long pause never teleports anything.
#pragma once

#include <cstdint>

namespace lp::Time {
float DeltaTime();       // duration of this frame, seconds
double Now();            // game seconds since the engine started
float FixedDeltaTime();  // the physics step, 0.02 s unless configured
uint64_t FrameCount();   // frames run so far
}  // namespace lp::Time
