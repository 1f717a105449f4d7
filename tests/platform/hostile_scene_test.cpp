// Scene, template and material files written to break the loader: values of the wrong kind at
// every place a value is read, nesting deep enough to exhaust a recursive reader, and templates
// that multiply themselves. Each gives a bounded number of lines naming the file, the JSON path
// and what was expected, and the rest of the file still loads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/scene_loader.h"
#include "support/engine_fixture.h"

namespace {

using lp::SceneObject;

// Hands the loader malformed input and checks two things together: how few and how precise the
// logged errors are, and what was still built. Small inputs go as inline JSON through the
// fixture's Build(), while inputs that need a file lookup, such as nested templates, are first
// written as assets and then loaded by name. Cases of one test share the engine and the log, so
// the loops clear the log first and, where something was built, destroy it and step once before
// going on.
class ListProbe : public lp::Component {
 public:
  std::vector<lp::Weak<SceneObject>> targets;
};
LP_REGISTER_COMPONENT(ListProbe, LP_FIELD(ListProbe, targets));

class HostileSceneTest : public lp::test::EngineFixture {
 protected:
  // Builds the objects into the current engine and returns the roots so that a caller can destroy
  // them. The text must be valid JSON, as syntax errors are not the subject here; "inline" takes
  // the place of a file name in logged lines.
  std::vector<SceneObject*> Build(const std::string& objects) {
    nlohmann::json parsed;
    std::string why;
    EXPECT_TRUE(lp::ParseJsonText(objects, parsed, why)) << why;
    return lp::BuildObjects(parsed, nullptr, "inline");
  }
  // Counts matches in the whole tree, below the roots too, where Find() would give a single
  // object.
  size_t ObjectsNamed(const std::string& name) const {
    size_t count = 0;
    for (SceneObject* root : const_cast<HostileSceneTest*>(this)->engine().Roots())
      count += CountIn(root, name);
    return count;
  }
  static size_t CountIn(SceneObject* o, const std::string& name) {
    size_t count = o->Name() == name ? 1 : 0;
    for (lp::Transform* child : o->GetTransform().Children())
      count += CountIn(&child->Owner(), name);
    return count;
  }
};

// Wraps inner in depth copies of open and close, so Nested(2, "[", "1", "]") gives "[[1]]". It
// loops instead of recursing, so 100000 levels do not use up the test's own stack.
std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  text.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST_F(HostileSceneTest, ValuesOfTheWrongKindAreLoggedWithTheirJsonPathAndSkipped) {
  // Every input contains an object named K, the faulty one or a relative of it, so finding K
  // afterwards shows that the bad value was skipped and not the load.
  struct Case {
    const char* what;
    const char* objects;
    std::vector<const char*> logged;  // fragments of the first error line
  };
  // A path leads to the exact element: in "/0/components/0/material/colors/_Color/0" the last 0 is
  // the text "r" where a number belongs. The oversized numbers do parse and must be caught on
  // reading: 1e39 fits a double but not a float, which ends near 3.4e38, and 18446744073709551615
  // is 2^64 - 1.
  const Case cases[] = {
      {"object name that is a number",
       R"([{"name": 5, "children": [{"name": "K"}]}])",
       {"inline", "/0/name", "expected a text, got 5"}},
      {"inline material name that is a number",
       R"([{"name": "K", "components": [{"type": "MeshRenderer",
           "material": {"name": 7, "colors": {"_Color": "#ff0000"}}}]}])",
       {"/0/components/0/material/name", "expected a text"}},
      {"material colour that is a list of texts",
       R"([{"name": "K", "components": [{"type": "MeshRenderer",
           "material": {"colors": {"_Color": ["r", "g", "b"]}}}]}])",
       {"/0/components/0/material/colors/_Color/0", "expected a number"}},
      {"material section that is a number",
       R"([{"name": "K", "components": [{"type": "MeshRenderer", "material": {"floats": 3}}]}])",
       {"/0/components/0/material/floats", "expected an object"}},
      {"named material that is a number",
       R"([{"name": "K", "components": [{"type": "MeshRenderer", "material": 12}]}])",
       {"/0/components/0/material", "expected a material"}},
      {"id that is an object",
       R"([{"name": "K", "id": {"a": 1}}])",
       {"/0/id", "expected a text, got an object of 1"}},
      {"tag that is a list", R"([{"name": "K", "tag": [1, 2]}])", {"/0/tag", "expected a text"}},
      {"active that is a text",
       R"([{"name": "K", "active": "yes"}])",
       {"/0/active", "expected true or false"}},
      {"scale that is a text",
       R"([{"name": "K", "scale": "big"}])",
       {"/0/scale", "expected a list of 3 numbers"}},
      {"number too big for a float",
       R"([{"name": "K", "position": [0, 1e39, 0]}])",
       {"/0/position/1", "float range"}},
      {"integer too big for 32 bits",
       R"([{"name": "K", "components": [{"type": "Canvas", "sortingOrder": 18446744073709551615}]}])",
       {"/0/components/0/sortingOrder", "expected a 32-bit integer"}},
      {"fraction for an integer",
       R"([{"name": "K", "components": [{"type": "Canvas", "sortingOrder": 1.5}]}])",
       {"/0/components/0/sortingOrder", "32-bit integer"}},
      {"components that are an object",
       R"([{"name": "K", "components": {"type": "Canvas"}}])",
       {"/0/components", "expected a list"}},
      {"component type that is a number",
       R"([{"name": "K", "components": [{"type": 3}]}])",
       {"/0/components/0", "\"type\""}},
      {"children that are a number",
       R"([{"name": "K", "children": 9}])",
       {"/0/children", "expected a list"}},
      {"template name that is a list",
       R"([{"name": "A", "children": [{"template": ["x"]},
           {"name": "K"}]}])",
       {"/0/children/0/template", "expected a template name"}},
      {"along distance that is a text",
       R"([{"name": "K", "along": {"distance": "far"}}])",
       {"/0/along/distance", "expected a number"}},
      {"along that is a number", R"([{"name": "K", "along": 4}])", {"/0/along", "distance"}},
      {"reference that is a number",
       R"([{"name": "K", "components": [{"type": "PathFollower", "pathCreator": 4}]}])",
       {"/0/components/0/pathCreator", "expected a reference"}},
      {"list of vectors holding a text",
       R"([{"name": "K", "components": [{"type": "BezierPath", "anchors": [[0,0,0], "x"]}]}])",
       {"/0/components/0/anchors/1", "expected a list of 3 numbers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    std::vector<SceneObject*> roots;
    // The JSON library throws when a value is read as a type it does not have, so a read without a
    // prior check would show up here.
    ASSERT_NO_THROW(roots = Build(c.objects));
    const std::vector<std::string> errors = log().Errors();
    ASSERT_FALSE(errors.empty()) << testing::PrintToString(log().Lines());
    for (const char* fragment : c.logged)
      EXPECT_NE(errors[0].find(fragment), std::string::npos) << fragment << " in " << errors[0];
    EXPECT_NE(engine().Find("K"), nullptr) << "the rest of the file still loads";
    // Destruction is deferred, so the step is needed to get rid of this K before the next case
    // looks for its own.
    for (SceneObject* root : roots) lp::Destroy(root);
    Step();
  }
}

