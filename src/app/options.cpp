// Option parsing: strict, so a typo is reported instead of silently ignored.
#include "app/options.h"

#include <algorithm>

#include "app/panel_preview.h"
#include "app/shop_command.h"
#include "collector/wire_text.h"

namespace lipchain {

// Starts from the plan's own defaults, then lets --frames and after it --panel override them. The
// order matters, as a panel needs the run started even when the frame count alone would not ask
// for it.
ScreenshotPlan PlanScreenshot(const Options& options) {
  ScreenshotPlan plan;
  if (options.framesGiven) {
    // The parser already refuses counts below 1; the clamp covers Options filled in by other code.
    plan.frames = std::max(1, options.frames);
    // --frames 2 draws without starting a run, --frames 3 starts one.
    plan.startRun = options.frames > 2;
    plan.untilStartScreen = false;
  }
  // With --frames 1 --panel win the run is started all the same, and the frame count stays 1.
  if (!options.panel.empty()) {  // the panel opens where a run would start
    plan.startRun = true;
    plan.untilStartScreen = false;
  }
  return plan;
}

// One string literal joined from many, so the pointer stays valid for the whole program. It goes
// to standard output for --help and follows the message on the error stream after a bad command
// line. An option added to ParseOptions needs its lines here as well, and the words that an option
// accepts are written out in both places.
const char* HelpText() {
  return "usage: lipchain [options]\n"
         "  (no options)          play in a window\n"
         "  --headless            run without a window: load PlayScene, press start, run frames\n"
         "  --check-levels        check every level's track and report each fault by file and\n"
         "                        JSON path; exit status 1 when there is any\n"
         "  --check-levels A-B    also check levels A to B (hand-made or made from their\n"
         "                        number) by playing each: the good bot must win in 30 to\n"
         "                        60 s, the careless bot, an idle finger and a finger\n"
         "                        held at either edge must not\n"
         "  --map N FILE.png      draw a top-down plan of level N: the road, every object by\n"
         "                        kind and colour, the finish and its finale, the good bot's way\n"
         "  --level N             store N as the level to play first\n"
         "  --frames F            headless: frames to run (default 600); screenshot: start the\n"
         "                        run and draw frame F (without it: the start screen);\n"
         "                        in a window, quit after F frames (for start-up timing)\n"
         "  --until-start-screen  in a window, quit once the start screen is presented, every\n"
         "                        program it needs built and every texture of it uploaded\n"
         "                        (for start-up timing)\n"
         "  --drag SCRIPT         headless: a scripted finger, e.g. "
         "\"0.5:540,300;1:900,300;3:200,300\"\n"
         "                        (at time t seconds the finger is at x,y pixels; down at the "
         "first\n"
         "                        point, up after the last)\n"
         "  --autoplay good|careless  a bot steers (headless, screenshot or window): good steers\n"
         "                        into good water, gates and loose lips and around the hazards;\n"
         "                        careless steers into the hazards and the bad water\n"
         "  --take CHOICE         headless: press a result panel's button as soon as it can be\n"
         "                        pressed, then play on: reward (win panel, no thanks), triple\n"
         "                        (win panel, rewarded ad), retry or skip (fail panel, skip after\n"
         "                        a rewarded ad). Each new level is started; one line per level\n"
         "                        played gives its result, the reward paid and the money after it\n"
         "  --taps SCRIPT         headless: timed taps, e.g. \"4.5:540,400;9:540,700\" (at time t\n"
         "                        seconds a tap at x,y pixels, origin bottom-left)\n"
         "  --levels N            headless: stop once N levels have ended; in a window, also\n"
         "                        press start and the result panels' buttons (as --take, or\n"
         "                        as the --autoplay bot would) until then\n"
         "  --screenshot FILE     render headless and write the last frame as a PNG\n"
         "  --panel NAME          screenshot: open a panel after the first frame: win, unlock,\n"
         "                        fail (shown 2 s later), settings, debug, toast, or flight\n"
         "                        (the win panel's reward taken at once: coins in the air);\n"
         "                        shop goes through the start screen's shop button instead\n"
         "  --shop COMMAND        act on the shop in the data folder, print the result, then\n"
         "                        quit, or go on with --headless or --screenshot: list (one\n"
         "                        line per skin: price, owned, equipped; then the money),\n"
         "                        buy:ID, equip:ID. May be given more than once\n"
         "  --width W --height H  window or screenshot size in pixels (default 540x960)\n"
         "  --data-dir DIR        where saved progress lives (default $XDG_DATA_HOME/lipchain)\n"
         "  --assets DIR          where the game's assets are (default: found next to the "
         "program)\n"
         "  --seed N              seed the random numbers (default: from the clock)\n"
         "  --ads MODE            the built-in test ad service: fill (default: every ad loads),\n"
         "                        nofill (loads fail), fail-show (shows fail), slow (loads take\n"
         "                        8 s), off (no ad service at all)\n"
         "  --region eu|other     where the test ad service says the player is (default other);\n"
         "                        eu asks for consent with the authorisation screen too\n"
         "  --consent accept|decline  answer the consent dialog before the start, as a player\n"
         "                        who did so earlier (stored in the data folder)\n"
         "  --press-rewarded N    headless or screenshot: at frame N, press a rewarded-ad button\n"
         "                        (asks AdsManager for \"AdTriple_Reward\" with a reward "
         "callback)\n"
         "  --report              print the analytics report (funnel per level, day-1 and day-7\n"
         "                        retention, ads per player-day, shop sales) from\n"
         "                        analytics.jsonl in the data folder, then quit\n"
         "  --collector URL       send the analytics events to a lipchain-collector in the\n"
         "                        background (queued in the data folder until acknowledged)\n"
         "  --clickhouse URL      with --report: report over every player's events in\n"
         "                        ClickHouse instead of the local log\n"
         "  --database DB         the ClickHouse database (default lipchain)\n"
         "  --verbose             print every log line, not only warnings and errors\n"
         "  --debug               show the debug panel's button on the HUD\n"
         "  --help                this text\n";
}

// Reads the arguments once, left to right, and gives up at the first bad one with the reason in
// `error`. A repeated option replaces its earlier value, except --shop, which collects them.
// --help does not end the parsing, so a mistake after it is still reported.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound to the option's own text, so messages go on naming the option once `i` has moved to
    // its value.
    const std::string& a = args[i];
    // The shared way to fetch an option's value. The other helpers go through it, so a missing
    // value is reported alike for all of them.
    auto value = [&](std::string& out) { return wire::TakeOptionValue(a, args, i, out, error); };
    // An empty folder or file name would quietly mean "the default" further on.
    auto name = [&](std::string& out, const char* what) {
      if (!value(out)) return false;
      if (out.empty()) {
        error = a + ": needs " + what + ", not an empty value";
        return false;
      }
      return true;
    };
    auto number = [&](int& out, int min, const char* unit = "") {
      // The text is kept beside the number so that a message can quote what was typed.
      std::string text;
      if (!value(text)) return false;
      if (!wire::ParseWhole(text, out)) {
        error = a + ": not a valid number: " + text;
        return false;
      }
      if (out < min) {
        // The unit brings its own leading space: --frames 0 gives "--frames: at least 1 frame, not
        // 0".
        error = a + ": at least " + std::to_string(min) + unit + ", not " + text;
        return false;
      }
      return true;
    };
    // One of a few words: "--ads: expected fill, nofill or off, not fil" for anything else.
    auto choice = [&](std::string& out, std::initializer_list<const char*> words) {
      if (!value(out)) return false;
      if (std::find(words.begin(), words.end(), out) != words.end()) return true;
      error = a + ": expected ";
      size_t said = 0;
      for (const char* word : words) {
        // Puts " or " before the last word and a comma before the others in between: "fill,
        // nofill, fail-show, slow or off", or just "good or careless" for two.
        if (said > 0) error += said + 1 == words.size() ? " or " : ", ";
        error += word;
        ++said;
      }
      error += ", not " + out;
      return false;
    };
    // Takes numbers whose field must be set separately, such as the seed, which is unsigned.
    int n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check-levels") {
      o.checkLevels = true;
      // An optional range of levels to play through as well: "7-36", or one level "50".
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
        // The next argument is the range unless it is empty or starts with '-', so in
        // "--check-levels --assets DIR" the second option is left for the next turn of the loop.
        const std::string& range = args[++i];
        const size_t dash = range.find('-');
        int from = 0, to = 0;
        bool ok = false;
        if (dash == std::string::npos) {
          ok = wire::ParseWhole(range, from);
          // A single number is a range of one level: "50" gives 50 to 50.
          to = from;
        } else {
          // "7-36" has its dash at index 1, so the halves are "7" and "36". The split is at the
          // first dash, and any later one ends up in the second half.
          ok = wire::ParseWhole(range.substr(0, dash), from) &&
               wire::ParseWhole(range.substr(dash + 1), to);
        }
        // Refuses "0-5", as levels start at 1, and "36-7", which runs backwards.
        if (!ok || from < 1 || to < from) {
          error = "--check-levels: not a range of levels: " + range + " (e.g. 1-500)";
          return std::nullopt;
        }
        // Set once the whole range has passed; without a range both fields keep their defaults and
        // main hands those on to the level check.
        o.checkFrom = from;
        o.checkTo = to;
      }
    } else if (a == "--map") {
      // The one option here with two values, taken in order: the level first, then the file, as in
      // "--map 50 plan.png".
      if (!number(n, 1)) return std::nullopt;
      o.mapLevel = n;
      if (!value(o.mapFile)) return std::nullopt;
    } else if (a == "--level") {
      if (!number(n, 1)) return std::nullopt;
      o.level = n;
    } else if (a == "--frames") {
      if (!number(o.frames, 1, " frame")) return std::nullopt;
      // Tells a count that was typed from the default one. PlanScreenshot uses the count only when
      // this is set.
      o.framesGiven = true;
    } else if (a == "--until-start-screen") {
      o.untilStartScreen = true;
    } else if (a == "--width") {
      if (!number(o.width, kMinScreenSide, " pixels")) return std::nullopt;
    } else if (a == "--height") {
      if (!number(o.height, kMinScreenSide, " pixels")) return std::nullopt;
    } else if (a == "--seed") {
      // The minimum of 0 keeps a negative number from wrapping round to a huge one in the cast to
      // unsigned.
      if (!number(n, 0)) return std::nullopt;
      o.seed = static_cast<unsigned>(n);
      // Needed because 0 is a seed like any other, so the value alone could not show that one was
      // given.
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!name(o.dataDir, "a folder")) return std::nullopt;
    } else if (a == "--assets") {
      if (!name(o.assetDir, "a folder")) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!name(o.screenshot, "a file name")) return std::nullopt;
    } else if (a == "--take") {
      if (!value(o.take)) return std::nullopt;
      // These four words must match the ones ChosenButton in level_pilot.cpp knows. A word missing
      // there finds no button, and the panel would stay open without a press.
      if (o.take != "reward" && o.take != "triple" && o.take != "retry" && o.take != "skip") {
        error = "--take: not a choice: " + o.take + " (reward, triple, retry or skip)";
        return std::nullopt;
      }
    } else if (a == "--taps") {
      // Kept as plain text, like --drag below; the script's format is not checked at this point.
      if (!value(o.taps)) return std::nullopt;
    } else if (a == "--levels") {
      if (!number(n, 1)) return std::nullopt;
      o.levels = n;
    } else if (a == "--panel") {
      if (!value(o.panel)) return std::nullopt;
      // The panel names are kept by IsPreviewPanel, so a new panel needs no change in this branch,
      // though it does need a mention in the help text.
      if (!IsPreviewPanel(o.panel)) {
        error = "--panel: not a panel: " + o.panel;
        return std::nullopt;
      }
    } else if (a == "--shop") {
      std::string command;
      if (!value(command)) return std::nullopt;
      // Checked while parsing, so a misspelt command ends the program before an earlier one in the
      // list has touched the shop.
      if (!IsShopCommand(command)) {
        error = "--shop: expected list, buy:ID or equip:ID, not " + command;
        return std::nullopt;
      }
      // Added to the list in the order typed, so several commands can be given in one call.
      o.shop.push_back(command);
    } else if (a == "--drag") {
      if (!value(o.drag)) return std::nullopt;
    } else if (a == "--autoplay") {
      if (!choice(o.autoplay, {"good", "careless"})) return std::nullopt;
    } else if (a == "--ads") {
      if (!choice(o.ads, {"fill", "nofill", "fail-show", "slow", "off"})) return std::nullopt;
    } else if (a == "--region") {
      if (!choice(o.region, {"eu", "other"})) return std::nullopt;
    } else if (a == "--consent") {
      if (!choice(o.consent, {"accept", "decline"})) return std::nullopt;
    } else if (a == "--press-rewarded") {
      // Frames are numbered from 1 here, so 0 is refused.
      if (!number(o.pressRewardedAt, 1)) return std::nullopt;
    } else if (a == "--report") {
      o.report = true;
    } else if (a == "--collector" || a == "--clickhouse" || a == "--database") {
      // The analytics path's options: checked apart from the game's.
      std::string text;
      // Either step leaves its own message in `error`, so nothing is added here.
      if (!value(text) || !ParseAnalyticsOption(a, text, o, error)) return std::nullopt;
    } else {
      // Stray words end up here too, as there are no arguments without an option: "lipchain
      // plan.png" gives "unknown option: plan.png".
      error = "unknown option: " + a;
      return std::nullopt;
    }
  }
  // Checked after the loop because the two options may come in either order.
  if (!o.clickhouse.empty() && !o.report) {
    error = "--clickhouse: only with --report (the game posts to a --collector)";
    return std::nullopt;
  }
  return o;
}

// Expects one of the three names that ParseOptions passes: whatever is not --database is taken as
// an address, and whatever is not --collector is stored as the ClickHouse one. On failure `o` is
// left as it was.
bool ParseAnalyticsOption(const std::string& name, const std::string& text, Options& o,
                          std::string& error) {
  if (name == "--database") {
    // By the rule in the message, "lipchain_2" is accepted and "2lipchain" is refused.
    if (!wire::IsPlainName(text)) {
      error = "--database: letters, digits and '_' only, not starting with a digit: " + text;
      return false;
    }
    o.database = text;
    return true;
  }
  // Both addresses share this check, and the name at the front of the message tells which of them
  // was wrong.
  if (!wire::IsHttpUrl(text)) {
    error = name + ": not an http:// or https:// address: " + text;
    return false;
  }
  (name == "--collector" ? o.collector : o.clickhouse) = text;
  return true;
}

}  // namespace lipchain
