// What a device posts to the collector, shared by the game's uploader and the collector so both
// keep to one set of limits. A batch is one JSON object:
//   {"player_id": "<32 hex>", "events": [ {event}, ... ]}
// and each event:
//   {"event_id": "<32 hex>", "session": "<16 hex>", "time_ms": <ms since 1970, UTC>,
//    "level": <int>, "kind": "init|progression|design|ad|level", and the kind's own text fields}
// The collector answers 200 once the batch is stored, 4xx with a reason for what it refuses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

inline constexpr const char* kEventsPath = "/v1/events";
inline constexpr const char* kHealthPath = "/health";

inline constexpr size_t kMaxBodyBytes = 256 * 1024;  // a full batch is well under half of this
inline constexpr size_t kMaxEventsPerBatch = 500;
inline constexpr size_t kMaxTextBytes = 128;  // any one text field of an event
inline constexpr size_t kMaxBuildEntries = 8;
inline constexpr size_t kIdHexDigits = 32;       // event and player ids: 128 random bits
inline constexpr size_t kSessionHexDigits = 16;  // a session id: 64 random bits

// Events older than this or further ahead of the collector's clock are refused: a device clock
// that far off would only put rows into partitions nobody queries.
inline constexpr int64_t kMaxEventAgeMs = int64_t{400} * 24 * 3600 * 1000;
inline constexpr int64_t kMaxEventAheadMs = int64_t{2} * 24 * 3600 * 1000;

}  // namespace wire
