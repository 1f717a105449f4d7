// The game's assets copied into a scratch folder with a test's own level tracks over the game's
// files of the same name (copies, not links: the game refuses links that lead out of its asset
// folder). Removed with everything in it when this goes.
//   FixtureAssets assets("finale", std::string(LIPCHAIN_TEST_DATA_DIR) + "/../finale/data/level");
//   ASSERT_TRUE(assets.Ok());
//   lp::Resources::SetAssetRoot(assets.Root());
#pragma once

#include <string>
#include <string_view>

#include "support/scratch_dir.h"

namespace lp::test {

class FixtureAssets {
 public:
  FixtureAssets(std::string_view tag, const std::string& levelFolder);

  bool Ok() const { return ok_; }
  std::string Root() const;  // the asset folder
  // A folder of this name beside the assets, for a run's data (not made here).
  std::string Beside(const std::string& name) const;

 private:
  ScratchDir scratch_;
  bool ok_ = false;
};

}  // namespace lp::test
