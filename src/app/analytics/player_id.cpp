#include "app/analytics/player_id.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "collector/wire.h"
#include "collector/wire_text.h"
#include "platform/log.h"

namespace lipchain {

namespace fs = std::filesystem;

std::string RandomHexId(size_t digits) {
  // Seeded once per thread from the system's entropy, mixed with the clock and the process id
  // so two installs started in the same instant on a poor entropy source still differ.
  static thread_local std::mt19937_64 bits = [] {
    std::random_device device;
    std::seed_seq seed{device(),
                       device(),
                       device(),
                       device(),
                       static_cast<unsigned>(::getpid()),
                       static_cast<unsigned>(
                           std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  return wire::HexDigits(bits, digits);
}

std::string LoadOrCreatePlayerId(const std::string& dataDir) {
  const fs::path file = fs::path(dataDir) / "player_id";
  std::string stored;
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) < 256) {
    std::ifstream in(file);
    std::getline(in, stored);
    if (wire::IsHexId(stored, wire::kIdHexDigits)) return stored;
    lp::Debug::LogError("'" + file.string() + "' holds no player id; a new one is made");
  }
  std::string id = RandomHexId(wire::kIdHexDigits);
  // Written beside and renamed over, so a crash leaves the old file or the new one, never half.
  const fs::path temp = file.string() + ".new";
  fs::create_directories(file.parent_path(), ec);
  {
    std::ofstream out(temp, std::ios::trunc);
    out << id << "\n";
    if (!out.flush()) {
      lp::Debug::LogError("cannot store the player id in '" + dataDir +
                          "'; it lasts for this run only");
      return id;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) lp::Debug::LogError("cannot store the player id: " + ec.message());
  return id;
}

}  // namespace lipchain
