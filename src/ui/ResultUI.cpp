// Result panel actions.
#include "ui/ResultUI.h"

#include "core/GameFlow.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "services/AudioManager.h"

// Turns the panel's object on when asked, and lets a retry tap reload the level through the live
// flow; without a flow the tap still sounds but nothing reloads.
void ResultUI::ShowResult() { Owner().SetActive(true); }

void ResultUI::Retry() {
  PlayTapSound();
  if (GameFlow* flow = GameFlow::Live()) flow->ReloadLevel();
}

LP_REGISTER_COMPONENT(ResultUI, LP_FIELD(ResultUI, retryButton),
                      LP_FIELD(ResultUI, continueButton));
LP_REGISTER_METHODS(ResultUI, LP_METHOD(ResultUI, ShowResult), LP_METHOD(ResultUI, Retry));
