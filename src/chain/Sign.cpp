// Heart total, freezing, follow and the closing show of the heart counter.
#include "chain/Sign.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/GameFlow.h"
#include "platform/game_time.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/Player.h"
#include "runner/SmallPlayer.h"

namespace {
// The point the counter follows jumps with the finger while the runner eases after it: on a flick
// across the road the counter would get further ahead sideways than one view holds both.
constexpr float kMostAside = 3.0f;

// Limits the counter's sideways lead over the runner's body. The offset between them is projected
// on the road's sideways axis and clamped, and the counter moves back along that axis by the
// excess alone, so its height and its distance along the road stay as the follow left them.
void KeepNearRunner(lp::Transform& counter) {
  const Player* runner = GameFlow::Part(&PlayState::player);
  const lp::SceneObject* body = runner ? runner->modelParent.Get() : nullptr;
  if (!body) return;
  const lp::Transform& bodyT = body->GetTransform();
  // Sideways is the carrier's x axis, which turns with the road; the body turns as it steers.
  const lp::Transform* carrier = bodyT.Parent();
  const glm::vec3 aside = carrier ? carrier->Right() : bodyT.Right();
  const glm::vec3 p = counter.Position();
  const float offset = glm::dot(p - bodyT.Position(), aside);
  const float kept = std::clamp(offset, -kMostAside, kMostAside);
  // With an offset of 5 kept is 3, so the counter moves by -2 along the axis; within the limit
  // nothing is written.
  if (kept != offset) counter.SetPosition(p + aside * (kept - offset));
}
}  // namespace

// Recounts from zero, so it can be called after any change to the chain. It reads the first
// Count() children instead of the list itself, which holds because listed members come first among
// the children; whatever hangs behind them is not counted. Without a chain it shows 0.
void Sign::InitHeartNum() {
  heartnum = 0;
  if (ModelList* chain = GameFlow::Part(&PlayState::model)) {
    lp::Transform& t = chain->GetTransform();
    for (int32_t i = 0; i < chain->Count(); ++i) {
      lp::Transform* child = t.GetChild(i);
      if (Lip* lip = child ? child->Owner().GetComponent<Lip>() : nullptr)
        heartnum += lip->OneHeartNum;
    }
  }
  Show(heartnum);
}

void Sign::RefreshCounter() {
  if (Sign* counter = GameFlow::Part(&PlayState::sign)) counter->InitHeartNum();
}

// Has to run before the first Settlement, which adds to this copy; later recounts change heartnum
// but not the copy.
void Sign::RecordLipNum() { toendnumber = heartnum; }

// Adds up over calls: from a recorded 12, boxes of 5 and 3 show 17, then 20.
void Sign::Settlement(int32_t boxnum) {
  toendnumber += boxnum;
  Show(toendnumber);
}

void Sign::Show(int32_t number) {
  if (lp::TextMesh* label = hearttext.Get()) label->text = std::to_string(number);
}

void Sign::LateUpdate() {
  if (GameFlow::InPhase(GamePhase::Play)) {
    // Follow first, then limit: the other way round the follow could carry the counter past the
    // limit again within the same frame.
    movelate(target.Get());
    KeepNearRunner(GetTransform());
  }
  if (GameFlow::InPhase(GamePhase::GameOver)) movelate(model.Get());
}

void Sign::movelate(lp::SceneObject* point) {
  if (!point) return;
  // At speed 30 a frame of 1/60 s covers half the remaining way. A slow frame of 0.05 s would give
  // 1.5 and overshoot, so the share stops at 1 and the counter lands on the point.
  const float t = std::clamp(lp::Time::DeltaTime() * moveSpeed, 0.0f, 1.0f);
  lp::Transform& self = GetTransform();
  const glm::vec3 p = self.Position();
  self.SetPosition(p + (point->GetTransform().Position() - p) * t);
}

void Sign::StandAside(float x) {
  for (lp::Transform* part :
       {hearttext ? &hearttext->GetTransform() : nullptr, Qude ? &Qude->GetTransform() : nullptr})
    if (part)
      lp::Tweens::LocalMove(*part, {x, part->LocalPosition().y, part->LocalPosition().z}, 0.3f);
}

void Sign::endShow() {
  if (SmallPlayer* companion = GameFlow::Part(&PlayState::smallplayer)) companion->endW();
  lp::SceneObject* qude = Qude.Get();
  if (!qude) return;
  // The tween's end comes later, when the counter or its heart may be gone. Weak references are
  // looked up then, each separately, so the heart still shrinks if the counter no longer exists.
  lp::Weak<Sign> weakSelf(this);
  lp::Weak<lp::SceneObject> weakQude(qude);
  lp::Tweens::MoveX(qude->GetTransform(), 0.1f, 0.2f)
      .SetEase(lp::Ease::Linear)
      .OnComplete([weakSelf, weakQude] {
        Sign* self = weakSelf.Get();
        if (lp::SceneObject* effect = self ? self->Fx_blue.Get() : nullptr) effect->SetActive(true);
        if (lp::SceneObject* q = weakQude.Get())
          lp::Tweens::Scale(q->GetTransform(), 0.0f, 0.2f).SetEase(lp::Ease::Linear);
      });
}

LP_REGISTER_COMPONENT(Sign, LP_FIELD(Sign, hearttext), LP_FIELD(Sign, target),
                      LP_FIELD(Sign, model), LP_FIELD(Sign, Qude), LP_FIELD(Sign, Fx_blue),
                      LP_FIELD(Sign, moveSpeed));
