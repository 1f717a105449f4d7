/*
 * Builds the merged asset tree in two copies, the game's assets first and the level folder over
 * them; a failure at either step, or no scratch folder, leaves Ok() false.
 */
#include "support/fixture_assets.h"

#include <filesystem>
#include <system_error>

namespace lp::test {

namespace fs = std::filesystem;

FixtureAssets::FixtureAssets(std::string_view tag, const std::string& levelFolder) : scratch_(tag) {
  if (!scratch_.Made()) return;
  // With an error_code the copies report failure through Ok() for file errors and do not throw.
  std::error_code ec;
  fs::copy(LIPCHAIN_ASSET_DIR, Root(), fs::copy_options::recursive, ec);
  if (!ec)
    fs::copy(levelFolder, fs::path(Root()) / "level",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ok_ = !ec;
}

std::string FixtureAssets::Root() const { return (fs::path(scratch_.Path()) / "assets").string(); }

std::string FixtureAssets::Beside(const std::string& name) const {
  return (fs::path(scratch_.Path()) / name).string();
}

}  // namespace lp::test
