// A rewarded-ad button for runs without a screen: asks AdsManager for a rewarded ad with a
// reward callback installed, the way the result panels' buttons do, and reports what came of it
// (the no-ads toast, the reward paid) as lines of the run's output.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "platform/log.h"

namespace lipchain {

class RewardedPress final : public lp::LogSink {
 public:
  explicit RewardedPress(std::ostream& out);
  ~RewardedPress() override;
  RewardedPress(const RewardedPress&) = delete;
  RewardedPress& operator=(const RewardedPress&) = delete;

  // Clears the pending reward, installs one callback and asks for "AdTriple_Reward".
  void Press(int64_t frame);
  // Prints the toasts shown and rewards paid since the last call.
  void Report(int64_t frame);
  void Summary();

  void Write(lp::LogLevel level, std::string_view line) override;

 private:
  std::ostream& out_;
  std::atomic<int> toasts_{0};  // written from whichever thread logs
  int toastsReported_ = 0;
  int rewards_ = 0;
  int rewardsReported_ = 0;
  bool pressed_ = false;
};

}  // namespace lipchain
