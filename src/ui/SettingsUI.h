// The settings panel: sound and haptics switches (sprite and sliding knob, stored at each
// change) and the privacy-policy and terms-of-use pages, opened in the system's browser from
// the addresses in the "ui/links" configuration.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/ui_widgets.h"

class SettingsUI : public lp::Component {
 public:
  lp::Weak<lp::Button> audioSwitch;  // carries the switch image; the object that slides
  lp::Weak<lp::Button> hapticsSwitch;
  lp::Weak<lp::Button> privacyPolicy;
  lp::Weak<lp::Button> userTerms;
  std::string siwtchON;   // sprite of a switch that is on
  std::string siwtchOFF;  // sprite of a switch that is off
  bool audioOn = true;
  bool hapticsOn = true;

  std::string privacyPolicyUrl;  // read from the configuration when the panel starts
  std::string userTermsUrl;

  void Start() override;
  void InitSettingUI();
  void Show() { InitSettingUI(); }
  void Hide() {}
  void SwitchAudio();
  void SwitchHaptics();
  void PrivacyPolicyClick();
  void UserTermsClick();

 private:
  lp::Routine SwitchButtonMove(lp::Weak<lp::Button> button, bool on);
  // Flips one switch: its flag, the stored value under `key`, its sprite and its slide.
  void Flip(bool& on, const char* key, const lp::Weak<lp::Button>& button);
  void ShowSprite(lp::Button* button, bool on) const;
  void LoadLinks();
};

// A self-contained on/off button that only changes its sprite.
class Switch : public lp::Component {
 public:
  std::string spOn;
  std::string spOff;
  bool IsOn = true;
  lp::Weak<lp::Image> img;

  void Awake() override;
  void Toggle();
};
