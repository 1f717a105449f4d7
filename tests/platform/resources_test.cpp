// Resource loader: unsafe names are refused with one log line, and the .json/.txt lookup order.
#include "platform/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/asset_limits.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Points the resource loader at a scratch folder and checks what it returns together with what it
// logs. The asset root and the stderr switch are global state, so SetUp changes them and TearDown
// puts them back. Tests fill the folder with files, links and other entries, then open a
// LogCapture just before the calls whose log lines they count. Refusal tests place a real file
// beside the root, so that success would be possible if the check were absent.
class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    ASSERT_TRUE(scratch_.Made());
    root_ = scratch_.Path();
    // The old root has to be read before it is overwritten, or TearDown would have nothing to
    // restore.
    previousRoot_ = lp::Resources::AssetRoot();
    lp::Resources::SetAssetRoot(root_);
    // These tests provoke errors on purpose. Captures still receive the lines while stderr is off.
    lp::Debug::SetStderrEnabled(false);
  }
  void TearDown() override {
    lp::Debug::SetStderrEnabled(true);
    lp::Resources::SetAssetRoot(previousRoot_);
    // This file is a sibling of the scratch folder, not part of it, so it is removed separately.
    // Removing a file that a test never created is not an error.
    fs::remove(root_ + "_outside.json");
  }
  // Creates missing parent folders first, because opening a stream does not. The stream is a
  // temporary that closes at the end of its statement, so the text is on disk when this returns,
  // and binary mode keeps the bytes unchanged.
  void WriteFile(const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  lp::test::ScratchDir scratch_{"res"};
  std::string root_;
  std::string previousRoot_;
};

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheAssetFolder) {
  // A real file just outside the root, so a refusal cannot pass by the file being absent.
  const std::string outside = fs::path(root_).filename().string() + "_outside";
  std::ofstream(root_ + "_outside.json") << "{}";
  // The name itself is judged, not where it would end up: "level/../level/path1" would resolve
  // inside the root and is still refused. The last entry passes its length, since the string would
  // otherwise end at the NUL and become the harmless "a".
  const std::string badNames[] = {"..",
                                  "a/../b",
                                  "/etc/passwd",
                                  "a\\b",
                                  "C:x",
                                  "",
                                  "../" + outside,
                                  "\\server\\share",
                                  "a/..",
                                  "level/../level/path1",
                                  std::string("a\0b", 3)};
  for (const std::string& name : badNames) {
    SCOPED_TRACE("name: " + name);
    EXPECT_FALSE(lp::Resources::IsSafeName(name));
    // The capture starts after IsSafeName, so the three expected errors belong to LoadText,
    // LoadBytes and PathFor.
    lp::LogCapture capture;
    EXPECT_FALSE(lp::Resources::LoadText(name));
    EXPECT_FALSE(lp::Resources::LoadBytes(name));
    EXPECT_FALSE(lp::Resources::PathFor(name, ".png"));
    // One line per refused call, each naming the resource.
    ASSERT_EQ(capture.Errors().size(), 3u);
    EXPECT_EQ(capture.Count("resource '"), 3u);
  }
}

TEST_F(ResourcesTest, RefusalLineNamesTheResourceAndTheReason) {
  lp::LogCapture capture;
  lp::Resources::LoadText("x/../y");
  EXPECT_EQ(capture.Errors(),
            std::vector<std::string>{"resource 'x/../y': name leaves the asset folder"});
}

TEST_F(ResourcesTest, AcceptsOrdinaryNames) {
  // Two dots are refused only when they form a whole path component, so "a..b" and "..hidden" are
  // ordinary names.
  for (const char* name : {"game_data", "level/path1", "UI/Lip3", "a..b", "..hidden", "a/b.c"}) {
    EXPECT_TRUE(lp::Resources::IsSafeName(name)) << name;
  }
  // No such file exists in the scratch folder: PathFor builds the path without requiring one.
  EXPECT_EQ(lp::Resources::PathFor("level/path1", ".json"), root_ + "/level/path1.json");
}

TEST_F(ResourcesTest, LoadTextPrefersJsonThenTxt) {
  WriteFile("both.json", "from json");
  WriteFile("both.txt", "from txt");
  WriteFile("level/only_txt.txt", "plain");
  EXPECT_EQ(lp::Resources::LoadText("both"), "from json");
  EXPECT_EQ(lp::Resources::LoadText("level/only_txt"), "plain");
}

TEST_F(ResourcesTest, MissingFileLogsOneLine) {
  // A folder with the file's name must not count as the file, nor pass for a missing one.
  fs::create_directories(fs::path(root_) / "level" / "path9.json");
  lp::LogCapture capture;
  EXPECT_FALSE(lp::Resources::LoadText("level/path9"));
  EXPECT_FALSE(lp::Resources::LoadText("level/path10"));
  EXPECT_FALSE(lp::Resources::LoadBytes("sound/tap.wav"));
  // The folder is reported with its .json ending because that candidate was found and refused.
  // When neither ending exists, the line carries the name as it was requested.
  EXPECT_EQ(capture.Errors(),
            (std::vector<std::string>{"resource 'level/path9.json': refused: a folder",
                                      "resource 'level/path10': no such file",
                                      "resource 'sound/tap.wav': no such file"}));
}

