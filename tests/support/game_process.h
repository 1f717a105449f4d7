// The game's own binary started as a child process, as a player or a script starts it: for
// tests that need a real process (to kill it, or to let it crash or hang on bad input).
//   pid_t child = lp::test::StartGame({"--headless", "--frames", "60"}, scratch / "out.txt");
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lp::test {

// The game under test: this build's, or the one LIPCHAIN_TEST_BINARY names.
const char* GameBinary();

// Starts the game with `args`, its standard output written to `out` and its standard error
// dropped; returns the child's pid (or -1 when it could not fork).
pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& out);

}  // namespace lp::test
