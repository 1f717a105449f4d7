// Board and knife reaction.
#include "chain/Obsboard.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "core/GameManager.h"
#include "platform/haptics.h"
#include "platform/scene_loader.h"
#include "runner/Player.h"

void Obsboard::OnTriggerEnter(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return;
  lp::Haptics::Play(lp::HapticType::Warning);
  GameManager* gm = GameManager::instance.Get();
  if (!gm) return;
  ModelList* chain = gm->model.Get();
  if (chain && chain->Count() > 1) {
    nowlip = other.Owner().GetComponent<Lip>();
    if (Lip* lip = nowlip.Get()) {
      if (lp::ParticleSystem* effect = lip->fx.Get()) effect->Play();
      chain->upLip(lip, true);
    }
    if (Owner().CompareTag("knife")) return;
  }
  if (Player* runner = gm->player.Get()) runner->GoBack();
}

LP_REGISTER_COMPONENT(Obsboard);
