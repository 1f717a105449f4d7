// A fresh folder under /tmp for one test, removed with everything in it when this goes.
//   lp::test::ScratchDir dir("prefs");  // /tmp/lipchain_prefs_XXXXXX
//   ASSERT_TRUE(dir.Made());
//   auto store = SqlitePrefs::Open(dir.Path() + "/prefs.db");
#pragma once

#include <string>
#include <string_view>

namespace lp::test {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view tag);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }  // empty when it could not be made

 private:
  std::string path_;
};

}  // namespace lp::test
