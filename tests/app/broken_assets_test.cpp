// The game itself against broken assets and save data: each case breaks one file of a copy of
// the shipped assets (or of the data folder), runs the game headless on it, and requires a log
// line naming the problem, a fallback (the run reports its level and track, or says plainly
// what it could not load) and a normal exit in bounded time.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/backends/sqlite_prefs.h"
#include "platform/log.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lp::SqlitePrefs;
using nlohmann::json;

// Reads in binary mode, so the cases that cut a file short keep its remaining bytes exact. A file
// that cannot be opened gives an empty string and no error, so a run that wrote no log fails
// later, at the fragment search in Check.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole content and creates the file if it is missing, but not its folder, which is
// why the case with the wide templates makes its folder first.
void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Goes through the parser and back, so the file stays valid JSON and the edited value is all that
// is wrong with it. Cases that need malformed text use WriteAll instead.
void EditJson(const fs::path& path, const std::function<void(json&)>& edit) {
  json doc = json::parse(ReadAll(path));
  edit(doc);
  WriteAll(path, doc.dump(1));
}

// The first component of a type anywhere in the tree.
json* FindComponent(json& node, const std::string& type) {
  // The node's own components come before its children's, depth first. The pointer leads into the
  // caller's document, so an assignment through it changes what EditJson writes back.
  if (node.contains("components"))
    for (json& c : node["components"])
      if (c.value("type", "") == type) return &c;
  if (node.contains("children"))
    for (json& child : node["children"])
      if (json* found = FindComponent(child, type)) return found;
  // The cases dereference the result directly, so a type they ask for has to be present in the
  // asset they edit.
  return nullptr;
}

// Nested(2, "[", "]") gives "[[]]". The brackets balance, so the text is well formed and its depth
// is the one thing left to refuse.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Fills the store before the game starts. The level goes under its own key, apart from the record,
// so a run can lose the record and still start at level 2. A failed ASSERT returns from this
// helper only, not from the test.
void StoreRecord(const fs::path& data, const std::string& record) {
  lp::Debug::SetStderrEnabled(false);
  auto prefs = SqlitePrefs::Open((data / "prefs.db").string());
  ASSERT_NE(prefs, nullptr);
  prefs->SetString("data_center", record);
  prefs->SetInt("Level", 2);
  ASSERT_TRUE(prefs->Save());
  lp::Debug::SetStderrEnabled(true);
}

// The defaults describe a run that hit the time limit: not exited, code -1, and both texts empty
// because RunGame returns before reading them. A run ended by a signal also has code -1, but its
// output and log are filled in.
struct GameRun {
  bool exited = false;  // ended by itself, not by a signal or the time limit
  int code = -1;
  std::string out, log;
};

// Runs the game with its output in files; killed (and reported as not exited) after a minute.
GameRun RunGame(const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path outPath = scratch / "stdout.txt";
  const pid_t child = lp::test::StartGame(args, outPath);
  GameRun run;
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // With WNOHANG, waitpid returns 0 while the child is still running. Once it has ended, the same
  // call reaps it and fills in status.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon; without it the killed child
      // would stay behind as a zombie.
      waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // WEXITSTATUS has a meaning only when WIFEXITED holds, so a death by signal is kept apart as -1.
  run.exited = WIFEXITED(status);
  run.code = run.exited ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(outPath);
  // Read after the process has ended, so the log is complete. The path relies on Check passing
  // scratch/data as the data folder.
  run.log = ReadAll(scratch / "data" / "lipchain.log");
  return run;
}

enum class Mode { Headless, Screenshot };

// Mode and exit code come last with defaults, so most cases leave them out. A case that expects
// another exit code must also spell out its mode, as the truncated scene does.
struct Case {
  const char* what;
  std::function<void(const fs::path& assets, const fs::path& data)> breakIt;
  std::vector<const char*> logged;  // fragments of one log line
  const char* fallback;             // printed by the run that carried on
  Mode mode = Mode::Headless;
  int exitCode = 0;
};

