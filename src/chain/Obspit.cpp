// Pit reaction.
#include "chain/Obspit.h"

#include "chain/HazardContact.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "platform/scene_loader.h"

void Obspit::OnTriggerEnter(lp::Collider& other) {
  const std::optional<HazardContact> contact = MemberContact(other);
  if (!contact) return;
  if (!contact->CanCut()) {
    contact->PushRunnerBack();
    return;
  }
  nowlip = other.Owner().GetComponent<Lip>();
  performance(&other.Owner());
  contact->chain->PitupLip(nowlip.Get(), true);
}

void Obspit::performance(lp::SceneObject* lip) {
  if (!lip) return;
  lip->GetTransform().SetParent(nullptr, true);
  if (auto* body = lip->GetComponent<lp::Rigidbody>()) body->useGravity = true;
  if (auto* collider = lip->GetComponent<lp::Collider>()) collider->SetEnabled(true);
}

LP_REGISTER_COMPONENT(Obspit);
