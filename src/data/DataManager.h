// Reads JSON text resources into plain records. Each readable type has a FromJson overload that
// reads members through the record's field table (GameData.h), with the field readers scenes
// use; a missing or malformed resource logs one line naming it and yields a default-constructed
// record, so a broken file never stops a scene from starting.
//   GameData table = DataManager::GetInstance().ReadObject<GameData>("game_data");
#pragma once

#include <string>
#include <string_view>

#include "data/GameData.h"
#include "platform/log.h"
#include "platform/resources.h"

// Fill `out` from JSON text; false with the reason in `error` when the text does not fit.
bool FromJson(std::string_view text, GameData& out, std::string& error);
bool FromJson(std::string_view text, LevelData& out, std::string& error);
bool FromJson(std::string_view text, AdsConfig& out, std::string& error);

class DataManager {
 public:
  // The single reader, created on first use.
  static DataManager& GetInstance();

  // A new T from the text resource `filename`; a default T (and one log line) when the resource
  // is missing or malformed.
  template <typename T>
  T ReadObject(std::string_view filename) const {
    const auto text = lp::Resources::LoadText(filename);
    if (!text) return T{};  // the loader has already logged the miss
    T result{};
    std::string error;
    if (!FromJson(*text, result, error)) {
      lp::Debug::LogError("resource '" + std::string(filename) + "': " + error +
                          "; using an empty table");
      return T{};
    }
    return result;
  }

 private:
  DataManager() = default;
};
