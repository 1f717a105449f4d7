// UI rectangles: a RectTransform lays its scene object out inside the parent's rectangle by
// anchors, pivot and size; a Canvas at the root maps a 1080x1920 reference layout onto the
// screen. World positions of UI objects are screen pixels (origin bottom-left), so a finger's
// position can be written straight into a UI object's world position.
//   rect->SetAnchoredPosition({0, 0});            // at its anchor
//   float radius = rect->Rect().width * 0.5f;
#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"

namespace lp {

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // local space of its object, pivot at origin
};

class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100.0f, 100.0f};  // size beyond what the anchors span
  bool raycastTarget = false;           // takes pointer input (blocks the game's touch handling)

  UiRect Rect() const;  // in its own local space
  glm::vec2 Size() const;
  glm::vec2 AnchoredPosition() const;  // position of the pivot relative to the anchor point
  void SetAnchoredPosition(const glm::vec2& position);
  // Whether a point in screen pixels lies inside the rectangle (edges included), as placed by
  // its object's world transform.
  bool ContainsScreenPoint(const glm::vec2& point) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec2 ParentSize() const;
  glm::vec2 AnchorReference() const;  // in the parent's local space
};

// The root of a UI tree: scales the reference layout to the screen each frame.
class Canvas final : public Component {
 public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  int sortingOrder = 0;  // canvases with higher numbers draw on top

  float ScaleFactor() const;  // screen pixels per reference unit
  void Awake() override;
  void LateUpdate() override;
  void Layout();  // applies the current screen size now

 private:
  void Refit(RectTransform& rect, glm::vec2 size);
  bool laidOut_ = false;
};

}  // namespace lp
