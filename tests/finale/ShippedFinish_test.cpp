// Every shipped track played headless under a few finger scripts: whatever the finger did, the
// finish must end in its finale's hand-over to the result screens. A run that reaches the finish
// and never hands over leaves the player stranded behind the finish line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/headless_run.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 6;

struct Finger {
  const char* name;
  const char* drag;  // "t:x,y;..." in pixels of the 540x960 headless screen
};

// Hard left and hard right squeeze the chain against the road's edges, the zigzag swings it
// across gates and hazards, no finger leaves the runner on its own line.
const Finger kFingers[] = {
    {"none", ""},
    {"hard left", "0.2:270,600;0.5:0,600;90:0,600"},
    {"hard right", "0.2:270,600;0.5:540,600;90:540,600"},
    {"zigzag",
     "0.2:270,600;1:40,600;2:500,600;3:40,600;4:500,600;5:40,600;6:500,600;7:40,600;8:500,600;"
     "9:40,600;10:500,600;11:40,600;12:500,600;13:40,600;14:500,600;15:40,600;16:500,600"},
};

std::string Play(int level, const Finger& finger, const std::string& dataDir) {
  // The levels run 30 to 60 s; push-backs make a run into every hazard far longer, and the
  // finale follows.
  constexpr int kFrames = 60 * 110;
  return lp::test::PlayHeadless(level, kFrames, LIPCHAIN_ASSET_DIR, dataDir, finger.drag);
}

TEST(ShippedFinish, EveryTrackAndFingerEndsInAFinaleHandOver) {
  const lp::test::ScratchDir scratch("shipped");
  ASSERT_TRUE(scratch.Made());
  const fs::path root = scratch.Path();
  int run = 0;
  for (int level = 1; level <= kLevels; ++level) {
    for (const Finger& finger : kFingers) {
      SCOPED_TRACE("level " + std::to_string(level) + ", finger " + finger.name);
      // A fresh store per run: each plays its level from a first start.
      const std::string out = Play(level, finger, (root / std::to_string(run++)).string());
      EXPECT_NE(out.find("phase GameOver"), std::string::npos) << out;
      // The line the headless loop prints at the moment the finish hands over.
      EXPECT_NE(out.find(": finale end"), std::string::npos) << out;
    }
  }
}

}  // namespace
