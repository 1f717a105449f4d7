// lipchain-collector: takes the game's analytics batches over HTTP and stores them in ClickHouse.
//   lipchain-collector --listen 127.0.0.1:8088 --clickhouse http://127.0.0.1:8123 --database
//   lipchain
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "collector/options.h"
#include "collector/server.h"

namespace {
collector::Server* g_server = nullptr;
void StopOnSignal(int) {
  if (g_server) g_server->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  collector::Options options;
  std::string error;
  if (!collector::ParseOptions(args, options, error)) {
    std::cerr << "lipchain-collector: " << error << "\n" << collector::HelpText();
    return 2;
  }
  if (options.help) {
    std::cout << collector::HelpText();
    return 0;
  }
  // The table is made by the first insert: the collector serves at once, answering 503 (which
  // devices retry) while the store is down or busy, instead of waiting for it to start.
  collector::Server server(options.settings);
  g_server = &server;
  std::signal(SIGTERM, StopOnSignal);
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "lipchain-collector: listening on http://" << options.host << ":" << options.port
            << ", storing into " << options.settings.clickhouseUrl << " database "
            << options.settings.database << std::endl;
  if (!server.Listen(options.host, options.port)) {
    std::cerr << "lipchain-collector: cannot listen on " << options.host << ":" << options.port
              << "\n";
    return 1;
  }
  const collector::Counters& c = server.Stats();
  std::cout << "lipchain-collector: stopped; stored " << c.events << " events in " << c.batches
            << " batches, refused " << c.refused << ", rate-limited " << c.limited
            << ", not stored " << c.failed << std::endl;
  return 0;
}
