/*
 * Simulates presses of a rewarded-ad button and tallies what follows. Press installs a callback
 * that counts rewards, while Write watches the log for the no-ads message and counts toasts.
 * Report prints only what is new since its last call, and Summary prints the totals once a press
 * has reached an AdsManager.
 */
#include "app/rewarded_press.h"

#include <ostream>

#include "core/Messages.h"
#include "services/AdsManager.h"

namespace lipchain {

RewardedPress::RewardedPress(std::ostream& out) : out_(out) { lp::Debug::AddSink(this); }

RewardedPress::~RewardedPress() { lp::Debug::RemoveSink(this); }

void RewardedPress::Write(lp::LogLevel, std::string_view line) {
  if (line == Messages::NO_ADS) ++toasts_;
}

void RewardedPress::Press(int64_t frame) {
  AdsManager* ads = AdsManager::Instance.Get();
  if (!ads) {
    out_ << "frame " << frame << ": rewarded-ad button pressed, but there is no AdsManager\n";
    return;
  }
  pressed_ = true;
  out_ << "frame " << frame << ": rewarded-ad button pressed\n";
  // Callbacks left from an earlier press would otherwise stay in the list beside the new one.
  AdsManager::successCallback.clear();
  AdsManager::successCallback.push_back([this] { ++rewards_; });
  ads->showRewardedVideo("AdTriple_Reward");
}

void RewardedPress::Report(int64_t frame) {
  // One read fixes the loop's bound; toasts logged by another thread meanwhile wait for the next
  // Report.
  const int toasts = toasts_.load();
  for (; toastsReported_ < toasts; ++toastsReported_)
    out_ << "frame " << frame << ": toast \"" << Messages::NO_ADS << "\"\n";
  for (; rewardsReported_ < rewards_; ++rewardsReported_)
    out_ << "frame " << frame << ": reward paid\n";
}

void RewardedPress::Summary() {
  if (!pressed_) return;
  out_ << "no-ads toasts " << toasts_.load() << "\n";
  out_ << "rewards paid " << rewards_ << "\n";
}

}  // namespace lipchain
