// Scene to draw list. Reads components only; never changes the scene.
#include "app/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <vector>

#include "platform/animation.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace lipchain {

namespace {

using lp::render::FrameDraw;

float ScreenFieldOfView(float fovYDegrees) {
  // The floor of 1 on the height avoids dividing by zero while the screen has no size.
  const float aspect = static_cast<float>(lp::Screen::Width()) /
                       static_cast<float>(std::max(1, lp::Screen::Height()));
  return FittedFieldOfView(fovYDegrees, aspect);
}

void AddCamera(FrameDraw& frame) {
  lp::Camera* camera = lp::Camera::Main();
  // Without a main camera frame.camera is left untouched, so a reused frame keeps its previous
  // view. AddLight treats a missing or disabled light the same way.
  if (!camera) return;
  const lp::Transform& t = camera->GetTransform();
  frame.camera.position = t.Position();
  frame.camera.rotation = t.Rotation();
  frame.camera.fovYDegrees = ScreenFieldOfView(camera->fieldOfView);
  frame.camera.nearPlane = camera->nearClipPlane;
  frame.camera.farPlane = camera->farClipPlane;
  frame.camera.clearColor = camera->backgroundColor;
  frame.camera.skyGradient = true;
  frame.camera.groundColor = camera->groundColor;
}

void AddLight(lp::Engine& engine, FrameDraw& frame) {
  lp::Light* light = engine.FindObjectOfType<lp::Light>();
  if (!light || !light->Enabled()) return;
  frame.light.direction = light->GetTransform().Forward();
  frame.light.color = light->color;
  frame.light.intensity = light->intensity;
  frame.light.ambient = light->ambient;
}

// A burst flies out from where it started and fades; directions come from the particle index
// so a burst looks the same every time.
void AddParticles(const lp::ParticleSystem& ps, FrameDraw& frame) {
  const float age = static_cast<float>(lp::Time::Now() - ps.StartedAt());
  // The floor keeps a zero duration from dividing by zero in the fraction t below.
  const float life = std::max(0.05f, ps.duration);
  if (age > life && !ps.loop) return;
  const float t = std::fmod(age, life) / life;
  lp::render::ParticleDraw draw;
  const glm::vec3 origin = ps.GetTransform().Position();
  for (int i = 0; i < ps.burstCount; ++i) {
    const float a = static_cast<float>(i) * 2.39996f;  // golden angle: evenly spread
    // The upward part lies between 0.4 and 1 before normalizing, so every particle sets off above
    // the horizontal; particle 1 gets 0.4 + 0.6 * 0.618, about 0.77. It also means the vector is
    // never zero when normalized.
    const float up = 0.4f + 0.6f * std::fmod(static_cast<float>(i) * 0.618f, 1.0f);
    const glm::vec3 dir = glm::normalize(glm::vec3(std::cos(a), up, std::sin(a)));
    // Straight flight at startSpeed minus a fall that grows with the square of the age: half a
    // second in, a particle has dropped 0.5 units.
    draw.positions.push_back(origin + dir * ps.startSpeed * age -
                             glm::vec3(0, 2.0f * age * age, 0));
    // Over its life a particle shrinks to half its size while its alpha falls to zero, so halfway
    // through it has 75% of the size and half the alpha.
    draw.sizes.push_back(ps.startSize * (1.0f - 0.5f * t));
    lp::Color c = ps.startColor;
    c.a *= 1.0f - t;
    draw.colors.push_back(c);
  }
  frame.particles.push_back(std::move(draw));
}

// Walks the world once; canvases met on the way are kept for the UI pass instead of drawn.
void AddWorld(lp::SceneObject& object, FrameDraw& frame, std::vector<lp::Canvas*>& canvases) {
  if (!object.ActiveInHierarchy()) return;
  // Returning here leaves the whole subtree to AddUi, so a mesh, world text or particle system
  // beneath a canvas is not drawn. A canvas nested in another is never collected either; it is
  // walked as part of the outer one and its own sortingOrder has no effect.
  if (auto* canvas = object.GetComponent<lp::Canvas>()) {
    canvases.push_back(canvas);
    return;
  }
  auto* filter = object.GetComponent<lp::MeshFilter>();
  auto* renderer = object.GetComponent<lp::MeshRenderer>();
  // The draw holds bare pointers, so the mesh and material must stay alive until the frame has
  // been drawn. The material is not checked here and may be null.
  if (filter && renderer && renderer->Enabled() && filter->mesh && !filter->mesh->indices.empty())
    frame.meshes.push_back(
        {filter->mesh.get(), object.GetTransform().LocalToWorldMatrix(), renderer->material.get()});
  if (auto* text = object.GetComponent<lp::TextMesh>();
      text && text->Enabled() && !text->text.empty())
    frame.worldTexts.push_back({text->text, object.GetTransform().Position(), text->characterSize,
                                text->color, text->billboard});
  if (auto* ps = object.GetComponent<lp::ParticleSystem>(); ps && ps->IsPlaying())
    AddParticles(*ps, frame);
  for (lp::Transform* child : object.GetTransform().Children())
    AddWorld(child->Owner(), frame, canvases);
}

lp::render::UiImage::Fill FillOf(lp::FillMethod method) {
  switch (method) {
    case lp::FillMethod::Simple:
      return lp::render::UiImage::Fill::Simple;
    case lp::FillMethod::Horizontal:
      return lp::render::UiImage::Fill::Horizontal;
    case lp::FillMethod::Vertical:
      return lp::render::UiImage::Fill::Vertical;
    case lp::FillMethod::Radial360:
      return lp::render::UiImage::Fill::Radial360;
  }
  // Reached only by a value outside the enum. The switch has no default label, so a compiler can
  // warn when a new method lacks a case.
  return lp::render::UiImage::Fill::Simple;
}

// Parents are listed before their children, and an object's image before its text. An object
// without a RectTransform adds nothing itself, but its children are still visited; an inactive one
// hides its whole subtree.
void AddUi(lp::SceneObject& object, FrameDraw& frame) {
  if (!object.ActiveInHierarchy()) return;
  if (auto* rect = object.GetComponent<lp::RectTransform>()) {
    const lp::UiRect r = rect->Rect();
    const lp::Transform& t = object.GetTransform();
    const glm::vec3 min = t.TransformPoint({r.x, r.y, 0});
    const glm::vec3 max = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    // A negative scale swaps the transformed corners, so they are sorted again to keep the size
    // positive. With x 10, width 100 and a scale of -1 about the origin, the corners land at -10
    // and -110, giving x -110 and width 100.
    const float x = std::min(min.x, max.x), y = std::min(min.y, max.y);
    const float w = std::abs(max.x - min.x), h = std::abs(max.y - min.y);
    // Text has a single font size, so it follows the vertical scale alone.
    const float scale = std::abs(t.LossyScale().y);
    if (auto* image = object.GetComponent<lp::Image>(); image && image->Enabled()) {
      lp::render::UiImage draw;
      draw.x = x, draw.y = y, draw.width = w, draw.height = h;
      draw.color = image->color;
      // The group's alpha multiplies the image's own: 0.5 inside a group at 0.5 gives 0.25.
      // Results of 0.001 or less are dropped below as invisible.
      draw.color.a *= lp::CanvasGroup::EffectiveAlpha(*image);
      draw.sprite = image->sprite;
      draw.fill = FillOf(image->fillMethod);
      draw.fillAmount = image->fillAmount;
      if (draw.color.a > 0.001f) frame.ui.push_back(draw);
    }
    if (auto* text = object.GetComponent<lp::Text>();
        text && text->Enabled() && !text->text.empty()) {
      lp::render::UiText draw;
      draw.x = x, draw.y = y, draw.width = w, draw.height = h;
      draw.text = text->text;
      draw.fontSize = text->fontSize * scale;
      draw.color = text->color;
      draw.color.a *= lp::CanvasGroup::EffectiveAlpha(*text);
      draw.align = text->alignment == lp::TextAlign::Left    ? lp::render::UiText::Align::Left
                   : text->alignment == lp::TextAlign::Right ? lp::render::UiText::Align::Right
                                                             : lp::render::UiText::Align::Center;
      draw.bold = text->bold;
      if (draw.color.a > 0.001f) frame.ui.push_back(draw);
    }
  }
  for (lp::Transform* child : object.GetTransform().Children()) AddUi(child->Owner(), frame);
}

}  // namespace

