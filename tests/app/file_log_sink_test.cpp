// The desktop log file stays bounded: a repeated line is counted, not rewritten, and the file
// moves aside at its size limit.
#include "app/backends/file_log_sink.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lp::FileLogSink;

std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FileLogSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    dir_ = scratch_.Path();
    path_ = dir_ + "/lipchain.log";
  }
  lp::test::ScratchDir scratch_{"log"};
  std::string dir_, path_;
};

TEST_F(FileLogSinkTest, ARepeatedLineIsWrittenOnceAndCounted) {
  {
    FileLogSink sink(path_);
    for (int i = 0; i < 1000000; ++i) sink.Write(lp::LogLevel::Error, "template 'Loop': again");
    sink.Write(lp::LogLevel::Info, "next");
    sink.Write(lp::LogLevel::Info, "next");
  }
  const std::vector<std::string> lines = LinesOf(path_);
  ASSERT_LE(lines.size(), 15u);
  EXPECT_EQ(lines.front(), "[error] template 'Loop': again");
  // Counted in steps on the way, so a run that never ends still says how often it happened.
  EXPECT_EQ(lines[1], "[error] (the line above repeated 100000 more times)");
  EXPECT_EQ(lines[lines.size() - 3], "[error] (the line above repeated 99999 more times)");
  EXPECT_EQ(lines[lines.size() - 2], "[info] next");
  EXPECT_EQ(lines.back(), "[info] (the line above repeated 1 more times)") << "flushed at the end";
}

TEST_F(FileLogSinkTest, SameTextAtAnotherLevelIsANewLine) {
  {
    FileLogSink sink(path_);
    sink.Write(lp::LogLevel::Info, "x");
    sink.Write(lp::LogLevel::Error, "x");
  }
  EXPECT_EQ(LinesOf(path_), (std::vector<std::string>{"[info] x", "[error] x"}));
}

TEST_F(FileLogSinkTest, TheFileMovesAsideAtItsSizeLimit) {
  constexpr size_t kLimit = 2000;
  {
    FileLogSink sink(path_, kLimit);
    for (int i = 0; i < 5000; ++i) sink.Write(lp::LogLevel::Info, "line " + std::to_string(i));
  }
  EXPECT_LE(fs::file_size(path_), kLimit);
  EXPECT_LE(fs::file_size(path_ + ".1"), kLimit);
  EXPECT_EQ(LinesOf(path_).back(), "[info] line 4999") << "the newest lines are kept";
  std::vector<std::string> old = LinesOf(path_ + ".1");
  std::vector<std::string> now = LinesOf(path_);
  EXPECT_EQ(old.back(), "[info] line " + std::to_string(4999 - now.size()));

  // A new run appends to what is there and still keeps to the limit.
  { FileLogSink(path_, kLimit).Write(lp::LogLevel::Info, "another run"); }
  EXPECT_LE(fs::file_size(path_), kLimit);
  EXPECT_EQ(LinesOf(path_).back(), "[info] another run");
}

}  // namespace
