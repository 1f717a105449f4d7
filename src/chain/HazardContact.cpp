#include "chain/HazardContact.h"

#include "chain/ChainFlow.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "platform/haptics.h"
#include "runner/Player.h"

bool HazardContact::CanCut() const { return chain != nullptr && chain->Count() > 1; }

void HazardContact::PushRunnerBack() const {
  if (Player* runner = ChainFlow::Runner()) runner->GoBack();
}

std::optional<HazardContact> MemberContact(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return std::nullopt;
  // Once the run has ended the chain slides to the middle through whatever stands beside the
  // finish; it must reach the finale whole, with the total that was frozen at the finish.
  if (!ChainFlow::InPhase(GamePhase::Play)) return std::nullopt;
  lp::Haptics::Play(lp::HapticType::Warning);
  return HazardContact{ChainFlow::Chain()};
}