class BrokenAssetsTest : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no case works with an empty root_.
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    root_ = scratch_.Path();
  }

  // An ASSERT that fails here leaves this call only, so the cases after it still run; the trace
  // names the case in each failure message.
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    // Cases get folders 0, 1, 2 and so on under root_, so a broken file or a saved level from one
    // case cannot reach the next.
    const fs::path scratch = root_ / std::to_string(caseNumber_++);
    const fs::path assets = scratch / "assets", data = scratch / "data";
    // This has to come before both the copy and breakIt: it also makes the case's own folder,
    // which fs::copy would not create as a parent, and some cases write prefs.db into the data
    // folder.
    fs::create_directories(data);
    fs::copy(LIPCHAIN_ASSET_DIR, assets, fs::copy_options::recursive);
    c.breakIt(assets, data);
    std::vector<std::string> args{"--assets", assets.string(), "--data-dir", data.string(),
                                  "--seed", "1"};
    if (c.mode == Mode::Headless) {
      for (const char* a : {"--headless", "--frames", "240"}) args.emplace_back(a);
    } else {
      for (const char* a : {"--frames", "2", "--width", "180", "--height", "320"})
        args.emplace_back(a);
      args.emplace_back("--screenshot");
      args.push_back((scratch / "shot.png").string());
    }
    const GameRun run = RunGame(args, scratch);
    // Fatal, because a run that did not exit has no exit code to compare and may have no output.
    ASSERT_TRUE(run.exited) << "crashed or hung";
    EXPECT_EQ(run.code, c.exitCode) << run.out;
    EXPECT_NE(run.out.find(c.fallback), std::string::npos) << run.out;
    bool found = false;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line) && !found;) {
      // Starts as true for each line and falls to false at the first fragment the line lacks. A
      // line with "level/path1" but without "anchors" therefore does not count, even if another
      // line has "anchors".
      found = true;
      for (const char* fragment : c.logged) found = found && line.find(fragment) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no line with every fragment in the log:\n" << run.log.substr(0, 4000);
    // The limit is 262144 bytes. It matters for cases such as the template that includes itself,
    // where one broken file could give rise to a message for each expansion.
    EXPECT_LT(run.log.size(), 256u * 1024) << "the log stays small";
  }

  lp::test::ScratchDir scratch_{"broken"};
  fs::path root_;
  int caseNumber_ = 0;
};

