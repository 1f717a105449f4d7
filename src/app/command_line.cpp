// Parses the options and starts the chosen mode.
#include "app/command_line.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"

namespace lipchain {

int RunCommandLine(int argc, char** argv) {
  // Skips argv[0], the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<Options> options = ParseOptions(args, error);
  if (!options) {
    std::cerr << "lipchain: " << error << "\n" << HelpText();
    return 2;
  }
  // Tested before the mode, so help wins over headless; it exits 0 on stdout, while a parse error
  // sends the same text to stderr and returns 2.
  if (options->help) {
    std::cout << HelpText();
    return 0;
  }
  if (options->headless) return RunHeadless(*options, std::cout);
  std::cerr << "lipchain: this build has no window yet; use --headless\n";
  return 2;
}

}  // namespace lipchain
