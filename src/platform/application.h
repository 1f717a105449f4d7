// The application as the game sees it: its version text.
//   std::string v = lp::Application::Version();  // "0.1.0"
#pragma once

#include <string>

namespace lp::Application {
const std::string& Version();          // the build's version, unless SetVersion replaced it
void SetVersion(std::string version);  // for tests and builds that stamp their own
}  // namespace lp::Application
