// The launch scene's component: starts the ad and analytics services, records the first and the
// latest login time, then replaces the launch scene by the play scene.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/component.h"

class Prepare : public lp::Component {
 public:
  void Start() override;

  // Each reads the clock unless given the moment; the launch reads it once for both, so a first
  // start stores the same value under both keys.
  static void FirstLoginMark();
  static void FirstLoginMark(std::chrono::system_clock::time_point now);
  static void LoginMark();
  static void LoginMark(std::chrono::system_clock::time_point now);

  // A local date-time in the packed 64-bit form: bit 63 set, bit 62 clear, the rest the same
  // instant in UTC as 100 ns ticks since 0001-01-01 (2^62 added first if that is negative).
  static int64_t PackLocalTime(std::chrono::system_clock::time_point when);
  // The date-time as the log shows it: general short date and long time ("12/23/2026 7:05:09 PM").
  static std::string DisplayTime(std::chrono::system_clock::time_point when);

  // Where "now" comes from; tests replace it.
  static std::function<std::chrono::system_clock::time_point()> clock;
};
