// A posted batch as the collector checks it: anything a client sends is refused with a reason
// or turned into rows that are each one JSON object of the batch's player.
#include <nlohmann/json.hpp>
#include <sstream>

#include "collector/validate.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body = fuzz::AsText(data, size);
  const collector::BatchCheck check = collector::CheckBatch(body, 1798192800000);
  if (!check.ok) {
    if (check.reason.empty() || !check.rows.empty()) __builtin_trap();
    return 0;
  }
  std::istringstream rows(check.rows);
  size_t count = 0;
  for (std::string line; std::getline(rows, line); ++count) {
    const auto row = nlohmann::json::parse(line, nullptr, false);
    if (row.is_discarded() || row.value("player_id", "") != check.playerId) __builtin_trap();
  }
  if (count != check.events) __builtin_trap();
  return 0;
}
