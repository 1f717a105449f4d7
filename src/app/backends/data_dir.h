// Where the desktop build keeps its save data and log file.
#pragma once

#include <string>

namespace lp {

// $XDG_DATA_HOME/lipchain, else $HOME/.local/share/lipchain, else "lipchain_data" in the
// working folder. The folder is not created here.
std::string DefaultDataDir();

}  // namespace lp
