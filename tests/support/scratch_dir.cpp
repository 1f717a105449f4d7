#include "support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace lp::test {

ScratchDir::ScratchDir(std::string_view tag) {
  const std::string pattern = "/tmp/lipchain_" + std::string(tag) + "_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;  // a folder a test made unremovable must not throw here
  if (Made()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace lp::test
