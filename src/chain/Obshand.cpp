// Hand reaction.
#include "chain/Obshand.h"

#include "chain/HazardContact.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/GameFlow.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/Player.h"
#include "services/AudioManager.h"

void Obshand::OnTriggerEnter(lp::Collider& other) {
  const std::optional<HazardContact> contact = MemberContact(other);
  if (!contact) return;
  if (!contact->CanCut()) {
    contact->PushRunnerBack();
    return;
  }
  // Switched off before anything else so that the members following behind can't set off the same
  // hand; nothing here turns it on again.
  if (auto* collider = GetComponent<lp::Collider>()) collider->SetEnabled(false);
  nowlip = other.Owner().GetComponent<Lip>();
  if (lp::Animator* animator = ani.Get()) animator->SetTrigger("get");
  // Read before lipmove, which hangs the member on the grip point: afterwards its position would
  // be the hand's, not the place where it was caught.
  const glm::vec3 where = other.Owner().GetTransform().Position();
  lipmove(&other.Owner());
  contact->chain->PitupLip(nowlip.Get(), false);
  contact->AnswerCut(Sound::kHand, where);
}

void Obshand::lipmove(lp::SceneObject* lip) {
  if (!lip) return;
  if (lp::SceneObject* grip = handpos.Get()) {
    lp::Transform& t = lip->GetTransform();
    t.SetParent(&grip->GetTransform(), true);
    // Zero offset over zero time: the member sits right on the grip point instead of gliding
    // there.
    lp::Tweens::LocalMove(t, {0, 0, 0}, 0);
  } else {
    lp::Debug::LogError("hand '" + Owner().Name() + "' has no grip point; the lip stays put");
  }
  // Outside the grip check, so the runner is held up even when the hand has no grip point.
  if (Player* runner = GameFlow::Part(&PlayState::player)) runner->handwait();
}

LP_REGISTER_COMPONENT(Obshand, LP_FIELD(Obshand, handpos), LP_FIELD(Obshand, ani));
