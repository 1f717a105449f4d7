// The win hand-over every finale ends with: the first levels open the win panel through the
// unlock step, later ones directly, each with the reward as text.
#pragma once

#include <string>

void WinHandOver(const std::string& reward);