// A file that is there but cannot be used is refused, and said to be: "no such file" would send
// whoever reads the log looking for a file that is right there.
TEST_F(ResourcesTest, FilesThatAreThereButCannotBeUsedAreRefusedUnread) {
  const fs::path level = fs::path(root_) / "level";
  fs::create_directories(level);
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened it
  // without checking would hang the test.
  ASSERT_EQ(mkfifo((level / "fifo.json").c_str(), 0644), 0) << std::strerror(errno);
  std::ofstream(root_ + "_outside.json") << "{}";
  fs::create_symlink(root_ + "_outside.json", level / "away.json");
  // Sparse: as large as they say, without the disk space.
  std::ofstream(level / "huge.json").close();
  // One byte over the limit tests the boundary itself: 4 MiB is 4194304 bytes, and the message
  // must report 4194305.
  fs::resize_file(level / "huge.json", lp::AssetLimits::kMaxTextBytes + 1);
  std::ofstream(level / "huge.wav").close();
  fs::resize_file(level / "huge.wav", lp::AssetLimits::kMaxBinaryBytes + 1);
  // The text flag selects the loader. LoadText adds the ending itself, so its names come without
  // one, while LoadBytes takes the full file name.
  const struct {
    const char* name;
    bool text;
    const char* says;
  } cases[] = {
      {"level/fifo", true, "refused: a FIFO"},
      {"level/fifo.json", false, "refused: a FIFO"},
      {"level/away", true, "refused: a link leads outside the asset folder"},
      {"level/huge", true, "refused: 4194305 bytes, more than the 4 MiB an asset file may have"},
      {"level/huge.wav", false,
       "refused: 16777217 bytes, more than the 16 MiB an asset file may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lp::LogCapture capture;
    EXPECT_FALSE(c.text ? lp::Resources::LoadText(c.name) : lp::Resources::LoadBytes(c.name));
    ASSERT_EQ(capture.Errors().size(), 1u) << testing::PrintToString(capture.Lines());
    EXPECT_NE(capture.Errors()[0].find(c.says), std::string::npos) << capture.Errors()[0];
  }
  // Without read permission; root reads every file, so only another user can see this.
  WriteFile("level/locked.json", "{}");
  // Deleting a file needs write permission on its folder, not on the file, so the scratch folder
  // can still be cleared afterwards.
  fs::permissions(level / "locked.json", fs::perms::none);
  if (geteuid() != 0) {
    lp::LogCapture capture;
    EXPECT_FALSE(lp::Resources::LoadText("level/locked"));
    EXPECT_TRUE(capture.Contains("refused: cannot be read"))
        << testing::PrintToString(capture.Lines());
  }
}

TEST_F(ResourcesTest, LoadBytesKeepsBinaryContent) {
  // The explicit length keeps the embedded NUL. The comparison fails if reading stops there or if
  // line endings are translated.
  const std::string bytes("\x89PNG\0\r\n", 7);
  WriteFile("UI/Lip1.png", bytes);
  EXPECT_EQ(lp::Resources::LoadBytes("UI/Lip1.png"), bytes);
  WriteFile("empty.txt", "");
  // An empty file is a success: the result holds an empty string, which differs from the nullopt
  // of a failed load.
  EXPECT_EQ(lp::Resources::LoadText("empty"), "");
}

TEST_F(ResourcesTest, LinksThatLeadOutsideTheAssetFolderAreRefused) {
  const std::string outside = root_ + "_outside.json";
  std::ofstream(outside) << R"({"secret": true})";
  WriteFile("inside/real.json", R"({"fine": true})");
  fs::create_directories(fs::path(root_) / "level");
  fs::create_symlink(outside, fs::path(root_) / "level" / "path9.json");
  // Here the link is a folder in the middle of the path, so checking only the last component would
  // miss it.
  fs::create_directory_symlink("/etc", fs::path(root_) / "etc");
  fs::create_symlink(fs::path(root_) / "inside" / "real.json", fs::path(root_) / "alias.json");
  fs::create_directory_symlink(fs::path(root_) / "inside", fs::path(root_) / "folder_alias");

  {
    lp::LogCapture capture;
    EXPECT_EQ(lp::Resources::LoadText("level/path9"), std::nullopt);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("outside the asset folder"), std::string::npos);
  }
  for (const char* path : {"etc/passwd", "etc/hostname", "level/path9.json"}) {
    lp::LogCapture capture;
    EXPECT_EQ(lp::Resources::LoadBytes(path), std::nullopt) << path;
    // PathFor follows links as well, so a caller that opens the file itself gets the same refusal.
    // Together with LoadBytes that makes two errors per path.
    EXPECT_EQ(lp::Resources::PathFor(path, ""), std::nullopt) << path;
    EXPECT_EQ(capture.Errors().size(), 2u) << path;
  }
  // Links that stay inside are as good as the files they name.
  EXPECT_EQ(lp::Resources::LoadText("alias"), R"({"fine": true})");
  EXPECT_EQ(lp::Resources::LoadText("folder_alias/real"), R"({"fine": true})");

  // The asset folder may itself be reached through a link.
  const std::string linkedRoot = root_ + "_link";
  // Containment has to be judged with the root's own links resolved. Comparing a resolved file
  // with the unresolved root would refuse everything in the folder.
  fs::create_directory_symlink(root_, linkedRoot);
  lp::Resources::SetAssetRoot(linkedRoot);
  EXPECT_EQ(lp::Resources::LoadText("inside/real"), R"({"fine": true})");
  EXPECT_EQ(lp::Resources::LoadText("level/path9"), std::nullopt);
  // This removes the link only, not the folder it points to.
  fs::remove(linkedRoot);
}

}  // namespace
