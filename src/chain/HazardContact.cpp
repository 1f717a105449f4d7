#include "chain/HazardContact.h"

#include "chain/ModelList.h"
#include "core/G.h"
#include "core/GameManager.h"
#include "platform/haptics.h"
#include "runner/Player.h"

bool HazardContact::CanCut() const { return chain != nullptr && chain->Count() > 1; }

void HazardContact::PushRunnerBack() const {
  if (Player* runner = gm->player.Get()) runner->GoBack();
}

std::optional<HazardContact> MemberContact(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return std::nullopt;
  GameManager* gm = GameManager::instance.Get();
  // Past the finish the finale carries the chain on, back through any hazard near the line;
  // the run is over and no hazard may strip the chain the finale is counting.
  if (gm && gm->gp == GamePhase::GameOver) return std::nullopt;
  lp::Haptics::Play(lp::HapticType::Warning);
  if (!gm) return std::nullopt;
  return HazardContact{gm, gm->model.Get()};
}
