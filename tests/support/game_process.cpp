#include "support/game_process.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace lp::test {

const char* GameBinary() {
  const char* other = std::getenv("LIPCHAIN_TEST_BINARY");
  return other && *other ? other : LIPCHAIN_BINARY;
}

pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& out) {
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(99);
    std::vector<char*> argv{const_cast<char*>(GameBinary())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(GameBinary(), argv.data());
    _exit(98);
  }
  return child;
}

}  // namespace lp::test
