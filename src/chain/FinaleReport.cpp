// The finish's hand-over record.
#include "chain/FinaleReport.h"

#include "chain/Sign.h"
#include "core/GameFlow.h"
#include "platform/game_time.h"

// Keeps one static record of the current finish and a count of hand-overs. Begin clears the record
// and names the finale, Cube may add its target, then Win or Fail stamps the result, hearts and
// time. Begin and Reset leave revision_ alone, so a change in it signals a new hand-over.
FinaleOutcome FinaleReport::current_;
uint64_t FinaleReport::revision_ = 0;

namespace {
int32_t HeartTotal() {
  const Sign* sign = GameFlow::Part(&PlayState::sign);
  return sign ? sign->toendnumber : 0;
}
}  // namespace

void FinaleReport::Begin(const std::string& kind) {
  current_ = {};
  current_.kind = kind;
}

void FinaleReport::Cube(int32_t cube) { current_.cube = cube; }

void FinaleReport::Win(const std::string& reward) {
  current_.handedOver = true;
  current_.win = true;
  current_.reward = reward;
  current_.hearts = HeartTotal();
  current_.at = lp::Time::Now();
  ++revision_;
}

void FinaleReport::Fail() {
  // The first result stands: a Fail after a Win changes neither the record nor revision_.
  if (current_.handedOver) return;
  current_.handedOver = true;
  current_.win = false;
  current_.hearts = HeartTotal();
  current_.at = lp::Time::Now();
  ++revision_;
}

void FinaleReport::Reset() { current_ = {}; }

std::string FinaleReport::Line(const FinaleOutcome& o) {
  std::string line = "finale " + (o.kind.empty() ? std::string("?") : o.kind);
  line += o.win ? " win reward " + o.reward : std::string(" fail");
  line += " hearts " + std::to_string(o.hearts);
  // The default of -1 leaves the cube out of the line.
  if (o.cube >= 0) line += " cube " + std::to_string(o.cube);
  return line;
}
