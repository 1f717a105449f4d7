// Turns the running scene into the renderer's frame description: the main camera, the light,
// every visible mesh, world labels, particle bursts, then the UI canvases in drawing order.
#pragma once

#include "app/render/draw_list.h"
#include "platform/engine.h"

namespace lipchain {

// The vertical field of view drawn at `aspect` (width / height) for a camera framed for 9:16:
// on a narrower screen it opens so that the road keeps its width in view.
float FittedFieldOfView(float fovYDegrees, float aspect);

// Fills `frame` (cleared first) from the engine's scene, for the engine's current screen size.
void BuildFrameDraw(lp::Engine& engine, lp::render::FrameDraw& frame);

}  // namespace lipchain
