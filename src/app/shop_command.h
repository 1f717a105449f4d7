// `--shop list|buy:ID|equip:ID`: the shop run on the data folder without a window, for scripts,
// bots and tests. Each command prints one result line; list prints one line per skin
//   skin mint price 60 owned yes equipped no
// and then the money ("money 340").
#pragma once

#include <iosfwd>
#include <string>

#include "app/options.h"

namespace lipchain {

bool IsShopCommand(const std::string& command);
// Runs every --shop command in order on the data folder; 0 when all succeeded, 1 otherwise.
int RunShopCommands(const Options& options, std::ostream& out);

}  // namespace lipchain
