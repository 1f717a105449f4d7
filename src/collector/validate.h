// Checks one posted batch against the wire format (collector/wire.h) and turns it into the rows
// ClickHouse stores. Everything outside the format is refused with a reason naming the field:
// what the collector does not know it does not store.
//   BatchCheck check = CheckBatch(body, NowMs());
//   if (!check.ok) answer 400 with check.reason; else insert check.rows (check.events of them)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace collector {

struct BatchCheck {
  bool ok = false;
  std::string reason;    // why it was refused
  std::string playerId;  // the batch's player, once that much was readable
  size_t events = 0;
  std::string rows;  // one JSON object a line, ready for INSERT ... FORMAT JSONEachRow
};

BatchCheck CheckBatch(std::string_view body, int64_t nowMs);

}  // namespace collector
