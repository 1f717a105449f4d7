// Parses the options and starts the chosen mode.
#include "app/command_line.h"

#include <cstdio>

namespace lipchain {
int RunCommandLine(int /*argc*/, char** /*argv*/) {
  std::puts("lipchain");
  return 0;
}
}  // namespace lipchain
