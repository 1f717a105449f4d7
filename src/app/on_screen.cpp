// Projection as the renderer does it: left-handed view looking along +z, the 9:16 framing
// opened up for narrower screens.
#include "app/on_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include "app/scene_draw.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "platform/rendering.h"
#include "runner/Player.h"

namespace lipchain {

namespace {
constexpr float kRunnerHalfWidth = 0.45f;
constexpr float kRunnerHeight = 1.75f;
constexpr float kLabelHeight = 0.85f;  // the label's centre above the counter's heart
}  // namespace

bool AllInView(const ViewCamera& camera, float aspect, const std::vector<glm::vec3>& points,
               float margin) {
  // The inverse of the camera's placement: move the camera to the origin, then undo its rotation.
  // For a rotation matrix the transpose is the inverse.
  const glm::mat4 view = glm::transpose(glm::mat4_cast(camera.rotation)) *
                         glm::translate(glm::mat4(1), -camera.position);
  const float fov = FittedFieldOfView(camera.fovYDegrees, aspect);
  const glm::mat4 projection =
      glm::perspectiveLH_NO(glm::radians(fov), aspect, camera.nearPlane, camera.farPlane);
  const glm::mat4 viewProjection = projection * view;
  // The screen runs from -1 to 1 on both axes, so a margin of 0.02 leaves 0.98. On a screen 540
  // pixels wide that is 5.4 pixels at each side.
  const float edge = 1.0f - margin;
  // An empty list of points counts as in view.
  return std::all_of(points.begin(), points.end(), [&](const glm::vec3& p) {
    const glm::vec4 clip = viewProjection * glm::vec4(p, 1);
    // Here w is the depth in front of the camera. At 0 the division below would fail, and behind
    // the camera a point would come out mirrored onto the screen.
    if (clip.w <= 0) return false;
    return std::abs(clip.x / clip.w) <= edge && std::abs(clip.y / clip.w) <= edge;
  });
}

// Four corners of an upright rectangle at the depth of the feet, without any thickness along z.
std::vector<glm::vec3> RunnerCorners(const glm::vec3& feet) {
  std::vector<glm::vec3> corners;
  for (float x : {-kRunnerHalfWidth, kRunnerHalfWidth})
    for (float y : {0.0f, kRunnerHeight}) corners.push_back(feet + glm::vec3(x, y, 0));
  return corners;
}

std::vector<glm::vec3> CounterCorners(const glm::vec3& origin, size_t labelChars) {
  // The label is about 0.6 of its height wide per digit; the heart under it 0.75 across.
  const float halfWidth = std::max(0.4f, 0.3f * 0.95f * static_cast<float>(labelChars));
  // One digit gives 0.285, raised to 0.4 so that the heart still fits; two give 0.57 and three
  // 0.855.
  std::vector<glm::vec3> corners;
  for (float x : {-halfWidth, halfWidth})
    for (float y : {-0.4f, kLabelHeight + 0.5f}) corners.push_back(origin + glm::vec3(x, y, 0));
  return corners;
}

namespace {

// The main camera and the corners of the runner and its counter, while a run is on.
bool RunFraming(const GameManager& game, ViewCamera& view, std::vector<glm::vec3>& points) {
  // Both outputs stay untouched unless the run is on and the camera, model and counter are all
  // there.
  if (game.gp != GamePhase::Play) return false;
  const lp::Camera* camera = lp::Camera::Main();
  const Player* runner = game.player.Get();
  const Sign* counter = game.sign.Get();
  const lp::SceneObject* model = runner ? runner->modelParent.Get() : nullptr;
  if (!camera || !model || !counter) return false;
  view.position = camera->GetTransform().Position();
  view.rotation = camera->GetTransform().Rotation();
  view.fovYDegrees = camera->fieldOfView;
  view.nearPlane = camera->nearClipPlane;
  view.farPlane = camera->farClipPlane;
  // The feet are those of the model's parent object, not of the Player object itself.
  points = RunnerCorners(model->GetTransform().Position());
  const lp::TextMesh* label = counter->hearttext.Get();
  const std::vector<glm::vec3> sign =
      CounterCorners(counter->GetTransform().Position(), label ? label->text.size() : 2);
  points.insert(points.end(), sign.begin(), sign.end());
  return true;
}

}  // namespace

// Nothing means that there was no run to judge, which callers must keep apart from false.
std::optional<bool> RunInView(const GameManager& game, float aspect) {
  ViewCamera view;
  std::vector<glm::vec3> points;
  if (!RunFraming(game, view, points)) return std::nullopt;
  return AllInView(view, aspect, points);
}

void OnScreenTally::Frame(const GameManager& game) {
  ViewCamera view;
  std::vector<glm::vec3> points;
  if (!RunFraming(game, view, points)) return;
  // Counted once for both shapes, so the two shares have the same divisor.
  ++frames_;
  for (size_t i = 0; i < kAspects.size(); ++i)
    if (AllInView(view, kAspects[i], points)) ++inView_[i];
}

std::string OnScreenTally::Line() const {
  // 5999 frames of 6000 give floor(999.83) / 10, so 99.9. Without frames the share is 100, which
  // also avoids a division by zero.
  auto share = [this](int count) {
    // Rounded down: 100.0% means every frame, not nearly every one.
    return frames_ == 0 ? 100.0 : std::floor(1000.0 * count / frames_) / 10.0;
  };
  // PlayLevel compares this text with a fresh tally's line, so its result must depend on nothing
  // but the shares.
  char line[96];
  std::snprintf(line, sizeof line, "on screen 9:16 %.1f%% 9:19.5 %.1f%%", share(inView_[0]),
                share(inView_[1]));
  return line;
}

}  // namespace lipchain
