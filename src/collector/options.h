// lipchain-collector's command line.
#pragma once

#include <string>
#include <vector>

#include "collector/server.h"

namespace collector {

struct Options {
  bool help = false;
  std::string host = "127.0.0.1";
  int port = 8088;
  Settings settings;
};

// "HOST:PORT" (or "[v6]:PORT"); false with a reason for anything else.
bool ParseListen(const std::string& text, std::string& host, int& port, std::string& error);
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
const char* HelpText();

}  // namespace collector
