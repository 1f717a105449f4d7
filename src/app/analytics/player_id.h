// The install's player id: 128 random bits made at the first launch and kept in the data
// folder ("player_id"). It names no person and is made from nothing about the device, so it
// says nothing beyond "the same install".
#pragma once

#include <string>

namespace lipchain {

// `digits` lowercase hex digits of fresh randomness (event, player and session ids).
std::string RandomHexId(size_t digits);
// The id stored in `dataDir`, or a new one stored there; a stored file that does not hold an
// id is replaced (logged). When the folder cannot be written the id lives for this run only.
std::string LoadOrCreatePlayerId(const std::string& dataDir);

}  // namespace lipchain
