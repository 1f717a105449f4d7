#include "chain/HazardContact.h"

#include <string>

#include "chain/FloatHeart.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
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

namespace {
constexpr float kFlashAlpha = 0.45f;
constexpr float kFlashFade = 0.4f;  // seconds
const lp::Color kLossRed{1.0f, 0.22f, 0.2f, 1.0f};
}  // namespace

void FlashLoss() {
  lp::SceneObject* flash = lp::FindObject(kLossFlashName);
  lp::Image* image = flash ? flash->GetComponent<lp::Image>() : nullptr;
  if (!image) return;
  lp::Tweens::KillTweensOf(*image);
  image->color.a = kFlashAlpha;
  lp::Weak<lp::Image> weak(image);
  lp::Color gone = image->color;
  gone.a = 0;
  lp::Tweens::ColorTo(
      weak, [weak] { return weak ? weak->color : lp::Color::Clear(); },
      [weak](lp::Color c) {
        if (lp::Image* i = weak.Get()) i->color = c;
      },
      gone, kFlashFade);
}

void HazardContact::AnswerCut(const char* hazardSound, const glm::vec3& where) const {
  const int32_t members = chain ? chain->Count() : membersBefore;
  const Sign* counter = GameFlow::Part(&PlayState::sign);
  const int32_t hearts = counter ? counter->heartnum : heartsBefore;
  const int32_t gone = membersBefore - members;
  if (gone <= 0 && hearts >= heartsBefore) return;
  if (hazardSound) PlayGameSound(hazardSound);
  for (int32_t i = 0; i < gone; ++i) PlayGameSound(Sound::kLost);
  if (hearts < heartsBefore)
    ShowFloatLabel(nullptr, where + glm::vec3(0, 1.2f, 0), std::to_string(hearts - heartsBefore),
                   kLossRed, 1.6f);
  if (CameraManager* rig = GameFlow::Part(&PlayState::cameramanager)) rig->KickCamera();
  FlashLoss();
}

std::optional<HazardContact> MemberContact(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::LIP)) return std::nullopt;
  // Once the run has ended the chain slides to the middle through whatever stands beside the
  // finish; it must reach the finale whole, with the total that was frozen at the finish.
  if (!GameFlow::InPhase(GamePhase::Play)) return std::nullopt;
  GameHaptics::Play(lp::HapticType::Warning);
  HazardContact contact{GameFlow::Part(&PlayState::model)};
  if (contact.chain) contact.membersBefore = contact.chain->Count();
  if (const Sign* counter = GameFlow::Part(&PlayState::sign))
    contact.heartsBefore = counter->heartnum;
  return contact;
}
