// The configuration table's index and level lookup.
#include "data/GameData.h"

#include <cstddef>

void GameData::Init() {
  for (const LevelData& record : levels) levelDict[record.id] = record;
  for (int32_t entry : adsConfig.retryAdSeq) {
    if (entry > maxRetryAdSeqId) maxRetryAdSeqId = entry;
  }
}

LevelData GameData::GetLevelData(int32_t curLevel) const {
  // Levels start at 1; a smaller number would index before the table, so it gets zeros too.
  if (curLevel < 1 || static_cast<std::size_t>(curLevel) > levels.size()) {
    return FakeLevelData(curLevel);
  }
  return levels[static_cast<std::size_t>(curLevel) - 1];
}

LevelData GameData::FakeLevelData(int32_t /*curLevel*/) const { return LevelData{}; }
