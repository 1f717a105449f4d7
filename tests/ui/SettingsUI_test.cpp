// The settings panel: stored switches read 0 as off and 1 or nothing as on, a malformed one reads
// as on here and in the sound player and the haptics alike, each switch slides its knob and
// ignores taps while sliding, and the two web pages open only from https addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/G.h"
#include "game/GameManager.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/ui_rect.h"
#include "services/AudioManager.h"
#include "services/GameHaptics.h"
#include "support/engine_fixture.h"
#include "ui/PlayUI.h"
#include "ui/SettingsUI.h"
#include "vocab/Scenes.h"

namespace {

// Checks the settings panel inside a loaded play scene: LoadWith seeds the preference store, loads
// the scene and keeps pointers to the manager and its panel. Tests then throw the switches
// directly or through mouse input, advance frames with Step, and read the outcome from the store,
// the knob's position and sprite, the log or the recording application. Stored values have to be
// in place before the load, and a slide needs its frames stepped before its end position is
// checked. The address and switch widget tests do without the scene.
class SettingsUITest : public lp::test::EngineFixture {
 protected:
  // The backend is a static setting that points at this fixture's recorder. The destructor body
  // runs before the members are destroyed, so the pointer is cleared while app still exists.
  SettingsUITest() { lp::Application::SetBackend(&app); }
  ~SettingsUITest() override { lp::Application::SetBackend(nullptr); }

  // The play scene with the given stored switches (nothing stored for nullopt).
  void LoadWith(std::optional<int32_t> audio, std::optional<int32_t> haptics) {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    // An absent argument skips the write and does not delete the key, so a test can store its own
    // values first and then pass nullopt for both.
    if (audio) prefs().SetInt(G::AUDIO, *audio);
    if (haptics) prefs().SetInt(G::HAPTICS, *haptics);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    manager = GameManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    settings = manager->settingsUI.Get();
    ASSERT_NE(settings, nullptr);
  }
  // A knob at rest is at 4 when its switch is on and at 110 when it is off.
  static float KnobX(lp::Button& knob) {
    return knob.GetComponent<lp::RectTransform>()->AnchoredPosition().x;
  }
  static const std::string& SpriteOf(lp::Button& knob) {
    return knob.GetComponent<lp::Image>()->sprite;
  }

  static bool SwitchOn(const char* key) {
    return std::string(key) == G::AUDIO ? AudioManager::SoundOn() : GameHaptics::On();
  }

