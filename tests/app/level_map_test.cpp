// The plan of a level, drawn by two separate runs of the game: the same level number gives the
// same level (and the same good run over it) in two processes, byte for byte, and two levels
// give two plans.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

std::string DrawInAProcessOfItsOwn(int level, const std::string& dir, const std::string& name) {
  const std::string png = dir + "/" + name + ".png";
  const pid_t child = lp::test::StartGame(
      {"--map", std::to_string(level), png, "--assets", LIPCHAIN_ASSET_DIR}, dir + "/" + name);
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return {};
  std::ifstream in(png, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LevelMap, TheSameNumberDrawsTheSameLevelInTwoProcesses) {
  lp::test::ScratchDir dir("level_map");
  ASSERT_TRUE(dir.Made());
  const std::string first = DrawInAProcessOfItsOwn(1000, dir.Path(), "a");
  const std::string second = DrawInAProcessOfItsOwn(1000, dir.Path(), "b");
  const std::string other = DrawInAProcessOfItsOwn(1001, dir.Path(), "c");
  ASSERT_GT(first.size(), 1000u) << "no plan drawn";
  EXPECT_EQ(first.substr(1, 3), "PNG");
  EXPECT_TRUE(first == second) << "level 1000 differs between two runs";
  EXPECT_FALSE(first == other) << "levels 1000 and 1001 are drawn alike";
}

}  // namespace
