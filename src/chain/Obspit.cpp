// Pit reaction.
#include "chain/Obspit.h"

#include "chain/HazardContact.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "platform/scene_loader.h"
#include "services/AudioManager.h"

void Obspit::OnTriggerEnter(lp::Collider& other) {
  const std::optional<HazardContact> contact = MemberContact(other);
  if (!contact) return;
  if (!contact->CanCut()) {
    contact->PushRunnerBack();
    return;
  }
  nowlip = other.Owner().GetComponent<Lip>();
  const glm::vec3 where = other.Owner().GetTransform().Position();
  performance(&other.Owner());
  contact->chain->PitupLip(nowlip.Get(), true);
  contact->AnswerCut(Sound::kPit, where);
}

// The same drop the chain makes when it lets a member go down a pit.
void Obspit::performance(lp::SceneObject* lip) { ModelList::performancepit(lip); }

LP_REGISTER_COMPONENT(Obspit);
