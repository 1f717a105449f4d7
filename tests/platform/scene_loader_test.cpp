// Scene and template loading: fields by name, references by id and path, component references,
// nested templates, inactive objects left asleep, and one clear log line for each kind of bad
// input with the loading carrying on.
#include "platform/scene_loader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace {

using lp::SceneObject;

// Labels in the order the probes were woken. It is a global because the loader creates the probes
// and a test has no hold on them before they wake.
std::vector<std::string> g_awoken;

// The component the test files are written against: its fields cover plain values, a vector, a
// colour, a list, weak references to an object and to a component, and a template name. The
// defaults matter, since a field whose input was refused is recognised by still holding its
// default.
class LoaderProbe : public lp::Component {
 public:
  std::string label;
  int32_t count = 0;
  float speed = 1;
  bool flag = false;
  glm::vec3 offset{0.0f};
  lp::Color tint;
  std::vector<float> steps;
  lp::Weak<SceneObject> target;
  lp::Weak<SceneObject> byPath;
  lp::Weak<LoaderProbe> peer;
  lp::Template spawn;

  // Records the label rather than the object name, so a right entry also shows that fields were
  // filled in before the wake-up.
  void Awake() override { g_awoken.push_back(label); }
};
// The loader finds the type and its fields by these names. A member left out of the list would be
// reported as an unknown field when a file sets it.
LP_REGISTER_COMPONENT(LoaderProbe, LP_FIELD(LoaderProbe, label), LP_FIELD(LoaderProbe, count),
                      LP_FIELD(LoaderProbe, speed), LP_FIELD(LoaderProbe, flag),
                      LP_FIELD(LoaderProbe, offset), LP_FIELD(LoaderProbe, tint),
                      LP_FIELD(LoaderProbe, steps), LP_FIELD(LoaderProbe, target),
                      LP_FIELD(LoaderProbe, byPath), LP_FIELD(LoaderProbe, peer),
                      LP_FIELD(LoaderProbe, spawn));

class SceneLoaderTest : public lp::test::EngineFixture {
 protected:
  // The global outlives a single test, so labels of the test before are dropped here.
  SceneLoaderTest() { g_awoken.clear(); }
  // Gives null both when no active object has that name and when the object has no probe. An
  // inactive object has to be reached through a reference instead.
  LoaderProbe* Probe(const std::string& name) {
    SceneObject* o = engine().Find(name);
    return o ? o->GetComponent<LoaderProbe>() : nullptr;
  }
  // Builds objects from JSON text as if read from `file`.
  std::vector<SceneObject*> Build(const std::string& text, const std::string& file = "inline") {
    // Parsing throws on malformed text, so the texts passed in must be valid JSON with wrong
    // content. Malformed JSON is tried through a template file.
    const nlohmann::json objects = nlohmann::json::parse(text);
    return lp::BuildObjects(objects, nullptr, file);
  }
};

TEST_F(SceneLoaderTest, FieldsReferencesAndNestedTemplates) {
  ASSERT_TRUE(engine().LoadSceneNow("LoaderGood"));
  EXPECT_TRUE(log().Errors().empty()) << testing::PrintToString(log().Lines());

  LoaderProbe* player = Probe("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->count, 3);
  EXPECT_EQ(player->speed, 2.5f);
  EXPECT_TRUE(player->flag);
  EXPECT_EQ(player->offset, glm::vec3(1, 2, 3));
  EXPECT_NEAR(player->tint.r, 1.0f, 1e-6f);
  EXPECT_NEAR(player->tint.g, 0.0f, 1e-6f);
  EXPECT_NEAR(player->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(player->steps, (std::vector<float>{0.5f, 1, 2}));
  EXPECT_EQ(player->spawn.name, "loader/Gem");

  // By id, by path, and a component on an object that is still inactive.
  SceneObject* marker = player->target.Get();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Name(), "Marker");
  EXPECT_EQ(player->byPath.Get(), marker);
  // The peer's object is inactive, so Find would miss it; the loader has to resolve references
  // without such a lookup.
  ASSERT_NE(player->peer.Get(), nullptr);
  EXPECT_EQ(player->peer->label, "hidden");

  // Object fields: pose through turned and scaled parents, tags.
  EXPECT_EQ(marker->GetTransform().Parent()->Owner().Tag(), "Road");
  // The local (1, 0, 0) doubles to (2, 0, 0), the quarter turn about y takes it to (0, 0, -2), and
  // the offset of 10 leaves z at 8.
  const glm::vec3 p = marker->GetTransform().Position();
  EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, 10.0f - 2.0f, 1e-4f);  // (1,0,0) scaled by 2, turned 90 degrees about y

  // The template's own ids stay inside it; its nested template is there; the scene's pose wins.
  SceneObject* pickup = engine().Find("Pickup");
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->GetTransform().LocalPosition(), glm::vec3(0, 1, 0));
  LoaderProbe* pickupProbe = pickup->GetComponent<LoaderProbe>();
  ASSERT_NE(pickupProbe->target.Get(), nullptr);
  EXPECT_EQ(pickupProbe->target->Name(), "Slot");
  lp::Transform* gem = pickup->GetTransform().Find("Slot/Gem");
  ASSERT_NE(gem, nullptr);
  // The nested template's path reference leads to the object in this very copy.
  EXPECT_EQ(gem->Owner().GetComponent<LoaderProbe>()->byPath.Get(), &gem->Owner());

  // Inactive objects are not woken; a disabled component wakes but does not run.
  EXPECT_EQ(g_awoken, (std::vector<std::string>{"player", "pickup", "gem", "off"}));
  EXPECT_FALSE(Probe("Off")->Enabled());
  EXPECT_EQ(engine().Find("Hidden"), nullptr);  // finds active objects only
  g_awoken.clear();
  // Activation wakes what loading left asleep, the object before its child.
  player->peer->Owner().SetActive(true);
  EXPECT_EQ(g_awoken, (std::vector<std::string>{"hidden", "hiddenChild"}));
}

