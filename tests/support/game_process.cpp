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
  // The argument list is made before the fork: the child of a process with threads should do
  // little more than exec.
  const char* binary = GameBinary();
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(99);
    execv(binary, argv.data());
    _exit(98);
  }
  return child;
}

}  // namespace lp::test