TEST_F(BrokenAssetsTest, EachBrokenFileIsLoggedFallsBackAndTheGameEndsNormally) {
  const Case cases[] = {
      {"template name that is a number",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "lip/LipModel.json", [](json& d) { d["name"] = 5; });
       },
       {"lip/LipModel", "/name", "expected a text"},
       "track level/path1"},
      {"inline material whose name is a number",
       [](const fs::path& a, const fs::path&) {
         // The empty colors object is well formed, which leaves the numeric name as the only wrong
         // value in the material.
         EditJson(a / "lip/LipModel.json", [](json& d) {
           (*FindComponent(d, "MeshRenderer"))["material"] = {{"name", 7}, {"colors", json::object()}};
         });
       },
       {"lip/LipModel", "material/name", "expected a text"},
       "track level/path1"},
      {"material section of the wrong type",
       [](const fs::path& a, const fs::path&) {
         WriteAll(a / "materials/board.json", R"({"colors": 5})");
       },
       {"materials/board", "/colors", "expected an object"},
       "track level/path1"},
      {"track value of the wrong type",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "level/path1.json",
                  [](json& d) { (*FindComponent(d, "BezierPath"))["anchors"] = "x"; });
       },
       {"level/path1", "anchors", "expected a list"},
       "track level/path1"},
      {"number beyond float range",
       [](const fs::path& a, const fs::path&) {
         // 1e39 fits a double, so the JSON itself is fine, but the largest float is about 3.4e38.
         // The next case uses 1e38, which does fit a float and so has to be stopped by the bounds
         // of the field.
         EditJson(a / "level/path1.json",
                  [](json& d) { (*FindComponent(d, "RoadMeshCreator"))["roadWidth"] = 1e39; });
       },
       {"level/path1", "roadWidth", "float range"},
       "track level/path1"},
      {"road width of 1e38",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "level/path1.json",
                  [](json& d) { (*FindComponent(d, "RoadMeshCreator"))["roadWidth"] = 1e38; });
       },
       {"level/path1", "/roadWidth", "1e+38 is out of bounds (0.1 to 100)"},
       "track level/path1"},
      {"mesh of 100000 segments",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "lip/LipModel.json",
                  [](json& d) { (*FindComponent(d, "MeshFilter"))["segments"] = 100000; });
       },
       {"lip/LipModel", "/segments", "100000 is out of bounds (3 to 128)"},
       "track level/path1"},
      {"mesh of 2147483647 segments",
       [](const fs::path& a, const fs::path&) {
         // This is the largest signed 32-bit value: it still reads as an integer, so the bounds
         // have to stop it before arithmetic such as adding one overflows.
         EditJson(a / "lip/LipModel.json",
                  [](json& d) { (*FindComponent(d, "MeshFilter"))["segments"] = 2147483647; });
       },
       {"lip/LipModel", "/segments", "out of bounds"},
       "track level/path1"},
      {"particle burst of a billion",
       [](const fs::path& a, const fs::path&) {
         // The extra pair of braces makes "components" an array with one object in it; with one
         // pair fewer it would be the object itself.
         EditJson(a / "level/path1.json", [](json& d) {
           d["children"].push_back(
               {{"name", "Sparks"},
                {"components", {{{"type", "ParticleSystem"}, {"burstCount", 1000000000}}}}});
         });
       },
       {"level/path1", "/burstCount", "out of bounds (0 to 256)"},
       "track level/path1"},
      {"track placed 1e30 m away",
       [](const fs::path& a, const fs::path&) {
         // 1e30 fits a float, so this too tests the bounds and not the conversion.
         EditJson(a / "level/path1.json", [](json& d) { d["position"] = {0, 0, 1e30}; });
       },
       {"level/path1", "/position", "out of bounds"},
       "track level/path1"},
      {"two objects with one id",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "ui/HUD.json", [](json& d) {
           d["children"].push_back({{"name", "Impostor"}, {"id", "level"}});
         });
       },
       {"ui/HUD", "duplicate id 'level'"},
       "track level/path1"},
      {"track of 64 MiB",
       [](const fs::path& a, const fs::path&) {
         // Growing the file pads it with zero bytes up to 67108864. The expected message is about
         // size, so the refusal must come before any complaint about the content.
         fs::resize_file(a / "level/path1.json", std::uintmax_t{64} << 20);
       },
       {"level/path1", "refused: 64 MiB, more than the 4 MiB"},
       "track level/path1"},
      {"track that is a FIFO",
       [](const fs::path& a, const fs::path&) {
         // mkfifo fails on an existing path, so the track is removed first. Opening a FIFO for
         // reading normally blocks until a writer appears, and here none does, so a plain open
         // would hang until RunGame gives up.
         fs::remove(a / "level/path1.json");
         ASSERT_EQ(mkfifo((a / "level/path1.json").c_str(), 0644), 0);
       },
       {"level/path1", "refused: a FIFO"},
       "track level/path1"},
      {"integer beyond 32 bits in the configuration",
       [](const fs::path& a, const fs::path&) {
         EditJson(a / "game_data.json", [](json& d) { d["levels"][0]["id"] = 99999999999; });
       },
       {"game_data", "/levels/0/id", "32-bit integer"},
       "track level/path1"},
      {"NaN written into a template",
       [](const fs::path& a, const fs::path&) {
         // Written as raw text because the JSON library writes a NaN as null, which would turn
         // this into a different case.
         WriteAll(a / "materials/heart.json", R"({"floats": {"_Glossiness": NaN}})");
       },
       {"materials/heart", "not valid JSON"},
       "track level/path1"},
      {"track nested 100000 levels deep",
       [](const fs::path& a, const fs::path&) {
         // About 200 kB, far below the 4 MiB limit, so the size check cannot catch it and the
         // depth check has to.
         WriteAll(a / "level/path1.json", Nested(100000, "[", "]"));
       },
       {"level/path1", "nests deeper"},
       "track level/path1"},
      {"template with 100000 levels of children",
       [](const fs::path& a, const fs::path&) {
         // Each level takes 16 characters, about 1.6 MB in total, which again stays under the size
         // limit.
         WriteAll(a / "FloatHeart.json", Nested(100000, R"({"children": [)", "]}"));
       },
       {"FloatHeart", "nests deeper"},
       "track level/path1"},
      {"template that includes itself four times",
       [](const fs::path& a, const fs::path&) {
         // Four references multiply at each round, 4, 16, 64 and so on, so a reader that followed
         // them would soon be swamped.
         EditJson(a / "lip/LipModel.json", [](json& d) {
           for (int i = 0; i < 4; ++i) d["children"].push_back({{"template", "lip/LipModel"}});
         });
       },
       {"lip/LipModel", "includes itself"},
       "track level/path1"},
      {"templates that expand to a million objects",
       [](const fs::path& a, const fs::path&) {
         // W0 to W5 each hold ten of the next template, so W0 expands to 10^6 W6 leaves. There is
         // no cycle and the nesting is shallow, which leaves the total number of objects as the
         // thing to limit.
         for (int level = 0; level < 6; ++level) {
           json node = {{"name", "W"}, {"children", json::array()}};
           for (int i = 0; i < 10; ++i)
             node["children"].push_back({{"template", "wide/W" + std::to_string(level + 1)}});
           fs::create_directories(a / "wide");
           WriteAll(a / ("wide/W" + std::to_string(level) + ".json"), node.dump());
         }
         WriteAll(a / "wide/W6.json", R"({"name": "Leaf"})");
         EditJson(a / "FloatHeart.json",
                  [](json& d) { d["children"].push_back({{"template", "wide/W0"}}); });
       },
       {"wide/W", "the rest is left out"},
       "track level/path1"},
      {"truncated scene",
       [](const fs::path& a, const fs::path&) {
         // Half the text leaves the outer object unclosed. Unlike a broken track, a broken play
         // scene has no replacement, so this case expects a plain message and exit code 1.
         const std::string text = ReadAll(a / "scenes/PlayScene.json");
         WriteAll(a / "scenes/PlayScene.json", text.substr(0, text.size() / 2));
       },
       {"scenes/PlayScene", "not valid JSON"},
       "no GameManager in the play scene",
       Mode::Headless,
       1},
      {"truncated track",
       [](const fs::path& a, const fs::path&) {
         const std::string text = ReadAll(a / "level/path1.json");
         WriteAll(a / "level/path1.json", text.substr(0, text.size() / 3));
       },
       {"level/path1", "not valid JSON"},
       "track level/path1"},
      {"truncated configuration",
       [](const fs::path& a, const fs::path&) {
         const std::string text = ReadAll(a / "game_data.json");
         WriteAll(a / "game_data.json", text.substr(0, text.size() / 2));
       },
       {"game_data", "not valid JSON"},
       "track level/path1"},
      {"missing track",
       [](const fs::path& a, const fs::path&) { fs::remove(a / "level/path1.json"); },
       {"level/path1", "no such file"},
       "track level/path1"},
      {"missing material",
       [](const fs::path& a, const fs::path&) { fs::remove(a / "materials/runner.json"); },
       {"materials/runner", "no such file"},
       "track level/path1"},
      {"missing configuration",
       [](const fs::path& a, const fs::path&) { fs::remove(a / "game_data.json"); },
       {"game_data", "no such file"},
       "track level/path1"},
      {"track that links outside the asset folder",
       [](const fs::path& a, const fs::path&) {
         // The old file goes first because a symlink cannot be created over an existing path.
         fs::remove(a / "level/path1.json");
         fs::create_symlink("/etc/hostname", a / "level/path1.json");
       },
       {"level/path1", "refused: a link leads outside the asset folder"},
       "track level/path1"},
      {"unreadable save record",
       [](const fs::path&, const fs::path& d) {
         // The expected track is path2, not path1: the level stored beside the record has to
         // survive although the record itself cannot be read.
         StoreRecord(d, R"({"keys":["Money"],"values":[900])");
       },
       {"data_center", "data_center_unreadable"},
       "track level/path2"},
      {"save file that is not a database",
       [](const fs::path&, const fs::path& d) { WriteAll(d / "prefs.db", std::string(8192, 'x')); },
       {"saved progress unavailable"},
       "track level/path1"},
