// One headless play of a level through the game's own entry point, the way the command line
// runs it: a fixed seed and no ads (an interstitial would stop the game's clock in the middle of
// a finale). Expects a clean exit and gives back the printed summary.
#pragma once

#include <string>

namespace lp::test {

std::string PlayHeadless(int level, int frames, const std::string& assetDir,
                         const std::string& dataDir, const std::string& drag = "");

}  // namespace lp::test
