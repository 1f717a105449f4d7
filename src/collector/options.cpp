/*
 * Turns the command line into Options. ParseOptions walks the arguments once from left to right,
 * takes each option's value and checks it before moving on; the first mistake ends the walk with
 * false and a message for the user. Options read before the mistake stay written, so the result is
 * to be used only after true. When an option is repeated the last one wins.
 */
#include "collector/options.h"

#include "collector/wire_text.h"

namespace collector {

namespace {
// The range is checked after the parse, so out can hold a number outside it when this returns
// false; callers use it only on true.
bool Number(const std::string& text, long long min, long long max, long long& out) {
  return wire::ParseWhole(text, out) && out >= min && out <= max;
}
}  // namespace

bool ParseListen(const std::string& text, std::string& host, int& port, std::string& error) {
  // The last colon splits host from port, because an IPv6 host has colons of its own: "[::1]:8088"
  // gives "[::1]" and 8088.
  const size_t colon = text.rfind(':');
  long long value = 0;
  // Refuses a text without a colon, an empty host as in ":8088", and port 0. host and port are
  // written after this check, so a refused text leaves them as they were.
  if (colon == std::string::npos || colon == 0 ||
      !Number(text.substr(colon + 1), 1, 65535, value)) {
    error = "--listen: not HOST:PORT: " + text;
    return false;
  }
  host = text.substr(0, colon);
  // Brackets serve to set an IPv6 address off from the port and are dropped here: "[::1]" becomes
  // "::1". A bare "[]" is left as it is.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  port = static_cast<int>(value);
  return true;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) { return wire::TakeOptionValue(a, args, i, out, error); };
    // Takes the option's value and checks its range. For "--threads 0" the message reads
    // "--threads: not a number from 1 to 1024: 0".
    auto number = [&](long long min, long long max, long long& out) {
      std::string text;
      if (!value(text)) return false;
      if (!Number(text, min, max, out)) {
        error = a + ": not a number from " + std::to_string(min) + " to " + std::to_string(max) +
                ": " + text;
        return false;
      }
      return true;
    };
    long long n = 0;
    std::string text;
    if (a == "--help" || a == "-h") {
      // Doesn't end the walk: "--help --bogus" still fails on the second option, and main reports
      // that error instead of printing the help as a success.
      o.help = true;
    } else if (a == "--listen") {
      if (!value(text) || !ParseListen(text, o.host, o.port, error)) return false;
    } else if (a == "--clickhouse") {
      if (!value(o.settings.clickhouseUrl)) return false;
      // The value is already in the settings when it is checked, so after a refusal they hold the
      // refused text.
      if (!wire::IsHttpUrl(o.settings.clickhouseUrl)) {
        error = "--clickhouse: not an http:// or https:// address: " + o.settings.clickhouseUrl;
        return false;
      }
    } else if (a == "--database") {
      if (!value(o.settings.database)) return false;
      // The name is pasted unquoted into the SQL that creates and fills the table, so anything
      // beyond a plain name has to stop here.
      if (!wire::IsPlainName(o.settings.database)) {
        error = "--database: letters, digits and '_' only, not starting with a digit: " +
                o.settings.database;
        return false;
      }
    } else if (a == "--player-rate") {
      if (!number(1, 1000000, n)) return false;
      // The rate is kept as a double, but the option takes whole numbers only: "0.5" is refused.
      o.settings.rate.eventsPerSecond = static_cast<double>(n);
    } else if (a == "--player-burst") {
      if (!number(1, 100000000, n)) return false;
      o.settings.rate.burst = static_cast<double>(n);
    } else if (a == "--threads") {
      if (!number(1, 1024, n)) return false;
      // The lower bound of 1 makes the cast to an unsigned type exact and rules out a collector
      // without handlers.
      o.settings.handlerThreads = static_cast<size_t>(n);
    } else if (a == "--insert-threads") {
      if (!number(1, 64, n)) return false;
      o.settings.insert.threads = static_cast<size_t>(n);
    } else {
      error = "unknown option: " + a;
      return false;
    }
  }
  return true;
}

// The defaults are typed into the text, not read from the settings, so a changed default has to be
// changed here too; the 2 for --insert-threads, for one, repeats Inserter::Tuning::threads.
const char* HelpText() {
  return "usage: lipchain-collector [options]\n"
         "  --listen HOST:PORT     where to take batches (default 127.0.0.1:8088)\n"
         "  --clickhouse URL       ClickHouse's HTTP interface (default http://127.0.0.1:8123)\n"
         "  --database DB          database of the events table (default lipchain; made if\n"
         "                         missing, with DB.events)\n"
         "  --player-rate N        events per second one player may keep up (default 100)\n"
         "  --player-burst N       events one player may send at once (default 5000)\n"
         "  --threads N            request handler threads (default 32)\n"
         "  --insert-threads N     inserts in flight at once (default 2)\n"
         "  --help                 this text\n";
}

}  // namespace collector
