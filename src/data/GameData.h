// The configuration table shipped as the "game_data" resource: level records and ads settings.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/scene_fields.h"

struct LevelData {
  int32_t id = 0;
  int32_t showAd = 0;
  friend bool operator==(const LevelData&, const LevelData&) = default;
};

struct AdsConfig {
  int32_t masterSwitch = 0;
  std::vector<int32_t> retryAdSeq;
  int32_t retryAdPeriod = 0;
  int32_t noNextLevelAdsDays = 0;
  int32_t nextLevelSafeDuration = 0;
  friend bool operator==(const AdsConfig&, const AdsConfig&) = default;
};

class GameData {
 public:
  std::vector<LevelData> levels;  // position n - 1 holds level n
  AdsConfig adsConfig;
  std::map<int32_t, LevelData> levelDict;  // by id; built by Init, not read from the resource
  int32_t maxRetryAdSeqId = 0;

  // Indexes the levels by id (a later duplicate wins) and raises maxRetryAdSeqId to the largest
  // retry sequence entry.
  void Init();
  // The record at position curLevel - 1; a record of zeros past the end of the table.
  LevelData GetLevelData(int32_t curLevel) const;
  // A fresh record of zeros; the level is not used.
  LevelData FakeLevelData(int32_t curLevel) const;
};

// The records' fields, for the field readers: names match the resource exactly; an absent
// integer keeps its 0, while "levels", "adsConfig" and "retryAdSeq" must be there.
const lp::FieldTable<LevelData>& FieldsOf(const LevelData*);
const lp::FieldTable<AdsConfig>& FieldsOf(const AdsConfig*);
const lp::FieldTable<GameData>& FieldsOf(const GameData*);