  lp::RecordingApplication app;
  GameManager* manager = nullptr;
  SettingsUI* settings = nullptr;
};

struct StoredFlag {
  std::optional<int32_t> stored;
  bool on;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from SettingsUITest.
class StoredFlagTest : public SettingsUITest, public testing::WithParamInterface<StoredFlag> {};

TEST_P(StoredFlagTest, ZeroReadsAsOffOneOrNothingAsOn) {
  LoadWith(GetParam().stored, GetParam().stored);
  EXPECT_EQ(settings->audioOn, GetParam().on);
  EXPECT_EQ(settings->hapticsOn, GetParam().on);
  settings->InitSettingUI();
  EXPECT_EQ(SpriteOf(*settings->audioSwitch), GetParam().on ? "UI/switch_on" : "UI/switch_off");
  Step(15);
  EXPECT_FLOAT_EQ(KnobX(*settings->hapticsSwitch), GetParam().on ? 4.0f : 110.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredFlagTest,
                         testing::Values(StoredFlag{std::nullopt, true}, StoredFlag{1, true},
                                         StoredFlag{0, false}),
                         [](const testing::TestParamInfo<StoredFlag>& param) {
                           // Test names allow only letters, digits and underscores and may not be
                           // empty, so an absent value needs a word of its own.
                           if (!param.param.stored) return std::string("missing");
                           return std::to_string(*param.param.stored);
                         });

// A value the game never writes (a hand-edited or damaged store) must not make the panel show
// off while the effects still sound: every reader takes it as a first start, and the log says so
// once however often the sound player reads it.
TEST_F(SettingsUITest, AMalformedSwitchReadsAsOnEverywhereAndIsLoggedOnce) {
  lp::RecordingAudio sound;
  lp::Audio::SetBackend(&sound);
  // Declared after sound, so it is destroyed first and detaches the backend while the recorder
  // still exists, also when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { lp::Audio::SetBackend(nullptr); }
  } restore;
  lp::SceneObject* player = engine().CreateObject("AudioManager");
  player->AddComponent<lp::AudioSource>();
  player->AddComponent<lp::AudioSource>();
  AudioManager* audio = player->AddComponent<AudioManager>();
  Step();  // the sound player takes its sources and outlives the scene load below
  // A case with a number stores that number and ignores text. The text "1" is here because the
  // stored type counts: it looks like a valid value yet is reported as malformed.
  const struct {
    const char* what;
    std::optional<int32_t> number;  // else the text
    const char* text;
    const char* logged;
  } cases[] = {{"two", 2, "", "stored 2 is neither"},
               {"minus one", -1, "", "stored -1 is neither"},
               {"text", std::nullopt, "off", "stored a text is neither"},
               {"text one", std::nullopt, "1", "stored a text is neither"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* key : {G::AUDIO, G::HAPTICS}) {
      prefs().SetInt(key, 1);  // a good value first, so each case's line is its own
      ASSERT_TRUE(SwitchOn(key));
      if (c.number)
        prefs().SetInt(key, *c.number);
      else
        prefs().SetString(key, c.text);
    }
    // Cleared after the malformed values are written and before the load, so the counts below
    // include reads made while the scene starts but no line from an earlier case.
    log().Clear();
    LoadWith(std::nullopt, std::nullopt);
    sound.calls.clear();
    audio->Tap();
    engine().Input().FingerDown(0, {10, 10});  // the first touch starts the music, which
    Step(30);                                  // reads the switch every frame from then on
    engine().Input().FingerUp(0, {10, 10});
    EXPECT_TRUE(audio->MusicStarted());
    EXPECT_TRUE(settings->audioOn);
    EXPECT_TRUE(settings->hapticsOn);
    EXPECT_TRUE(AudioManager::SoundOn());
    EXPECT_TRUE(GameHaptics::On());
    EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(), "oneshot tap 1"), 1);
    EXPECT_EQ(log().Count(std::string("setting 'Audio': ") + c.logged), 1u);
    EXPECT_EQ(log().Count(std::string("setting 'Haptics': ") + c.logged), 1u);
    // Reading leaves the stored value as it was.
    if (c.number)
      EXPECT_EQ(prefs().GetInt(G::AUDIO), c.number);
    else
      EXPECT_EQ(prefs().GetString(G::AUDIO), std::optional<std::string>(c.text));
  }
}

TEST_F(SettingsUITest, SwitchingStoresOnlyItsOwnFlag) {
  LoadWith(std::nullopt, std::nullopt);
  settings->SwitchAudio();
  EXPECT_EQ(prefs().GetInt(G::AUDIO), 0);
  EXPECT_FALSE(prefs().HasKey(G::HAPTICS));
  Step(15);
  settings->SwitchAudio();
  EXPECT_EQ(prefs().GetInt(G::AUDIO), 1);
  Step(15);
  settings->SwitchHaptics();
  EXPECT_EQ(prefs().GetInt(G::HAPTICS), 0);
  EXPECT_EQ(prefs().GetInt(G::AUDIO), 1);
  EXPECT_EQ(SpriteOf(*settings->hapticsSwitch), "UI/switch_off");
}

TEST_F(SettingsUITest, TheKnobSlidesForAFifthOfASecondAndIgnoresTapsMeanwhile) {
  LoadWith(std::nullopt, std::nullopt);
  manager->playUI->settingUITF(true);
  Step(15);
  lp::Button& knob = *settings->audioSwitch;
  EXPECT_FLOAT_EQ(KnobX(knob), 4.0f);
  // Taken before the slide and not updated, so the second tap lands where the knob started.
  const glm::vec2 at(knob.GetTransform().Position());
  // Press and release each get a frame of their own, so one tap uses two frames and the slide is
  // already under way when it returns.
  auto tap = [&] {
    engine().Input().MouseMove(at);
    engine().Input().MouseButton(0, true);
    Step();
    engine().Input().MouseButton(0, false);
    Step();
  };
  tap();
  EXPECT_FALSE(settings->audioOn);
  EXPECT_FALSE(knob.Enabled()) << "sliding";
  EXPECT_GT(KnobX(knob), 4.0f);
  EXPECT_LT(KnobX(knob), 110.0f);
  tap();  // a second quick tap lands while the first slide runs
  EXPECT_FALSE(settings->audioOn);
  Step(12);
  EXPECT_FLOAT_EQ(KnobX(knob), 110.0f);
  EXPECT_TRUE(knob.Enabled());
  EXPECT_EQ(prefs().GetInt(G::AUDIO), 0);
}

