// Lip colour fade and heart effect of the finale scene.
#include "finale/endlipani.h"

#include "platform/game_time.h"
#include "platform/scene_loader.h"

void endlipani::Update() {
  if (!isstart) return;
  timer += lp::Time::DeltaTime();
  if (lipm) lipm->SetFloat("_LipColorchange", 1 - timer);
  // A frame rarely ends on exactly 1 s: a timer of 1.02 has just written -0.02, so the value is
  // set to 0 here. Clearing the timer lets the next fade start from the beginning.
  if (timer >= 1) {
    timer = 0;
    if (lipm) lipm->SetFloat("_LipColorchange", 0);
    isstart = false;
  }
}

// A call during a running fade changes nothing, since the timer is left alone.
void endlipani::lipshow() { isstart = true; }

void endlipani::heartEffectShow() {
  if (lp::ParticleSystem* effect = heart.Get()) {
    effect->Stop();
    effect->Play();
  }
}

LP_REGISTER_COMPONENT(endlipani, LP_FIELD(endlipani, lipm), LP_FIELD(endlipani, heart));
LP_REGISTER_METHODS(endlipani, LP_METHOD(endlipani, lipshow),
                    LP_METHOD(endlipani, heartEffectShow));
