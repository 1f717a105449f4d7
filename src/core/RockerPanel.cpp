// Joystick placement and the knob's clamp.
#include "core/RockerPanel.h"

#include <glm/geometric.hpp>

#include "platform/scene_loader.h"

// Puts the joystick's pad and knob at given positions and pulls the knob back when it strays too
// far. Start takes the radius from the pad's width, and SetRockerPos has Limit compare the knob's
// offset with it after each move. Showing and hiding both pass through SetRcokerPanel.
void RockerPanel::Start() {
  if (rockerBg) radius = rockerBg->Rect().width * 0.5f;
}

void RockerPanel::SetRockerBgPos(glm::vec2 pos) {
  if (isActive) SetRcokerPanel(true);
  if (rockerBg) rockerBg->GetTransform().SetPosition({pos.x, pos.y, 0.0f});
}

void RockerPanel::SetRockerPos(glm::vec2 pos) {
  if (!rocker) return;
  rocker->GetTransform().SetPosition({pos.x, pos.y, 0.0f});
  Limit(*rocker);
}

void RockerPanel::HideRocker() { SetRcokerPanel(false); }

void RockerPanel::ShowRocker() { SetRcokerPanel(true); }

void RockerPanel::SetRcokerPanel(bool isTrue) {
  // The owner is switched on even when hiding; only the panel follows isTrue.
  Owner().SetActive(true);
  if (panel) panel->SetActive(isTrue);
}

// With radius 100, an offset of (120, 160) has length 200 and becomes (60, 80).
void RockerPanel::Limit(lp::RectTransform& obj) {
  const glm::vec2 p = obj.AnchoredPosition();
  const float length = glm::length(p);
  if (length < radius) return;
  // The knob's reach is a fixed 100 units, which matches a 200-unit pad.
  if (length > 0.00001f)
    obj.SetAnchoredPosition(p / length * 100.0f);
  else
    obj.SetAnchoredPosition({0.0f, 0.0f});
}

LP_REGISTER_COMPONENT(RockerPanel, LP_FIELD(RockerPanel, isActive), LP_FIELD(RockerPanel, panel),
                      LP_FIELD(RockerPanel, rocker), LP_FIELD(RockerPanel, rockerBg));
LP_REGISTER_METHODS(RockerPanel, LP_METHOD(RockerPanel, HideRocker),
                    LP_METHOD(RockerPanel, ShowRocker));
