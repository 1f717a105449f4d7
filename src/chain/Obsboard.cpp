// Board and knife reaction.
#include "chain/Obsboard.h"

#include "chain/HazardContact.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "platform/scene_loader.h"

void Obsboard::OnTriggerEnter(lp::Collider& other) {
  const std::optional<HazardContact> contact = MemberContact(other);
  if (!contact) return;
  if (contact->CanCut()) {
    nowlip = other.Owner().GetComponent<Lip>();
    if (Lip* lip = nowlip.Get()) {
      if (lp::ParticleSystem* effect = lip->fx.Get()) effect->Play();
      contact->chain->upLip(lip, true);
    }
    if (Owner().CompareTag("knife")) return;
  }
  contact->PushRunnerBack();
}

LP_REGISTER_COMPONENT(Obsboard);
