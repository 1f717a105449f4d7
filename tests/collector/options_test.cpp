// The collector's command line: values read whole, and anything that could reach a query or a
// connection (database, ClickHouse address, listen address) refused with the option named.
#include "collector/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using collector::Options;
using collector::ParseOptions;

TEST(CollectorOptions, GoodValuesAreRead) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--listen", "[::1]:9000", "--clickhouse", "https://ch:8443",
                            "--database", "db_2", "--threads", "8", "--player-rate", "50"},
                           o, error))
      << error;
  // The brackets only keep the address's own colons apart from the one before the port, so they
  // are dropped: [::1]:9000 gives ::1 and 9000.
  EXPECT_EQ(o.host, "::1");
  EXPECT_EQ(o.port, 9000);
  EXPECT_EQ(o.settings.clickhouseUrl, "https://ch:8443");
  EXPECT_EQ(o.settings.database, "db_2");
  EXPECT_EQ(o.settings.handlerThreads, 8u);
  EXPECT_EQ(o.settings.rate.eventsPerSecond, 50.0);
}

TEST(CollectorOptions, BadValuesAreRefusedWithTheOptionNamed) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--threads"}, "--threads needs a value"},
      {{"--threads", "8x"}, "--threads: not a number from 1 to 1024: 8x"},
      {{"--threads", ""}, "--threads: not a number"},
      {{"--threads", "0"}, "--threads: not a number from 1 to 1024"},
      {{"--listen", "host:70000"}, "--listen: not HOST:PORT"},
      {{"--listen", "host"}, "--listen: not HOST:PORT"},
      {{"--clickhouse", "ftp://ch"}, "--clickhouse: not an http"},
      {{"--clickhouse", "http://ch:8123/?query=DROP TABLE x"}, "--clickhouse: not an http"},
      {{"--clickhouse", "http://"}, "--clickhouse: not an http"},
      {{"--database", "lipchain; DROP"}, "--database: letters, digits"},
      {{"--database", "2db"}, "--database: letters, digits"},
      {{"--frobnicate"}, "unknown option: --frobnicate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Fresh for each case, so that a message left by the one before cannot satisfy the search.
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, o, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
