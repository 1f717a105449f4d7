// The command line of the lipchain executable: picks the mode (window, headless, screenshot).
#pragma once

namespace lipchain {
int RunCommandLine(int argc, char** argv);
}
