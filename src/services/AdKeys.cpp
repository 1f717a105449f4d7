/*
 * Turns the text of a JSON resource into the four ad account values and checks their form. Load
 * fetches the text and hands it to Parse, which takes each field through ReadKey; HasForm decides
 * there only whether a warning is logged. No failure reaches the caller as an error: a field that
 * can't be read stays an empty string and the other fields are still filled.
 */
#include "services/AdKeys.h"

#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace {

constexpr const char* kResource = "config/ad_keys";

// A value of the wrong form is still used (the ad service decides what it accepts), but the
// publisher hears about it; the value itself is shown masked.
std::string ReadKey(const nlohmann::json& root, const char* field, size_t hexDigits,
                    const std::string& source) {
  const auto it = root.find(field);
  // A number or null under the key is treated like a missing key, because get<std::string> would
  // throw on it.
  if (it == root.end() || !it->is_string()) {
    lp::Debug::LogError(source + ": '" + field + "' is missing or not a text; ads stay off");
    return {};
  }
  std::string value = it->get<std::string>();
  if (!AdKeys::HasForm(value, hexDigits))
    lp::Debug::LogWarning(source + ": '" + field + "' (" + lp::MaskedId(value) +
                          ") is not a letter and " + std::to_string(hexDigits) +
                          " lowercase hex digits");
  return value;
}

}  // namespace

bool AdKeys::HasForm(const std::string& value, size_t hexDigits) {
  // The leading letter counts, so 13 digits need 14 characters. With 3 digits "a12f" passes, while
  // "a12F" fails on its capital.
  if (value.size() != hexDigits + 1) return false;
  const char first = value[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  for (size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

AdKeys AdKeys::Parse(const std::string& text, const std::string& source) {
  AdKeys keys;
  nlohmann::json root;
  std::string why;
  if (!lp::ParseJsonText(text, root, why) || !root.is_object()) {
    lp::Debug::LogError(source + ": not a JSON object; ads stay off");
    return keys;
  }
  keys.appId = ReadKey(root, "appId", 13, source);
  keys.appKey = ReadKey(root, "appKey", 32, source);
  keys.rewardedPlacementId = ReadKey(root, "rewardedPlacementId", 13, source);
  keys.interstitialPlacementId = ReadKey(root, "interstitialPlacementId", 13, source);
  return keys;
}

AdKeys AdKeys::Load() {
  const std::optional<std::string> text = lp::Resources::LoadText(kResource);
  if (!text) return AdKeys{};  // LoadText has logged why
  return Parse(*text, kResource);
}
