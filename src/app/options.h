// Command-line options of the lipchain executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lipchain {

// The smallest window or screenshot side, in pixels.
inline constexpr int kMinScreenSide = 16;

struct Options {
  bool help = false;
  bool headless = false;
  bool checkLevels = false;        // check every track against what the game expects, then exit
  int checkFrom = 0, checkTo = 0;  // and play these levels through (0: none)
  int mapLevel = 0;                // draw this level's plan into mapFile, then exit
  std::string mapFile;
  std::optional<int> level;       // stored as the level to play before the scene loads
  int frames = 600;               // headless / screenshot: frames to run at a fixed 1/60 s
  bool framesGiven = false;       // window: quit after `frames` presented frames (for timing)
  bool untilStartScreen = false;  // window: quit once the start screen is presented (timing)
  std::string dataDir;            // where the preferences database and logs live
  std::string assetDir;           // where the assets are; found next to the program by default
  std::string screenshot;         // write a PNG of the last frame here
  int width = 540, height = 960;  // at least kMinScreenSide each
  bool verbose = false;           // every log line on the terminal, not only warnings and errors
  bool debug = false;             // the HUD shows the debug panel's button
  unsigned seed = 0;
  bool seedGiven = false;
  std::string drag;              // headless: scripted pointer, "t:x,y;t:x,y;..." (see --help)
  std::string autoplay;          // "", "good" or "careless": a bot steers (see app/bot.h)
  std::string ads = "fill";      // test ad service: fill, nofill, fail-show, slow or off
  std::string region = "other";  // location class the test ad service reports: eu or other
  std::string consent;           // "", "accept" or "decline": answered before the start
  bool report = false;           // print the analytics funnel and quit
  int pressRewardedAt = 0;       // headless/screenshot: press a rewarded-ad button at this frame
  std::string take;  // headless: the panel button pressed once it can be: reward, triple, ...
  std::string taps;  // headless: timed taps, "t:x,y;t:x,y;..." (see --help)
  std::optional<int> levels;      // headless or window: stop once this many levels have ended
  std::string panel;              // screenshot: a panel opened after the first frame (see --help)
  std::vector<std::string> shop;  // shop commands run on the data folder first: list, buy:ID, ...

  // The analytics path.
  std::string collector;              // where the uploader posts the queued events ("": nowhere)
  std::string clickhouse;             // --report over ClickHouse's HTTP interface
  std::string database = "lipchain";  // the ClickHouse database of the events table
};

// What --screenshot draws: without --frames the start screen, as a player first sees it (the
// frame after the play scene's controller has started, the run not started); with --frames F,
// frame F, the run started once the level is set up (from F = 3 on).
struct ScreenshotPlan {
  int frames = 600;              // at most this many frames
  bool startRun = false;         // press start (or open --panel) once the level is set up
  bool untilStartScreen = true;  // stop as soon as the start screen shows
};
ScreenshotPlan PlanScreenshot(const Options& options);

// Parses argv; on a bad option fills `error` and returns nothing.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* HelpText();
// --collector, --clickhouse and --database: false with a reason for a value that is not one.
bool ParseAnalyticsOption(const std::string& name, const std::string& text, Options& options,
                          std::string& error);

}  // namespace lipchain
