// Settings: the two stored switches, their slide, and the two web pages.
#include "ui/SettingsUI.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/G.h"
#include "data/SwitchSetting.h"
#include "platform/application.h"
#include "platform/game_time.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "platform/ui_rect.h"
#include "services/AudioManager.h"

namespace {
// Keeps the sound and haptics flags in step with their stored values and with the look of their
// buttons. Start reads the flags, attaches the click handlers and loads the two page addresses.
// Showing the panel redraws both switches from the flags, while a tap goes through Flip, which
// stores the new value before it starts the slide. The slide is a routine spread over several
// frames, so it keeps weak references and looks its objects up again at each use.
constexpr float kKnobOnX = 4;  // where the knob rests when the switch is on
constexpr float kKnobOffX = 110;
constexpr float kSlideSeconds = 0.2f;
// Has to change together with kSlideSeconds: 1 / 0.2 = 5 makes the progress reach 1 just as the
// remaining time reaches 0.
constexpr float kSlideRate = 5;  // 1 / kSlideSeconds
constexpr const char* kLinksResource = "ui/links";
}  // namespace

void SettingsUI::Start() {
  audioOn = SwitchSettingOn(G::AUDIO);
  hapticsOn = SwitchSettingOn(G::HAPTICS);
  if (lp::Button* b = audioSwitch.Get()) b->onClick.push_back([this] { SwitchAudio(); });
  if (lp::Button* b = hapticsSwitch.Get()) b->onClick.push_back([this] { SwitchHaptics(); });
  if (lp::Button* b = privacyPolicy.Get()) b->onClick.push_back([this] { PrivacyPolicyClick(); });
  if (lp::Button* b = userTerms.Get()) b->onClick.push_back([this] { UserTermsClick(); });
  LoadLinks();
}

// The two addresses are the publisher's, not the game's: they live in the assets so a
// publisher changes them without a build. A bad file leaves the buttons inert, logged.
void SettingsUI::LoadLinks() {
  const std::optional<std::string> text = lp::Resources::LoadText(kLinksResource);
  // Without a text both addresses stay as they were, and nothing is logged here.
  if (!text) return;
  nlohmann::json links;
  std::string why;
  if (!lp::ParseJsonText(*text, links, why) || !links.is_object()) {
    lp::Debug::LogError(std::string(kLinksResource) + ": not a JSON object; the links stay off");
    return;
  }
  // Each field is checked by itself, so one bad entry still leaves the other link working.
  auto read = [&](const char* field, std::string& out) {
    const auto it = links.find(field);
    if (it == links.end() || !it->is_string()) {
      lp::Debug::LogError(std::string(kLinksResource) + ": '" + field +
                          "' is missing or not a text; that link stays off");
      return;
    }
    out = it->get<std::string>();
  };
  read("privacyPolicy", privacyPolicyUrl);
  read("userTerms", userTermsUrl);
}

void SettingsUI::ShowSprite(lp::Button* button, bool on) const {
  if (!button) return;
  if (lp::Image* image = button->GetComponent<lp::Image>())
    image->sprite = on ? siwtchON : siwtchOFF;
}

void SettingsUI::InitSettingUI() {
  ShowSprite(audioSwitch.Get(), audioOn);
  ShowSprite(hapticsSwitch.Get(), hapticsOn);
  // The slides run although no flag has changed: they also bring each knob to the end that matches
  // its flag when the panel opens.
  StartRoutine(SwitchButtonMove(audioSwitch, audioOn), "SwitchButtonMove");
  StartRoutine(SwitchButtonMove(hapticsSwitch, hapticsOn), "SwitchButtonMove");
}

void SettingsUI::SwitchAudio() { Flip(audioOn, G::AUDIO, audioSwitch); }
void SettingsUI::SwitchHaptics() { Flip(hapticsOn, G::HAPTICS, hapticsSwitch); }

// `on` is a reference to the member flag, so the flip made here is also what the next
// InitSettingUI draws.
void SettingsUI::Flip(bool& on, const char* key, const lp::Weak<lp::Button>& button) {
  on = !on;
  lp::Prefs::SetInt(key, on ? 1 : 0);
  lp::Prefs::Save();
  ShowSprite(button.Get(), on);
  StartRoutine(SwitchButtonMove(button, on), "SwitchButtonMove");
}

// Takes the weak pointer by value, because the routine goes on after its caller has returned and a
// reference could dangle by then.
lp::Routine SettingsUI::SwitchButtonMove(lp::Weak<lp::Button> button, bool on) {
  lp::Button* b = button.Get();
  if (!b) co_return;
  // Off until the slide ends, so a second tap can't start an opposite slide that writes the same
  // position.
  b->SetEnabled(false);
  lp::Weak<lp::RectTransform> rect = b->GetComponent<lp::RectTransform>();
  const glm::vec2 start{on ? kKnobOffX : kKnobOnX, 0.0f};
  const glm::vec2 end{on ? kKnobOnX : kKnobOffX, 0.0f};
  float remaining = kSlideSeconds;
  do {
    remaining -= lp::Time::DeltaTime();
    // Turning on with 0.15 s remaining gives 1 - 0.15 * 5 = 0.25, so x is 110 - 106 * 0.25 = 83.5.
    // A long last frame makes `remaining` negative, and the clamp then stops the knob exactly at
    // its end.
    const float progress = std::clamp(1.0f - remaining * kSlideRate, 0.0f, 1.0f);
    if (lp::RectTransform* r = rect.Get()) r->SetAnchoredPosition(start + (end - start) * progress);
    co_await lp::NextFrame();
  } while (remaining > 0);
  if (lp::Button* still = button.Get()) still->SetEnabled(true);
}

void SettingsUI::PrivacyPolicyClick() { lp::Application::OpenURL(privacyPolicyUrl); }
void SettingsUI::UserTermsClick() { lp::Application::OpenURL(userTermsUrl); }

void Switch::Awake() { img = GetComponent<lp::Image>(); }

void Switch::Toggle() {
  PlayTapSound();
  IsOn = !IsOn;
  if (lp::Image* image = img.Get()) image->sprite = IsOn ? spOn : spOff;
}

LP_REGISTER_COMPONENT(SettingsUI, LP_FIELD(SettingsUI, audioSwitch),
                      LP_FIELD(SettingsUI, hapticsSwitch), LP_FIELD(SettingsUI, privacyPolicy),
                      LP_FIELD(SettingsUI, userTerms), LP_FIELD(SettingsUI, siwtchON),
                      LP_FIELD(SettingsUI, siwtchOFF));
LP_REGISTER_METHODS(SettingsUI, LP_METHOD(SettingsUI, SwitchAudio),
                    LP_METHOD(SettingsUI, SwitchHaptics), LP_METHOD(SettingsUI, Show),
                    LP_METHOD(SettingsUI, Hide));
LP_REGISTER_COMPONENT(Switch, LP_FIELD(Switch, spOn), LP_FIELD(Switch, spOff),
                      LP_FIELD(Switch, IsOn));
LP_REGISTER_METHODS(Switch, LP_METHOD(Switch, Toggle));
