// The heart counter floating over the chain: shows the chain's heart total, follows a point
// over the chain while playing and the chain itself after the finish, and holds the finale's
// number (the total frozen at the finish plus what the finish boxes add).
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"

class Sign : public lp::Component {
 public:
  lp::Weak<lp::TextMesh> hearttext;
  lp::Weak<lp::SceneObject> target;  // followed while playing
  lp::Weak<lp::SceneObject> model;   // followed after the finish
  lp::Weak<lp::SceneObject> Qude;
  lp::Weak<lp::SceneObject> Fx_blue;
  float moveSpeed = 30;
  int32_t heartnum = 0;
  int32_t toendnumber = 0;

  void LateUpdate() override;

  void InitHeartNum();
  static void RefreshCounter();  // InitHeartNum on the scene's counter, when it has one
  void RecordLipNum();
  void Settlement(int32_t boxnum);
  void endShow();
  void movelate(lp::SceneObject* point);
  // Slides the total and its heart `x` to the side of the counter (the camera hanging on the
  // counter stays): the climb's tower then keeps its cube labels to itself.
  void StandAside(float x);

 private:
  void Show(int32_t number);
};
