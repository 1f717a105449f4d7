// Turns the running scene into the renderer's frame description: the main camera, the light,
// every visible mesh, world labels, particle bursts, then the UI canvases in drawing order.
#pragma once

#include "app/render/draw_list.h"
#include "platform/engine.h"

namespace lipchain {

// Fills `frame` (cleared first) from the engine's scene, for the engine's current screen size.
void BuildFrameDraw(lp::Engine& engine, lp::render::FrameDraw& frame);

}  // namespace lipchain