// The scenes are framed for a 9:16 portrait screen. On a narrower phone the vertical angle
// opens up so that the road keeps its width in view instead of losing its sides.
float FittedFieldOfView(float fovYDegrees, float aspect) {
  constexpr float kFramedAspect = 9.0f / 16.0f;
  // Written as a negation so that a NaN aspect is also turned away, along with zero and negative
  // ones.
  if (!(aspect > 0.0f) || aspect >= kFramedAspect) return fovYDegrees;
  // The visible width goes with tan(angle / 2) * aspect, so holding that product constant holds
  // the width. At 60 degrees and an aspect of 0.5, 0.577 * 0.5625 / 0.5 is about 0.65, which opens
  // the angle to about 66 degrees.
  const float halfTangent = std::tan(glm::radians(fovYDegrees) * 0.5f) * kFramedAspect / aspect;
  return glm::degrees(2.0f * std::atan(halfTangent));
}

// Only the lists are emptied, so a caller can reuse one frame and its storage; camera and light
// are overwritten when the scene has them.
void BuildFrameDraw(lp::Engine& engine, FrameDraw& frame) {
  frame.meshes.clear();
  frame.worldTexts.clear();
  frame.particles.clear();
  frame.ui.clear();
  AddCamera(frame);
  AddLight(engine, frame);
  std::vector<lp::Canvas*> canvases;
  for (lp::SceneObject* root : engine.Roots()) AddWorld(*root, frame, canvases);
  // Stability matters: canvases with equal sortingOrder keep the order in which the walk met them,
  // so their overlap cannot change from frame to frame while the scene stays the same.
  std::stable_sort(canvases.begin(), canvases.end(), [](const lp::Canvas* a, const lp::Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (lp::Canvas* canvas : canvases) AddUi(canvas->Owner(), frame);
}

}  // namespace lipchain
