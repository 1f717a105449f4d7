// Win hand-over to the result screens.
#include "finale/WinHandOver.h"

#include "core/G.h"
#include "finale/FinaleReport.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "ui/PlayUI.h"

void WinHandOver(const std::string& reward) {
  // Reported before the screen is looked up, so a win without a result screen still counts in the
  // report.
  FinaleReport::Win(reward);
  PlayUI* ui = GameManager::Part(&GameManager::playUI);
  if (!ui) {
    lp::Debug::LogError("no result screen to hand the reward " + reward + " to");
    return;
  }
  // Level 4 is the last to go through the unlock step.
  if (G::LevelNum < 5)
    ui->UnlockUITrue(reward);
  else
    ui->WinUI(reward);
}