TEST_F(SettingsUITest, ALongFrameEndsTheSlideInOneStep) {
  LoadWith(std::nullopt, std::nullopt);
  settings->SwitchHaptics();
  lp::Button& knob = *settings->hapticsSwitch;
  // Two frames of 0.1 s make up the 0.2 s slide, and the knob must stop at 110 without
  // overshooting.
  Step(1, 0.1f);
  Step(1, 0.1f);
  EXPECT_FLOAT_EQ(KnobX(knob), 110.0f);
  EXPECT_FALSE(knob.Enabled()) << "enabled in the frame after the last step";
  Step();
  EXPECT_TRUE(knob.Enabled());
}

TEST_F(SettingsUITest, PagesOpenFromTheConfiguredHttpsAddresses) {
  LoadWith(std::nullopt, std::nullopt);
  settings->PrivacyPolicyClick();
  settings->UserTermsClick();
  ASSERT_EQ(app.opened.size(), 2u);
  EXPECT_EQ(app.opened[0].rfind("https://", 0), 0u);
  EXPECT_NE(app.opened[0].find("/privacy"), std::string::npos);
  EXPECT_NE(app.opened[1].find("/tos"), std::string::npos);
}

TEST_F(SettingsUITest, ConfiguredAddressesThatAreNotHttpsAreRefused) {
  UseScratchAssets();
  WriteAsset(
      "ui/links.json",
      R"({"privacyPolicy": "http://example.com/privacy", "userTerms": "file:///etc/passwd"})");
  auto* settingsObject = engine().CreateObject("Settings");
  settings = settingsObject->AddComponent<SettingsUI>();
  Step();
  settings->PrivacyPolicyClick();
  settings->UserTermsClick();
  EXPECT_TRUE(app.opened.empty());
  EXPECT_EQ(log().Count("only https:// addresses are opened"), 2u);
}

TEST_F(SettingsUITest, AMalformedLinksFileLeavesTheButtonsInertWithALine) {
  UseScratchAssets();
  // The closing brace is missing, so the whole file fails to parse and the click finds no address
  // to open.
  WriteAsset("ui/links.json", R"({"privacyPolicy": 7)");
  settings = engine().CreateObject("Settings")->AddComponent<SettingsUI>();
  Step();
  settings->PrivacyPolicyClick();
  EXPECT_TRUE(app.opened.empty());
  EXPECT_TRUE(log().Contains("ui/links: not a JSON object"));
}

struct Address {
  const char* url;
  bool opens;
};

class AddressTest : public testing::TestWithParam<Address> {};

TEST_P(AddressTest, OnlyPlainHttpsAddressesOpen) {
  EXPECT_EQ(lp::Application::IsOpenableURL(GetParam().url), GetParam().opens) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, AddressTest,
    testing::Values(Address{"https://example.com/privacy", true},
                    Address{"https://a.b/tos?x=1", true},
                    Address{"http://example.com/privacy", false}, Address{"https://", false},
                    Address{"HTTPS://example.com", false}, Address{"javascript:alert(1)", false},
                    Address{"file:///etc/passwd", false}, Address{"", false},
                    Address{" https://example.com", false},
                    Address{"https://example.com/a b", false},
                    Address{"https://example.com/\n--flag", false}),
    [](const testing::TestParamInfo<Address>& param) {
      return std::string(param.param.opens ? "opens_" : "refused_") + std::to_string(param.index);
    });

// No frame is stepped here: the first Toggle has to give off, so a new Switch starts as on, and
// the sprite changes at once.
TEST(SwitchWidget, ToggleFromTheConstructedStateShowsOff) {
  lp::Engine engine;
  auto* object = engine.CreateObject("Switch");
  auto* image = object->AddComponent<lp::Image>();
  auto* widget = object->AddComponent<Switch>();
  widget->spOn = "UI/switch_on";
  widget->spOff = "UI/switch_off";
  widget->Toggle();
  EXPECT_FALSE(widget->IsOn);
  EXPECT_EQ(image->sprite, "UI/switch_off");
  widget->Toggle();
  EXPECT_EQ(image->sprite, "UI/switch_on");
}

}  // namespace