// "#a" is looked up by id and "B" by name. The null and the wrong value both leave an empty handle
// in their place, so the list has four entries and not two.
TEST_F(HostileSceneTest, ReferencesInAListResolveIntoTheComponentsOwnList) {
  // Found by fuzzing: a list read into a temporary left its references pointing at freed memory.
  Build(R"([{"name": "A", "id": "a"}, {"name": "B"},
            {"name": "K", "components": [{"type": "ListProbe", "targets": ["#a", "B", null, 3]}]}])");
  const ListProbe* probe = engine().Find("K")->GetComponent<ListProbe>();
  ASSERT_EQ(probe->targets.size(), 4u);
  EXPECT_EQ(probe->targets[0].Get(), engine().Find("A"));
  EXPECT_EQ(probe->targets[1].Get(), engine().Find("B"));
  EXPECT_EQ(probe->targets[2].Get(), nullptr);
  EXPECT_EQ(probe->targets[3].Get(), nullptr);
  // The one error belongs to index 3; null is an accepted way to write an empty reference and logs
  // nothing.
  ASSERT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
  EXPECT_NE(log().Errors()[0].find("/2/components/0/targets/3"), std::string::npos);
}

TEST_F(HostileSceneTest, AnErrorLineNamesABigValueByItsSizeNotItsText) {
  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  big += "]";
  // The list is wrong both as a position and as an id, which gives the two errors expected below.
  // The tag of 5000 characters is long but a valid text, so it logs nothing.
  Build(R"([{"name": "K", "position": )" + big + R"(, "tag": ")" + std::string(5000, 'x') +
        R"(", "id": )" + big + "}]");
  ASSERT_EQ(log().Errors().size(), 2u) << testing::PrintToString(log().Lines());
  for (const std::string& line : log().Errors()) {
    EXPECT_LT(line.size(), 200u) << line.substr(0, 300);
    EXPECT_NE(line.find("a list of 20000"), std::string::npos) << line.substr(0, 300);
  }
}

