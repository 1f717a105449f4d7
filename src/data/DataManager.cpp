// JSON readers of the configuration records. Field names match the resource exactly; an absent
// integer reads as 0, while an array that is absent or a member of the wrong type is an error.
#include "data/DataManager.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using nlohmann::json;

std::optional<int32_t> ToInt32(const json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<int64_t>();
  if (number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(number);
}

// Reads an optional 32-bit integer member; absent leaves `out` alone.
bool ReadInt(const json& object, const char* name, const std::string& where, int32_t& out,
             std::string& error) {
  auto it = object.find(name);
  if (it == object.end()) return true;
  const std::optional<int32_t> value = ToInt32(*it);
  if (!value) {
    error = where + name + " is not a 32-bit integer";
    return false;
  }
  out = *value;
  return true;
}

bool ReadLevel(const json& object, const std::string& where, LevelData& out, std::string& error) {
  if (!object.is_object()) {
    error = where + " is not an object";
    return false;
  }
  return ReadInt(object, "id", where + ".", out.id, error) &&
         ReadInt(object, "showAd", where + ".", out.showAd, error);
}

bool ReadRetrySeq(const json& object, AdsConfig& out, std::string& error) {
  auto it = object.find("retryAdSeq");
  if (it == object.end() || !it->is_array()) {
    error = "adsConfig.retryAdSeq is missing or not an array";
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const std::optional<int32_t> value = ToInt32((*it)[i]);
    if (!value) {
      error = "adsConfig.retryAdSeq[" + std::to_string(i) + "] is not a 32-bit integer";
      return false;
    }
    out.retryAdSeq.push_back(*value);
  }
  return true;
}

bool ReadAds(const json& object, AdsConfig& out, std::string& error) {
  if (!object.is_object()) {
    error = "adsConfig is not an object";
    return false;
  }
  const std::string where = "adsConfig.";
  return ReadInt(object, "masterSwitch", where, out.masterSwitch, error) &&
         ReadRetrySeq(object, out, error) &&
         ReadInt(object, "retryAdPeriod", where, out.retryAdPeriod, error) &&
         ReadInt(object, "noNextLevelAdsDays", where, out.noNextLevelAdsDays, error) &&
         ReadInt(object, "nextLevelSafeDuration", where, out.nextLevelSafeDuration, error);
}

bool ReadGameData(const json& object, GameData& out, std::string& error) {
  if (!object.is_object()) {
    error = "not a JSON object";
    return false;
  }
  auto levels = object.find("levels");
  if (levels == object.end() || !levels->is_array()) {
    error = "levels is missing or not an array";
    return false;
  }
  for (size_t i = 0; i < levels->size(); ++i) {
    LevelData record;
    if (!ReadLevel((*levels)[i], "levels[" + std::to_string(i) + "]", record, error)) return false;
    out.levels.push_back(record);
  }
  auto ads = object.find("adsConfig");
  if (ads == object.end()) {
    error = "adsConfig is missing";
    return false;
  }
  return ReadAds(*ads, out.adsConfig, error) &&
         ReadInt(object, "maxRetryAdSeqId", "", out.maxRetryAdSeqId, error);
}

// Parses without exceptions; false with "not valid JSON" when the text does not parse.
bool Parse(std::string_view text, json& out, std::string& error) {
  out = json::parse(text.begin(), text.end(), nullptr, false);
  if (out.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  return true;
}

}  // namespace

bool FromJson(std::string_view text, GameData& out, std::string& error) {
  json object;
  return Parse(text, object, error) && ReadGameData(object, out, error);
}

bool FromJson(std::string_view text, LevelData& out, std::string& error) {
  json object;
  return Parse(text, object, error) && ReadLevel(object, "level record", out, error);
}

bool FromJson(std::string_view text, AdsConfig& out, std::string& error) {
  json object;
  return Parse(text, object, error) && ReadAds(object, out, error);
}

DataManager& DataManager::GetInstance() {
  static DataManager instance;
  return instance;
}