TEST_F(SceneLoaderTest, InstantiatePlacesACopyOfTheTemplate) {
  SceneObject* parent = engine().CreateObject("Parent");
  parent->GetTransform().SetPosition({0, 0, 100});
  // With just a parent given, the template's own local position (0, 0.5, 0) is kept and added to
  // the parent's z of 100.
  SceneObject* a = lp::Instantiate("loader/Gem", &parent->GetTransform());
  // An explicit pose replaces the template's, so y comes out as 0 and not 0.5.
  SceneObject* b = lp::Instantiate(lp::Template{"loader/Gem"}, {3, 0, 0}, lp::QuatFromEuler({}));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetTransform().Position(), glm::vec3(0, 0.5f, 100));
  EXPECT_EQ(b->GetTransform().Position(), glm::vec3(3, 0, 0));
  EXPECT_EQ(a->GetComponent<LoaderProbe>()->byPath.Get(), a);  // each copy points at itself
  EXPECT_EQ(b->GetComponent<LoaderProbe>()->byPath.Get(), b);
  // No Step has run, so both copies were woken inside Instantiate.
  EXPECT_EQ(g_awoken, (std::vector<std::string>{"gem", "gem"}));
  EXPECT_TRUE(log().Errors().empty());
}

// Each case builds objects with one fault and looks for three things: a single error line holding
// every listed fragment, a named object that was still built, and untouched values around the
// fault.
TEST_F(SceneLoaderTest, BadInputGivesOneLineNamingFileAndObjectAndLoadingGoesOn) {
  struct Case {
    const char* what;
    const char* objects;              // the "objects" list of a scene
    std::vector<const char*> logged;  // fragments of the one error line
    const char* survivor;             // an object that must still be there
  };
  // Several cases put a good object or component after the bad one, so a loader that gave up at
  // the fault would lose the survivor.
  const Case cases[] = {
      {"unknown component",
       R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"},
           {"type": "LoaderProbe", "label": "kept"}]}]}])",
       {"inline", "A/B", "unknown component 'Nope'"},
       "B"},
      {"unknown field",
       R"([{"name": "A", "components": [{"type": "LoaderProbe", "label": "kept", "sped": 3}]}])",
       {"inline", "'A'", "LoaderProbe", "unknown field 'sped'"},
       "A"},
      {"wrong value type",
       R"([{"name": "A", "components": [{"type": "LoaderProbe", "label": "kept", "speed": "fast"}]}])",
       {"inline", "'A'", "LoaderProbe", "speed", "expected a number"},
       "A"},
      {"wrong list element",
       R"([{"name": "A", "components": [{"type": "LoaderProbe", "label": "kept", "steps": [1, "x"]}]}])",
       {"inline", "'A'", "steps", "expected a number"},
       "A"},
      {"dangling id",
       R"([{"name": "A", "components": [{"type": "LoaderProbe", "label": "kept", "target": "#nobody"}]}])",
       {"inline", "'A'", "target", "#nobody"},
       "A"},
      {"dangling path",
       R"([{"name": "A", "children": [{"name": "C"}], "components": [
           {"type": "LoaderProbe", "label": "kept", "byPath": "A/D"}]}])",
       {"inline", "'A'", "byPath", "A/D"},
       "A"},
      {"reference to an object without the component",
       R"([{"name": "A", "id": "a", "components": [{"type": "LoaderProbe", "label": "kept"}]},
           {"name": "B", "id": "b"},
           {"name": "C", "components": [{"type": "LoaderProbe", "label": "c", "peer": "#b"}]}])",
       {"inline", "'C'", "peer", "no such component"},
       "C"},
      {"template name climbing out",
       R"([{"name": "A", "children": [{"name": "T", "template": "../secrets/Key"}, {"name": "K"}]}])",
       {"inline", "A/T", "../secrets/Key", "leaves the asset folder"},
       "K"},
      {"template name from the root",
       R"([{"name": "A", "children": [{"name": "T", "template": "/etc/passwd"}, {"name": "K"}]}])",
       {"inline", "A/T", "/etc/passwd"},
       "K"},
      {"template field climbing out",
       R"([{"name": "A", "components": [{"type": "LoaderProbe", "label": "kept", "spawn": "a/../../b"}]}])",
       {"inline", "'A'", "spawn", "a/../../b"},
       "A"},
      {"missing template",
       R"([{"name": "A", "children": [{"name": "T", "template": "loader/Absent"}, {"name": "K"}]}])",
       {"inline", "A/T", "loader/Absent", "no such file"},
       "K"},
      {"malformed template",
       R"([{"name": "A", "children": [{"name": "T", "template": "loader/Broken"}, {"name": "K"}]}])",
       {"inline", "A/T", "loader/Broken", "not valid JSON"},
       "K"},
      {"template including itself",
       R"([{"name": "A", "children": [{"template": "loader/Loop"}, {"name": "K"}]}])",
       {"loader/Loop", "includes itself"},
       "K"},
      {"unknown object field",
       R"([{"name": "A", "colour": "red", "children": [{"name": "K"}]}])",
       {"inline", "'A'", "colour"},
       "K"},
      {"bad position",
       R"([{"name": "A", "position": [1, 2], "children": [{"name": "K"}]}])",
       {"inline", "'A'", "expected a list of 3 numbers"},
       "K"},
      {"component without a type",
       R"([{"name": "A", "components": [{"label": "x"}], "children": [{"name": "K"}]}])",
       {"inline", "'A'", "type"},
       "K"},
      {"object that is not an object",
       R"([{"name": "A", "children": [42, {"name": "K"}]}])",
       {"inline", "'A'", "42"},
       "K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    g_awoken.clear();
    const std::vector<SceneObject*> roots = Build(c.objects);
    const std::vector<std::string> errors = log().Errors();
    // Stops the test here on a wrong count, since errors[0] is read below and must exist.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(log().Lines());
    for (const char* fragment : c.logged)
      EXPECT_NE(errors[0].find(fragment), std::string::npos) << fragment << " in " << errors[0];
    EXPECT_NE(engine().Find(c.survivor), nullptr);
    // The documented fallbacks: the bad part is skipped, the rest keeps its values.
    if (LoaderProbe* kept = Probe("A")) {
      // Runs just for cases that give A a probe. The wrong-typed speed falls back to its default
      // of 1, while label, read from the same component, stays "kept".
      EXPECT_EQ(kept->label, "kept");
      EXPECT_EQ(kept->speed, 1.0f);
      // A reference that finds nothing is left null, and a refused template name leaves the field
      // unset.
      EXPECT_EQ(kept->target.Get(), nullptr);
      EXPECT_FALSE(kept->spawn.IsSet());
    }
    // Destruction happens at the end of a frame. Without the Step, Find in the next case could
    // return this case's A.
    for (SceneObject* root : roots) lp::Destroy(root);
    Step();
  }
}

