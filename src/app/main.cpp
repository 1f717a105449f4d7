// lipchain's entry point: parses the command line and runs the chosen mode.
#include <iostream>
#include <string>
#include <vector>

#include "app/analytics/funnel_report.h"
#include "app/backends/data_dir.h"
#include "app/headless.h"
#include "app/level_check.h"
#include "app/level_map.h"
#include "app/options.h"
#include "app/session.h"
#include "app/shop_command.h"
#include "platform/resources.h"
#ifdef LIPCHAIN_HAS_WINDOW
#include "app/desktop/desktop.h"
#include "app/render/image_io.h"
#endif

// The modes are tried in a fixed order and the first one asked for wins: help, level check, map,
// report, shop, headless, then screenshot or window. Status 2 means a bad command line or a build
// that lacks the mode.
int main(int argc, char** argv) {
  using namespace lipchain;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<Options> options = ParseOptions(args, error);
  if (!options) {
    std::cerr << "lipchain: " << error << "\n" << HelpText();
    return 2;
  }
  if (options->help) {
    std::cout << HelpText();
    return 0;
  }
  if (options->checkLevels) {
    lp::Resources::SetAssetRoot(FindAssetDir(options->assetDir));
    return RunLevelCheck(std::cout, options->checkFrom, options->checkTo, options->assetDir);
  }
  // The parser accepts level numbers from 1 up, so a value above 0 means that --map was given.
  if (options->mapLevel > 0) {
#ifdef LIPCHAIN_HAS_WINDOW
    const std::optional<MapImage> map = DrawLevelMap(options->mapLevel, options->assetDir);
    if (!map) {
      std::cerr << "lipchain: level " << options->mapLevel << " has no road to draw\n";
      return 1;
    }
    if (!lp::render::WritePng(options->mapFile, map->width, map->height, map->rgba)) return 1;
    std::cout << "level " << options->mapLevel << ": plan written to " << options->mapFile << "\n";
    return 0;
#else
    std::cerr << "lipchain: built without the renderer (LIPCHAIN_RENDER=OFF): no PNG for --map\n";
    return 2;
#endif
  }
  // With a ClickHouse address the local log and the queue are left unread.
  if (options->report && !options->clickhouse.empty())
    return RunClickHouseReport(options->clickhouse, options->database, std::cout);
  if (options->report) {
    const std::string dataDir = options->dataDir.empty() ? lp::DefaultDataDir() : options->dataDir;
    const int status = RunReport(AnalyticsPath(dataDir), std::cout);
    // The queue's state is printed whatever the report returned, and the report's status is still
    // the one passed on.
    PrintQueueState(QueuePath(dataDir), std::cout);
    return status;
  }
  if (!options->shop.empty()) {
    // Runs before the game modes, so --headless or --screenshot starts after the shop commands
    // have been carried out.
    const int status = RunShopCommands(*options, std::cout);
    // Alone, the commands are the whole run; a refused one stops the run they were to set up.
    if (status != 0 || (!options->headless && options->screenshot.empty())) return status;
  }
  // Tested before --screenshot, so --headless wins when both are given.
  if (options->headless) return RunHeadless(*options, std::cout);
#ifdef LIPCHAIN_HAS_WINDOW
  if (!options->screenshot.empty()) return RunScreenshot(*options);
  return RunWindow(*options);
#else
  std::cerr << "lipchain: built without a window (LIPCHAIN_RENDER=OFF); use --headless\n";
  return 2;
#endif
}
