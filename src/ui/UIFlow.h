// The screens' one way up to the flow controller: what their buttons ask of it (pay, next
// level, retry, settings, interstitials) and the level being played. Every call does nothing
// when the play scene has no controller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/object.h"

class PlayUI;

namespace UIFlow {

// The controller of the level on show, held across frames: a reward that arrives after its
// level's scene is gone reads it as missing.
using LevelHandle = lp::Weak<lp::Object>;
LevelHandle CurrentLevelHandle();
bool IsCurrent(const LevelHandle& level);

int32_t CurrentLevel();  // the controller's level, or the game-wide one without a controller
PlayUI* PlayScreen();    // the controller's HUD
void NextLevel();
void ReloadLevel();
void ShowSettings();
void ShowInterstitialVideo(const std::string& placement);
void FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos);
void DelayAction(float seconds, std::function<void()> action);

}  // namespace UIFlow
