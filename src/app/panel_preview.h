// Opens one of the play screen's panels the way the game does, so a screenshot can show it
// without playing a level to its end: the panel's own entry point, not a shortcut around it.
#pragma once

#include <string>

namespace lipchain {

// The names --panel accepts.
bool IsPreviewPanel(const std::string& name);
// Opens it on the live play scene. "flight" opens the win panel and takes the reward at once,
// so the coins are in the air for the next half second. False when the scene has no HUD.
bool OpenPreviewPanel(const std::string& name);

}  // namespace lipchain
