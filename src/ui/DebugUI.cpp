// Debug level stepping; the game itself picks the stored level up at the next scene load.
#include "ui/DebugUI.h"

#include <string>

#include "core/G.h"
#include "core/GameFlow.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"

void DebugUI::Start() { ShowCaption(); }

void DebugUI::ShowCaption() {
  if (Selecttext) Selecttext->text = "LEVEL : " + std::to_string(G::LevelNum);
}

void DebugUI::PrelevelBtn() {
  if (G::LevelNum > 1) {
    --G::LevelNum;
    lp::Prefs::SetInt(G::LEVEL, G::LevelNum);
    lp::Prefs::Save();
  } else {
    G::LevelNum = 1;
  }
  ShowCaption();
}

void DebugUI::NextlevelBtn() {
  // No upper bound, but no signed overflow either: the largest level stays the largest.
  if (G::LevelNum < INT32_MAX) ++G::LevelNum;
  lp::Prefs::SetInt(G::LEVEL, G::LevelNum);
  lp::Prefs::Save();
  ShowCaption();
}

void DebugUI::OKbtn() {
  if (GameFlow* flow = GameFlow::Live()) flow->ReloadLevel();
}

LP_REGISTER_COMPONENT(DebugUI, LP_FIELD(DebugUI, Selecttext));
LP_REGISTER_METHODS(DebugUI, LP_METHOD(DebugUI, PrelevelBtn), LP_METHOD(DebugUI, NextlevelBtn),
                    LP_METHOD(DebugUI, OKbtn));
