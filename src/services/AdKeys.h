// The ad account's configuration values: app id and key, rewarded and interstitial placement
// ids, read from the resource "config/ad_keys". They belong to the publisher's account, so
// they never appear in the log in full (see lp::MaskedId).
#pragma once

#include <string>

struct AdKeys {
  std::string appId;                    // a letter and 13 lowercase hex digits
  std::string appKey;                   // a letter and 32 lowercase hex digits
  std::string rewardedPlacementId;      // a letter and 13 lowercase hex digits
  std::string interstitialPlacementId;  // same form

  // The values of the resource. A missing or malformed resource logs an error and leaves the
  // affected values empty, so the ads simply never become ready.
  static AdKeys Load();
  // Parses the resource text; errors are logged naming `source`.
  static AdKeys Parse(const std::string& text, const std::string& source);
  // True when `value` is a letter followed by `hexDigits` lowercase hexadecimal digits.
  static bool HasForm(const std::string& value, size_t hexDigits);
};
