// RectTransform layout against the parent's rectangle, and the Canvas that fits the screen.
#include "platform/ui_rect.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/internal/engine_internals.h"
#include "platform/scene_object.h"

namespace lp {

namespace {
const RectTransform* ParentRect(const Component& c) {
  const Transform* parent = c.GetTransform().Parent();
  return parent ? parent->Owner().GetComponent<RectTransform>() : nullptr;
}
}  // namespace

glm::vec2 RectTransform::ParentSize() const {
  if (const RectTransform* parent = ParentRect(*this)) return parent->Size();
  return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

glm::vec2 RectTransform::Size() const { return sizeDelta + (anchorMax - anchorMin) * ParentSize(); }

UiRect RectTransform::Rect() const {
  const glm::vec2 size = Size();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
  glm::vec2 parentMin{0.0f};
  const glm::vec2 parentSize = ParentSize();
  if (const RectTransform* parent = ParentRect(*this)) parentMin = -parent->pivot * parentSize;
  const glm::vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  return parentMin + anchor * parentSize;
}

glm::vec2 RectTransform::AnchoredPosition() const {
  return glm::vec2(GetTransform().LocalPosition()) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
  const glm::vec2 p = AnchorReference() + position;
  GetTransform().SetLocalPosition({p.x, p.y, GetTransform().LocalPosition().z});
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& point) const {
  const glm::vec3 local = GetTransform().InverseTransformPoint({point.x, point.y, 0.0f});
  const UiRect r = Rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void RectTransform::OnEnable() { Engine::Get().Internal().hitAreas.push_back(this); }

void RectTransform::OnDisable() {
  auto& areas = Engine::Get().Internal().hitAreas;
  areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
}

float Canvas::ScaleFactor() const {
  // Match width and height half-and-half, so portrait phones of any shape keep the layout.
  const float w = static_cast<float>(Screen::Width()) / referenceResolution.x;
  const float h = static_cast<float>(Screen::Height()) / referenceResolution.y;
  return std::sqrt(w * h);
}

void Canvas::Awake() { Layout(); }
void Canvas::LateUpdate() { Layout(); }

void Canvas::Layout() {
  Transform& t = GetTransform();
  const float scale = ScaleFactor();
  // Only touch the transform on a change: it would mark the whole UI tree for recomputation.
  if (t.LocalScale() != glm::vec3(scale, scale, 1.0f))
    t.SetLocalScale(glm::vec3(scale, scale, 1.0f));
  if (t.LocalPosition() != glm::vec3(0.0f)) t.SetLocalPosition(glm::vec3(0.0f));
  auto* rect = GetComponent<RectTransform>();
  if (!rect) return;
  if (!laidOut_) {
    // Scene data places the UI on the reference resolution.
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.0f};
    rect->sizeDelta = referenceResolution;
    laidOut_ = true;
  }
  const glm::vec2 size{static_cast<float>(Screen::Width()) / scale,
                       static_cast<float>(Screen::Height()) / scale};
  if (rect->sizeDelta != size) Refit(*rect, size);
}

// A screen of another shape gives the canvas another size in reference units. Sizes follow by
// themselves (they are worked out from the anchors), but positions are kept in the transforms:
// each rectangle below keeps its place relative to its anchors instead, so what is anchored to
// a corner stays in that corner on a tall phone as on the reference screen.
void Canvas::Refit(RectTransform& rect, glm::vec2 size) {
  std::vector<std::pair<RectTransform*, glm::vec2>> placed;
  Owner().VisitDepthFirst(true, [&](SceneObject& o) {
    if (&o != &Owner())
      if (auto* child = o.GetComponent<RectTransform>())
        placed.emplace_back(child, child->AnchoredPosition());
    return true;
  });
  rect.sizeDelta = size;
  for (const auto& [child, anchored] : placed) child->SetAnchoredPosition(anchored);
}

}  // namespace lp
