// Board and knife reaction.
#include "chain/Obsboard.h"

#include "chain/HazardContact.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "platform/scene_loader.h"
#include "services/AudioManager.h"

void Obsboard::OnTriggerEnter(lp::Collider& other) {
  const std::optional<HazardContact> contact = MemberContact(other);
  if (!contact) return;
  if (contact->CanCut()) {
    nowlip = other.Owner().GetComponent<Lip>();
    const bool knife = Owner().CompareTag("knife");
    if (Lip* lip = nowlip.Get()) {
      if (lp::ParticleSystem* effect = lip->fx.Get()) effect->Play();
      contact->chain->upLip(lip, true);
      // A board's own sound is the thud of the push-back that follows.
      contact->AnswerCut(knife ? Sound::kKnife : nullptr, lip->GetTransform().Position());
    }
    if (knife) return;
  }
  contact->PushRunnerBack();
}

LP_REGISTER_COMPONENT(Obsboard);