// Checks the limit from both sides: exactly kMaxJsonDepth brackets are read, and one more is
// refused with a reason in why.
TEST_F(HostileSceneTest, NestingIsBoundedOnParse) {
  nlohmann::json parsed;
  std::string why;
  EXPECT_TRUE(lp::ParseJsonText(Nested(lp::kMaxJsonDepth, "[", "1", "]"), parsed, why)) << why;
  EXPECT_FALSE(lp::ParseJsonText(Nested(lp::kMaxJsonDepth + 1, "[", "1", "]"), parsed, why));
  EXPECT_NE(why.find("nests deeper than"), std::string::npos) << why;
  // The JSON grammar allows 1e400, but the largest double is about 1.8e308.
  EXPECT_FALSE(lp::ParseJsonText("[1e400]", parsed, why)) << "beyond a double: not JSON we read";
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(lp::ParseJsonText("[\"" + std::string(1000, '[') + "\\\"\"]", parsed, why)) << why;
}

// The refusal has to come before anything walks the nesting recursively, or the stack could run
// out and end the whole test process.
TEST_F(HostileSceneTest, HugelyNestedScenesAndTemplatesAreRefusedWithOneLine) {
  const int kDepth = 100000;
  const std::string arrays = "{\"objects\": " + Nested(kDepth, "[", "", "]") + "}";
  // Each level adds an object and a list, so this text is about twice as deep as kDepth.
  const std::string children =
      "{\"objects\": [" + Nested(kDepth, "{\"name\": \"n\", \"children\": [", "", "]}") + "]}";
  WriteAsset("scenes/DeepArrays.json", arrays);
  WriteAsset("scenes/DeepChildren.json", children);
  WriteAsset("loader/DeepTemplate.json", Nested(kDepth, "{\"children\": [", "", "]}"));
  WriteAsset("scenes/Good.json", R"({"objects": [{"name": "K"}]})");
  ASSERT_TRUE(engine().LoadSceneNow("Good"));
  for (const char* scene : {"DeepArrays", "DeepChildren"}) {
    SCOPED_TRACE(scene);
    log().Clear();
    EXPECT_FALSE(engine().LoadSceneNow(scene));
    ASSERT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
    EXPECT_NE(log().Errors()[0].find("nests deeper"), std::string::npos) << log().Errors()[0];
    EXPECT_NE(engine().Find("K"), nullptr) << "the current scene stays";
  }
  log().Clear();
  EXPECT_EQ(lp::Instantiate("loader/DeepTemplate"), nullptr);
  ASSERT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
  EXPECT_NE(log().Errors()[0].find("loader/DeepTemplate"), std::string::npos);
}

