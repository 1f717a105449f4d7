// Depth texture request for the main camera.
#include "runner/CameraDepthMode.h"

#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"

// The request goes only to the camera that is main at this moment; without one, an error is logged
// instead.
void CameraDepthMode::Start() {
  lp::Camera* camera = lp::Camera::Main();
  if (!camera) {
    lp::Debug::LogError("no main camera to give a depth texture");
    return;
  }
  camera->depthTextureMode = lp::DepthTextureMode::Depth;
}

LP_REGISTER_COMPONENT(CameraDepthMode);
