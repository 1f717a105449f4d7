// HUD labels and the switch from the start screen to the run.
#include "ui/PlayUI.h"

#include "core/G.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

namespace {
void SetActive(lp::Component* c, bool active) {
  if (c) c->Owner().SetActive(active);
}
}  // namespace

void PlayUI::UpdateUI(int32_t curLevel) {
  if (coinText) coinText->text = G::FormatNum(G::dc.GetMoney());
  if (levelText) levelText->text = "Level " + std::to_string(curLevel);
}

void PlayUI::HideTip() {
  SetActive(startButton.Get(), false);
  SetActive(tipText.Get(), false);
  if (lp::Text* level = levelText.Get())
    if (lp::Transform* header = level->GetTransform().Parent()) header->Owner().SetActive(false);
  if (progress) progress->SetActive(true);
}

void PlayUI::ShowTip(const std::optional<std::string>& v) {
  if (!tipText) return;
  if (v) tipText->text = *v;
  tipText->Owner().SetActive(true);
}

void PlayUI::SetProgressUI(float value) {
  if (progressui) progressui->fillAmount = value;
}

LP_REGISTER_COMPONENT(PlayUI, LP_FIELD(PlayUI, tipText), LP_FIELD(PlayUI, coinText),
                      LP_FIELD(PlayUI, levelText), LP_FIELD(PlayUI, startButton),
                      LP_FIELD(PlayUI, rockerPanel), LP_FIELD(PlayUI, progress),
                      LP_FIELD(PlayUI, progressui));

void PlayUI::WinUI(const std::string& heart) {
  lastReward = heart;
  lp::Debug::Log("win panel: reward " + heart);
}

void PlayUI::UnlockUITrue(const std::string& heart) { WinUI(heart); }

void PlayUI::FailUI() {
  ++failCalls;
  lp::Debug::Log("fail panel");
}
