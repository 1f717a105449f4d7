// Pit reaction.
#include "chain/Obspit.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "core/GameManager.h"
#include "platform/haptics.h"
#include "platform/scene_loader.h"
#include "runner/Player.h"

void Obspit::OnTriggerEnter(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return;
  lp::Haptics::Play(lp::HapticType::Warning);
  GameManager* gm = GameManager::instance.Get();
  if (!gm) return;
  ModelList* chain = gm->model.Get();
  if (!chain || chain->Count() <= 1) {
    if (Player* runner = gm->player.Get()) runner->GoBack();
    return;
  }
  nowlip = other.Owner().GetComponent<Lip>();
  performance(&other.Owner());
  chain->PitupLip(nowlip.Get(), true);
}

void Obspit::performance(lp::SceneObject* lip) {
  if (!lip) return;
  lip->GetTransform().SetParent(nullptr, true);
  if (auto* body = lip->GetComponent<lp::Rigidbody>()) body->useGravity = true;
  if (auto* collider = lip->GetComponent<lp::Collider>()) collider->SetEnabled(true);
}

LP_REGISTER_COMPONENT(Obspit);
