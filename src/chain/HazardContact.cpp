#include "chain/HazardContact.h"

#include "chain/ModelList.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "runner/CameraManager.h"
#include "runner/Player.h"
#include "services/AudioManager.h"
#include "services/GameHaptics.h"

bool HazardContact::CanCut() const { return chain != nullptr && chain->Count() > 1; }

// A push-back alone reads as the run stalling for no reason; the shake and the thud make it
// read as a knock. Only a push-back that starts gets them: one already running ignores the hit.
void HazardContact::PushRunnerBack() const {
  Player* runner = GameFlow::Part(&PlayState::player);
  if (!runner) return;
  if (!runner->PushingBack()) {
    if (CameraManager* rig = GameFlow::Part(&PlayState::cameramanager)) rig->ShakeCameraMedium();
    PlayKnockSound();
  }
  runner->GoBack();
}

std::optional<HazardContact> MemberContact(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return std::nullopt;
  // Once the run has ended the chain slides to the middle through whatever stands beside the
  // finish; it must reach the finale whole, with the total that was frozen at the finish.
  if (!GameFlow::InPhase(GamePhase::Play)) return std::nullopt;
  GameHaptics::Play(lp::HapticType::Warning);
  return HazardContact{GameFlow::Part(&PlayState::model)};
}
