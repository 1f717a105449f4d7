// What the finish handed to the result screens: which finale ran, win or fail, the heart total,
// the cube reached and the reward text. The headless run prints it; tests read it. One record
// per process, restarted by each finish.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct FinaleOutcome {
  std::string kind;  // the finish child's tag: "end0", "end1", "end2"
  bool handedOver = false;
  bool win = false;
  std::string reward;  // the reward text given to the win panel
  int32_t hearts = 0;  // the heart total at the hand-over
  int32_t cube = -1;   // index of the cube the heart finale reached; -1 for other finales
  double at = 0;       // game seconds of the hand-over
};

class FinaleReport {
 public:
  FinaleReport() = delete;

  static void Begin(const std::string& kind);  // the finish was reached
  static void Cube(int32_t cube);              // the heart finale's climb target
  static void Win(const std::string& reward);  // the win hand-over
  static void Fail();                          // the fail hand-over; once per finish
  static const FinaleOutcome& Current() { return current_; }
  static uint64_t Revision() { return revision_; }  // bumped at every hand-over
  static void Reset();
  // "finale end0 win reward 100 hearts 100 cube 7", "finale end1 fail hearts 3"
  static std::string Line(const FinaleOutcome& outcome);

 private:
  static FinaleOutcome current_;
  static uint64_t revision_;
};
