/*
 * Fills in the options a command line would give, runs the game in-process and collects what it
 * prints in a string.
 */
#include "support/headless_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless.h"
#include "app/options.h"

namespace lp::test {

std::string PlayHeadless(int level, int frames, const std::string& assetDir,
                         const std::string& dataDir, const std::string& drag) {
  lipchain::Options options;
  options.headless = true;
  options.level = level;
  options.frames = frames;
  options.assetDir = assetDir;
  options.dataDir = dataDir;
  options.drag = drag;
  options.seed = 1;
  options.seedGiven = true;
  options.ads = "off";
  std::ostringstream out;
  // EXPECT and not ASSERT, which needs a void function; the summary comes back even after a failed
  // run.
  EXPECT_EQ(lipchain::RunHeadless(options, out), 0);
  return out.str();
}

}  // namespace lp::test
