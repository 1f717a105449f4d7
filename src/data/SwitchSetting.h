// The player's on/off settings ("Audio", "Haptics"), stored as integers: 1 is on, 0 is off, and
// nothing stored is on (a first start). Every reader goes through here, so the sound player, the
// haptics and the settings panel never disagree about what a stored value means.
//   if (SwitchSettingOn(G::AUDIO)) ...
#pragma once

#include <string_view>

// The stored switch under `key`. Anything but 0 or 1 (another number, a text) was not written
// by the game: it reads as on, like a first start, and is logged once until it changes.
bool SwitchSettingOn(std::string_view key);
