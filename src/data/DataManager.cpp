// The configuration records' field tables, read by the same field readers as scenes.
#include "data/DataManager.h"

// Maps JSON members onto the configuration records and parses text into them. Each FieldsOf
// overload builds its table once, on the first call, and returns the same one afterwards; its
// pointer argument only selects the overload and is never read. The FromJson overloads, which
// DataManager::ReadObject picks by record type, all hand over to lp::ReadRecordText.
const lp::FieldTable<LevelData>& FieldsOf(const LevelData*) {
  static const lp::FieldTable<LevelData> fields{LP_RECORD_FIELD(LevelData, id),
                                                LP_RECORD_FIELD(LevelData, showAd)};
  return fields;
}

const lp::FieldTable<AdsConfig>& FieldsOf(const AdsConfig*) {
  static const lp::FieldTable<AdsConfig> fields{
      LP_RECORD_FIELD(AdsConfig, masterSwitch), LP_REQUIRED_FIELD(AdsConfig, retryAdSeq),
      LP_RECORD_FIELD(AdsConfig, retryAdPeriod), LP_RECORD_FIELD(AdsConfig, noNextLevelAdsDays),
      LP_RECORD_FIELD(AdsConfig, nextLevelSafeDuration)};
  return fields;
}

const lp::FieldTable<GameData>& FieldsOf(const GameData*) {
  // levelDict has no entry because GameData::Init fills it from levels after the read.
  static const lp::FieldTable<GameData> fields{LP_REQUIRED_FIELD(GameData, levels),
                                               LP_REQUIRED_FIELD(GameData, adsConfig),
                                               LP_RECORD_FIELD(GameData, maxRetryAdSeqId)};
  return fields;
}

bool FromJson(std::string_view text, GameData& out, std::string& error) {
  return lp::ReadRecordText(text, out, error);
}

bool FromJson(std::string_view text, LevelData& out, std::string& error) {
  return lp::ReadRecordText(text, out, error);
}

bool FromJson(std::string_view text, AdsConfig& out, std::string& error) {
  return lp::ReadRecordText(text, out, error);
}

DataManager& DataManager::GetInstance() {
  // Built on the first call and shared by every later one.
  static DataManager instance;
  return instance;
}