// An include is refused when the same template is already being expanded further up, directly as
// in Bomb or by way of another as in Ping. Bomb gives its root and K, 2 objects, with 4 lines for
// its four includes. Ping gives itself and one Pong, also 2, with 2 lines because Pong asks for
// Ping twice.
TEST_F(HostileSceneTest, ATemplateThatIncludesItselfIsLeftOutThere) {
  // Four copies of itself at every level: 4^16 objects if only the depth were bounded.
  WriteAsset("loader/Bomb.json", R"({"name": "Bomb", "children": [
      {"template": "loader/Bomb"}, {"template": "loader/Bomb"},
      {"template": "loader/Bomb"}, {"template": "loader/Bomb"}, {"name": "K"}]})");
  WriteAsset("loader/Ping.json", R"({"name": "Ping", "children": [{"template": "loader/Pong"}]})");
  WriteAsset("loader/Pong.json", R"({"name": "Pong", "children": [{"template": "loader/Ping"},
      {"template": "loader/Ping"}]})");
  struct Case {
    const char* name;
    size_t objects;
    size_t lines;
  } cases[] = {{"loader/Bomb", 2, 4}, {"loader/Ping", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    SceneObject* root = lp::Instantiate(c.name);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine().ObjectCount(), c.objects);
    EXPECT_EQ(log().Errors().size(), c.lines) << testing::PrintToString(log().Lines());
    EXPECT_EQ(log().Count("includes itself"), c.lines);
    lp::Destroy(root);
    Step();
  }
}

// No template here includes itself, so that rule cannot stop this one. Unbounded it would come to
// 1 + 8 + 64 + 512 + 4096 + 32768 = 37449 objects.
TEST_F(HostileSceneTest, AWideExpansionStopsAtTheObjectBudget) {
  // Eight of the next at each of five levels: 8^5 objects without the budget.
  for (int level = 0; level < 5; ++level) {
    std::string children;
    for (int i = 0; i < 8; ++i)
      children += std::string(i ? "," : "") + R"({"template": "loader/W)" +
                  std::to_string(level + 1) + "\"}";
    WriteAsset("loader/W" + std::to_string(level) + ".json",
               R"({"name": "W", "children": [)" + children + "]}");
  }
  WriteAsset("loader/W5.json", R"({"name": "Leaf"})");
  SceneObject* root = lp::Instantiate("loader/W0");
  ASSERT_NE(root, nullptr);
  // The count must meet the budget exactly: objects are built until it is used up, and a single
  // line then stands for all that is left out.
  EXPECT_EQ(engine().ObjectCount(), lp::kMaxObjectsPerLoad);
  ASSERT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
  EXPECT_TRUE(log().Contains("the rest is left out"));
  // The budget is the load's: the next instance starts afresh.
  lp::Destroy(root);
  Step();
  log().Clear();
  EXPECT_NE(lp::Instantiate("loader/W4"), nullptr);
  // W4 itself and its eight leaves.
  EXPECT_EQ(engine().ObjectCount(), 9u);
  EXPECT_TRUE(log().Errors().empty());
}

// Each object has two wrong values, tag and active, which would make 800 lines for the 400
// objects. The cap applies to lines and not to loading, so the 400 are still built, while the log
// may hold 201 errors at most.
TEST_F(HostileSceneTest, OneLoadWritesABoundedNumberOfErrorLines) {
  std::string objects = "[";
  for (int i = 0; i < 400; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "K", "tag": 1, "active": 0})";
  objects += "]";
  Build(objects);
  EXPECT_EQ(ObjectsNamed("K"), 400u);
  EXPECT_LE(log().Errors().size(), 201u);
  EXPECT_TRUE(log().Contains("errors are not shown"));
}

}  // namespace
