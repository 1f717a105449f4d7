// Panel previews for screenshots.
#include "app/panel_preview.h"

#include "core/ToastManager.h"
#include "game/GameManager.h"
#include "ui/PlayUI.h"

namespace lipchain {

// A name accepted here needs its own branch in OpenPreviewPanel, since that function returns true
// even for a name that none of its branches matches.
bool IsPreviewPanel(const std::string& name) {
  return name == "win" || name == "unlock" || name == "fail" || name == "settings" ||
         name == "flight" || name == "toast" || name == "debug" || name == "shop";
}

bool OpenPreviewPanel(const std::string& name) {
  GameManager* manager = GameManager::instance.Get();
  PlayUI* ui = manager ? manager->playUI.Get() : nullptr;
  if (!ui) return false;
  // The shop is opened through the manager rather than the HUD, yet the HUD check above still
  // applies to it.
  if (name == "shop") {
    manager->GoToShopScene();
    return true;
  }
  if (name == "win" || name == "flight" || name == "fail") manager->GameStart();
  if (name == "win") {
    ui->WinUI("150");
  } else if (name == "flight") {
    ui->WinUI("150");
    // The order matters: NoThank takes the reward of the panel WinUI has just opened.
    ui->NoThank();
  } else if (name == "unlock") {
    // The game hides this panel again as soon as the win panel opens; shown on its own here.
    ui->UnlockUITrue("100");
    if (ui->winUI) ui->winUI->SetActive(false);
    if (ui->unlockui) ui->unlockui->SetActive(true);
  } else if (name == "fail") {
    ui->FailUI();
  } else if (name == "settings") {
    ui->settingUITF(true);
  } else if (name == "debug") {
    ui->debugUITrue(true);
  } else if (name == "toast") {
    ToastManager::Show("No ads now, try later :(", 1);
  }
  return true;
}

}  // namespace lipchain
