// The level checker: reads each track file and the play scene as data and reports every place
// where a track breaks what the game expects of it, by file and JSON path:
//   - objects the game looks up by name ("Box" with its BOXhead, "CameraSpace", "EndPos",
//     "HeartSmall", "Red", and "OneCube" for an "end0" finish) exist in the track or the play
//     scene;
//   - tags are ones the game knows, and the objects that need a tag carry it;
//   - a finish (tag "finish") whose first child tells its finale ("end0", "end1", "end2"),
//     on the road and across all of it, so the chain cannot miss it;
//   - template and material references resolve;
//   - every track object (lips, waters, gates, hazards, the finish) lies on the road and
//     within its width;
//   - the road's length gives a run of kMinSeconds to kMaxSeconds at the default speed;
//   - as a warning: a track object carrying a name the game looks up that the play scene's own
//     objects carry too, so a lookup by that name may take the track's object.
//   std::vector<LevelIssue> issues = CheckLevelFiles();
//   for (const LevelIssue& i : issues) std::cout << Describe(i) << "\n";
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lipchain {

struct LevelIssue {
  std::string file;        // the asset file, e.g. "level/path2.json" or "track/GateEgg.json"
  std::string jsonPath;    // a JSON pointer into that file, e.g. "/children/3/children/0"
  std::string objectPath;  // the names from the file's root, e.g. "Track2/Gates/GateEgg"
  std::string message;
  bool warning = false;  // reported, but not counted as an error
};

struct LevelRules {
  float minSeconds = 30;
  float maxSeconds = 60;
  float speed = 5;       // the runner's default speed, read from the play scene when it has one
  float steerLimit = 5;  // how far from the road's middle the runner steers (likewise)
};

// Checks one parsed track. `file` names it in the issues; `scene` is the parsed play scene
// (objects found by name may live there), or null. Templates and materials are read from the
// assets through the resource loader.
std::vector<LevelIssue> CheckTrack(const nlohmann::json& track, std::string_view file,
                                   const nlohmann::json* scene, const LevelRules& rules);

// Checks "level/path1" to "level/path<count>" against "scenes/PlayScene".
std::vector<LevelIssue> CheckLevelFiles(int count = 6);

std::string Describe(const LevelIssue& issue);

// A level made from its number, checked as a track file is (named "level <N>" in the issues),
// and refused when the generator found no fair layout for it.
std::vector<LevelIssue> CheckGeneratedLevel(int32_t level);

// A level played by the good bot, the careless bot, an idle finger and fingers held at either
// edge: what is unfair about it (the good bot does not win in 30 to 60 s, another player wins,
// or the runner and its heart counter leave the view), nothing when it is fair.
std::vector<std::string> CheckPlayed(int32_t level, const std::string& assetDir);

// `lipchain --check-levels [FROM-TO]`: prints each issue and a summary; 0 when there is no error,
// else 1 (warnings aside). With a range, those levels are checked and played as well.
int RunLevelCheck(std::ostream& out, int from = 0, int to = 0, const std::string& assetDir = "");

}  // namespace lipchain