TEST_F(SceneLoaderTest, UnsafeOrMissingInstantiateGivesNothingAndOneLine) {
  const char* const names[] = {"../x", "/etc/passwd", "loader/Absent", "loader/Broken", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    log().Clear();
    EXPECT_EQ(lp::Instantiate(name), nullptr);
    EXPECT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
  }
  EXPECT_EQ(lp::Instantiate(lp::Template{}), nullptr);
  // Nothing half-built stays behind in the scene after the failed calls.
  EXPECT_TRUE(engine().Roots().empty());
}

TEST_F(SceneLoaderTest, BadSceneFileNamesTheSceneFileInItsLine) {
  WriteAsset("scenes/Typo.json",
             R"({"objects": [{"name": "P", "components": [{"type": "Nope"}]}]})");
  // Loading still succeeds: a bad component costs that component, not the scene.
  ASSERT_TRUE(engine().LoadSceneNow("Typo"));
  ASSERT_EQ(log().Errors().size(), 1u);
  EXPECT_NE(log().Errors()[0].find("scenes/Typo"), std::string::npos) << log().Errors()[0];
  EXPECT_NE(engine().Find("P"), nullptr);
}

TEST_F(SceneLoaderTest, RewrittenTemplateIsReadAgainAfterTheCacheIsCleared) {
  WriteAsset("t/Box.json",
             R"({"name": "Box", "components": [{"type": "LoaderProbe", "count": 1}]})");
  EXPECT_EQ(lp::Instantiate("t/Box")->GetComponent<LoaderProbe>()->count, 1);
  WriteAsset("t/Box.json",
             R"({"name": "Box", "components": [{"type": "LoaderProbe", "count": 2}]})");
  // The file changed between the two calls, so a 1 here would mean the template was served from a
  // stale copy.
  EXPECT_EQ(lp::Instantiate("t/Box")->GetComponent<LoaderProbe>()->count, 2);
}

}  // namespace

