// Result panels pressed without a player, so a run goes on level after level: the headless run
// and a window with --levels use it. The button is pressed through a tap finger, as a player's
// finger would, once it has come to rest.
//   PanelPresser presser;   presser.NewLevel() at each level's set-up, then after each frame:
//   if (presser.Step(*ui, ChoiceFor(take, bot, *ui), taps)) { /* tapped this frame */ }
#pragma once

#include <string>

#include "app/drag_script.h"
#include "core/GamePhase.h"

class PlayUI;

namespace lipchain {

const char* PhaseName(GamePhase phase);

// "win" or "fail" while that result panel is open, else null.
const char* ResultShown(const PlayUI& ui);

// What to press on the panel shown: `take` (a --take choice: reward, triple, retry, skip) when
// given, else with a bot the reward of a win and a retry of a loss; "" for nothing.
std::string ChoiceFor(const std::string& take, bool bot, const PlayUI& ui);

class PanelPresser {
 public:
  void NewLevel() {
    took_ = false;
    pressableFrames_ = 0;
  }
  // Taps the button of `choice` through `taps` once it has been pressable for half a second, at
  // most once a level; true on the frame it does.
  bool Step(const PlayUI& ui, const std::string& choice, TapScript& taps);

 private:
  bool took_ = false;
  int pressableFrames_ = 0;  // how long the chosen button has been pressable
};

}  // namespace lipchain
