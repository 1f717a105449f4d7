// Unlock panel: picture by level number, and the hand-over to the win panel.
#include "ui/UNlockUI.h"

#include <optional>
#include <string>

#include "core/G.h"
#include "core/GameFlow.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "ui/PlayUI.h"

void UNlockUI::initimg() {
  const std::string name = "UI/Lip" + std::to_string(G::LevelNum);
  // A level without its picture keeps the one the panel shows; the panel still works.
  if (!lp::Resources::LoadBytes(name + ".png")) {
    lp::Debug::LogError("unlock panel: no sprite '" + name + "'; the picture stays as it was");
    return;
  }
  if (lp::Image* image = lipimg.Get()) image->sprite = name;
  if (lp::Image* bg = lipimgbg.Get()) bg->sprite = lipimg ? lipimg->sprite : name;
}

void UNlockUI::win() {
  PlayUI* ui = GameFlow::Part(&PlayState::playUI);
  if (ui && text) ui->WinUI(text->text);
}

LP_REGISTER_COMPONENT(UNlockUI, LP_FIELD(UNlockUI, text), LP_FIELD(UNlockUI, lipimg),
                      LP_FIELD(UNlockUI, lipimgbg));
LP_REGISTER_METHODS(UNlockUI, LP_METHOD(UNlockUI, initimg), LP_METHOD(UNlockUI, win));