namespace {

class TemplateOverrideTest : public lp::test::EngineFixture {};

TEST_F(TemplateOverrideTest, InstanceComponentsOverrideTheTemplatesOwnAndAddNewOnes) {
  UseScratchAssets();
  // The template sets two fields. The instance below changes only radius, so isTrigger shows
  // whether the override merges or replaces.
  WriteAsset("pickup.json", R"({"name": "Pickup", "components": [
      {"type": "SphereCollider", "radius": 0.5, "isTrigger": true}]})");
  WriteAsset("scenes/Override.json", R"({"objects": [
      {"template": "pickup", "name": "Big", "components": [
          {"type": "SphereCollider", "radius": 2},
          {"type": "Rigidbody", "isKinematic": true}]}]})");
  ASSERT_TRUE(engine().LoadSceneNow("Override"));
  lp::SceneObject* big = engine().Find("Big");
  ASSERT_NE(big, nullptr);
  const auto colliders = big->GetComponents<lp::SphereCollider>();
  // Components are matched by type: the second SphereCollider updates the first, while the
  // Rigidbody, absent from the template, is added.
  ASSERT_EQ(colliders.size(), 1u) << "the override must not add a second collider";
  EXPECT_FLOAT_EQ(colliders[0]->radius, 2.0f);
  EXPECT_TRUE(colliders[0]->isTrigger)
      << "fields the override leaves out keep the template's value";
  ASSERT_NE(big->GetComponent<lp::Rigidbody>(), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace

namespace {

class AlongTrackTest : public lp::test::EngineFixture {};

TEST_F(AlongTrackTest, ObjectsArePlacedByDistanceOffsetAndHeight) {
  UseScratchAssets();
  // The track starts at z = 10 and runs 100 units along +z. Gate at distance 40 therefore lands at
  // z = 50, shifted 2 along +x and raised by 1.
  WriteAsset("track.json", R"({"name": "Track", "position": [0, 0, 10], "components": [
      {"type": "BezierPath", "anchors": [[0,0,0],[0,0,100]]}],
    "children": [
      {"name": "Gate", "along": {"distance": 40, "offset": 2, "height": 1}},
      {"name": "Turned", "rotation": [0, 90, 0], "along": {"distance": 10}},
      {"name": "Side", "children": [
        {"name": "Curve", "id": "curve", "components": [
            {"type": "BezierPath", "anchors": [[0,0,0],[50,0,50]]}]}]},
      {"name": "OnCurve", "along": {"path": "#curve", "distance": 0, "turn": false}},
      {"name": "Broken", "along": {"offset": 3}}]})");
  lp::SceneObject* track = lp::Instantiate("track");
  ASSERT_NE(track, nullptr);
  auto pos = [&](const char* name) { return track->GetTransform().Find(name)->Position(); };
  EXPECT_NEAR(pos("Gate").x, 2, 1e-3);  // to the path's right
  EXPECT_NEAR(pos("Gate").y, 1, 1e-3);
  EXPECT_NEAR(pos("Gate").z, 50, 1e-2) << "distance counts from the placed track's start";
  // At distance 10 the path heads along +z; a further 90 degrees about y turns that to +x.
  const glm::vec3 turnedForward = track->GetTransform().Find("Turned")->Forward();
  EXPECT_NEAR(turnedForward.x, 1, 1e-3) << "its own rotation counts from the path's direction";
  // The curve belongs to a child of Side, which has no offset, so its start coincides with the
  // track's origin at z = 10.
  EXPECT_NEAR(glm::length(pos("OnCurve") - glm::vec3(0, 0, 10)), 0, 1e-3);
  // Broken gives an offset but no distance, so its placement is dropped with one line and no shift
  // of 3.
  EXPECT_EQ(log().Count("'along' needs an object with a \"distance\""), 1u);
  EXPECT_EQ(pos("Broken"), glm::vec3(0, 0, 10)) << "a bad placement leaves the object where it is";
}

}  // namespace