#ifdef LIPCHAIN_TEST_SCREENSHOT
      {"0-byte sprite",
       [](const fs::path& a, const fs::path&) { WriteAll(a / "UI/circle.png", ""); },
       {"UI/circle", "empty"},
       "wrote",
       Mode::Screenshot},
      {"0-byte font",
       [](const fs::path& a, const fs::path&) { WriteAll(a / "fonts/DejaVuSans.ttf", ""); },
       {"fonts/DejaVuSans.ttf", "empty"},
       "wrote",
       Mode::Screenshot},
      {"truncated font",
       [](const fs::path& a, const fs::path&) {
         // Keeping 200 bytes gets past the check for an empty file, so the font reader itself has
         // to reject the data, with a different message from the 0-byte case.
         const std::string text = ReadAll(a / "fonts/DejaVuSans-Bold.ttf");
         WriteAll(a / "fonts/DejaVuSans-Bold.ttf", text.substr(0, 200));
       },
       {"fonts/DejaVuSans-Bold.ttf", "cannot be read"},
       "wrote",
       Mode::Screenshot},
      {"missing font",
       [](const fs::path& a, const fs::path&) { fs::remove(a / "fonts/DejaVuSans-Bold.ttf"); },
       {"fonts/DejaVuSans-Bold.ttf", "no such file"},
       "wrote",
       Mode::Screenshot},
#endif
  };
  // Runs in table order, one game process at a time, each with its own limit of a minute.
  for (const Case& c : cases) Check(c);
}

}  // namespace
