// The engine's object lifecycle: hook order, activation, deferred destruction and scene loads.
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "support/engine_fixture.h"

namespace {

using lp::SceneObject;
using lp::Weak;
using lp::test::Recorder;

// Scene files name this one; it records its hooks into a list every test can read.
std::vector<std::string> g_sceneEvents;

// Steps the engine frame by frame and compares the exact list of hooks that ran. Recorders added
// from C++ write to the fixture's list, which Take() returns and empties, so an expectation covers
// what happened since the previous Take(). Probes built from scene files write to the file-wide
// g_sceneEvents instead, which has to be cleared by hand. To act in the middle of a frame, the
// tests put code into a recorder's callbacks and then look at the outcome after the step.
class SceneProbe : public lp::Component {
 public:
  std::string label;
  void Awake() override { g_sceneEvents.push_back(label + ".Awake"); }
  void Start() override { g_sceneEvents.push_back(label + ".Start"); }
  void OnDestroy() override { g_sceneEvents.push_back(label + ".OnDestroy"); }
};
LP_REGISTER_COMPONENT(SceneProbe, LP_FIELD(SceneProbe, label));

class EngineTest : public lp::test::EngineFixture {
 protected:
  // The list outlives a test, so it may still hold what an earlier test's scenes logged, down to
  // their teardown.
  EngineTest() { g_sceneEvents.clear(); }
};

using Events = std::vector<std::string>;

// Awake and OnEnable run inside the call that adds the component, while Start waits for the next
// frame and precedes the first Update. A destroyed object still gets a full Update and LateUpdate
// before OnDisable and OnDestroy close the frame.
TEST_F(EngineTest, HooksRunInLifecycleOrderAndStartRunsOnce) {
  SceneObject* o = engine().CreateObject("O");
  AddRecorder(o, "A");
  EXPECT_EQ(Take(), (Events{"A.Awake", "A.OnEnable"}));  // at once, for an active object
  Step();
  EXPECT_EQ(Take(), (Events{"A.Start", "A.Update", "A.LateUpdate"}));
  Step(2);
  EXPECT_EQ(Take(), (Events{"A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"}));
  lp::Destroy(o);
  EXPECT_TRUE(Take().empty());  // deferred
  Step();
  EXPECT_EQ(Take(), (Events{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

// B is woken inside A's Update, so its Awake and OnEnable land between A's two frame hooks, but it
// gets neither Update nor LateUpdate that frame. In the next one its Start comes ahead of the
// whole update pass.
TEST_F(EngineTest, ComponentAddedDuringUpdateStartsNextFrame) {
  SceneObject* o = engine().CreateObject("O");
  Recorder* a = AddRecorder(o, "A");
  Step();
  a->onUpdate = [&] {
    AddRecorder(o, "B");
    // Without this A would add another B in each later frame and the last expectation would fail.
    a->onUpdate = nullptr;
  };
  Take();
  Step();
  EXPECT_EQ(Take(), (Events{"A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (Events{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

// Enabling again calls OnEnable but neither Awake nor Start, which a component gets once. The
// three disabled frames add nothing to the single OnDisable.
TEST_F(EngineTest, DisabledComponentSkipsFrameHooksAndResumesWithOnEnable) {
  SceneObject* o = engine().CreateObject("O");
  Recorder* a = AddRecorder(o, "A");
  Step();
  Take();
  a->SetEnabled(false);
  Step(3);
  EXPECT_EQ(Take(), (Events{"A.OnDisable"}));
  EXPECT_FALSE(a->IsActiveAndEnabled());
  a->SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (Events{"A.OnEnable", "A.Update", "A.LateUpdate"}));  // no second Start
}

// Which per-frame hooks run is decided by the class: its own overrides and those of bases between
// it and Component, whether it was added to an active object or not.
struct HookCounts : lp::Component {
  int updates = 0, lates = 0, fixeds = 0;
};
struct UpdatesOnly : HookCounts {
  void Update() override { ++updates; }
};
// Declares no Update of its own, so a check that looked just at the most derived class would leave
// it out of the update pass.
struct InheritsItsUpdate : UpdatesOnly {};
struct LateAndFixed : HookCounts {
  void LateUpdate() override { ++lates; }
  void FixedUpdate() override { ++fixeds; }
};

TEST_F(EngineTest, FrameHooksRunForTheClassesThatOverrideThemAddedActiveOrNot) {
  SceneObject* shown = engine().CreateObject("Shown");
  SceneObject* hidden = engine().CreateObject("Hidden");
  hidden->SetActive(false);
  std::vector<HookCounts*> made;
  for (SceneObject* o : {shown, hidden}) {
    made.push_back(o->AddComponent<UpdatesOnly>());
    made.push_back(o->AddComponent<InheritsItsUpdate>());
    made.push_back(o->AddComponent<LateAndFixed>());
  }
  Step(6);  // 0.1 s: five physics steps
  hidden->SetActive(true);
  Step(6);
  // Entries follow the order of adding: three on Shown, which runs 6 + 6 = 12 frames, then three
  // on Hidden, which runs just the last 6.
  const int kFramesSeen[] = {12, 12, 12, 6, 6, 6};
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    // LateAndFixed was added third to each object, so it sits at indexes 2 and 5.
    const bool late = i % 3 == 2;
    EXPECT_EQ(made[i]->updates, late ? 0 : kFramesSeen[i]);
    EXPECT_EQ(made[i]->lates, late ? kFramesSeen[i] : 0);
    EXPECT_EQ(made[i]->fixeds > 0, late);
  }
}

// The component is enabled on being added, so the list opens with an enable that is undone
// straight away. Start is held back over the two disabled frames, not lost, and follows the second
// OnEnable.
TEST_F(EngineTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
  SceneObject* o = engine().CreateObject("O");
  Recorder* a = AddRecorder(o, "A");
  a->SetEnabled(false);
  Step(2);
  EXPECT_EQ(Take(), (Events{"A.Awake", "A.OnEnable", "A.OnDisable"}));
  a->SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (Events{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

// Switching P must reach C and, two levels down, G, but leave each object's own flag alone. That
// flag is what keeps Off switched off when P comes back.
TEST_F(EngineTest, DeactivatingParentDisablesTheSubtreeAndReactivatingRestoresIt) {
  SceneObject* parent = engine().CreateObject("P");
  SceneObject* child = engine().CreateObject("C", &parent->GetTransform());
  SceneObject* grandchild = engine().CreateObject("G", &child->GetTransform());
  SceneObject* off = engine().CreateObject("Off", &parent->GetTransform());
  off->SetActive(false);
  AddRecorder(child, "C");
  AddRecorder(grandchild, "G");
  AddRecorder(off, "Off");  // inactive: not even awake yet
  Step();
  EXPECT_EQ(Take(), (Events{"C.Awake", "C.OnEnable", "G.Awake", "G.OnEnable", "C.Start", "G.Start",
                            "C.Update", "G.Update", "C.LateUpdate", "G.LateUpdate"}));

  parent->SetActive(false);
  EXPECT_FALSE(grandchild->ActiveInHierarchy());
  EXPECT_TRUE(grandchild->ActiveSelf());
  Step(2);
  EXPECT_EQ(Take(), (Events{"C.OnDisable", "G.OnDisable"}));

  parent->SetActive(true);
  Step();
  // Woken once only; the object switched off on its own stays off.
  EXPECT_EQ(Take(), (Events{"C.OnEnable", "G.OnEnable", "C.Update", "G.Update", "C.LateUpdate",
                            "G.LateUpdate"}));
  EXPECT_FALSE(off->ActiveInHierarchy());

  // Off is active in the hierarchy for the first time, so its recorder now gets the Awake withheld
  // when it was added, and Start in the next frame.
  off->SetActive(true);
  Step();
  EXPECT_EQ(Take(), (Events{"Off.Awake", "Off.OnEnable", "Off.Start", "C.Update", "G.Update",
                            "Off.Update", "C.LateUpdate", "G.LateUpdate", "Off.LateUpdate"}));
}

// No step is taken here: the hooks run within SetParent() itself, and moving back to the root is
// enough to enable the object again.
TEST_F(EngineTest, ReparentingUnderAnInactiveParentDeactivates) {
  SceneObject* inactive = engine().CreateObject("Inactive");
  inactive->SetActive(false);
  SceneObject* o = engine().CreateObject("O");
  AddRecorder(o, "O");
  Take();
  o->GetTransform().SetParent(&inactive->GetTransform());
  EXPECT_FALSE(o->ActiveInHierarchy());
  EXPECT_EQ(Take(), (Events{"O.OnDisable"}));
  o->GetTransform().SetParent(nullptr);
  EXPECT_TRUE(o->ActiveInHierarchy());
  EXPECT_EQ(Take(), (Events{"O.OnEnable"}));
}

// The killer updates last, so the victims have had their Update when Destroy() is called. They
// must still get LateUpdate and be found by name until the frame closes. Destroying the parent
// takes the child and both components along.
TEST_F(EngineTest, DestructionIsDeferredToTheEndOfTheFrame) {
  SceneObject* victim = engine().CreateObject("Victim");
  SceneObject* victimChild = engine().CreateObject("VictimChild", &victim->GetTransform());
  Recorder* v = AddRecorder(victim, "V");
  AddRecorder(victimChild, "VC");
  SceneObject* killer = engine().CreateObject("Killer");
  Recorder* k = AddRecorder(killer, "K");
  Step();
  Take();
  const Weak<SceneObject> weakVictim(victim), weakChild(victimChild);
  const Weak<Recorder> weakComponent(v);
  const size_t objectsBefore = engine().ObjectCount();
  const size_t liveBefore = lp::LiveObjectCount();
  bool seenInLateUpdate = false;
  k->onUpdate = [&] { lp::Destroy(victim); };
  k->onLateUpdate = [&] {
    // Still there for the rest of the frame, and marked.
    seenInLateUpdate =
        weakVictim && weakChild && victim->IsDestroyQueued() && engine().Find("Victim") == victim;
  };
  Step();
  EXPECT_TRUE(seenInLateUpdate);
  EXPECT_FALSE(weakVictim);
  EXPECT_FALSE(weakChild);
  EXPECT_FALSE(weakComponent);
  EXPECT_EQ(engine().Find("Victim"), nullptr);
  // ObjectCount() leaves components out, so it falls by 2, while LiveObjectCount() below takes in
  // both kinds.
  EXPECT_EQ(engine().ObjectCount(), objectsBefore - 2);
  EXPECT_EQ(lp::LiveObjectCount(), liveBefore - 4);  // two objects, two components
  EXPECT_EQ(engine().Roots().size(), 1u);
  // Every hook ran, victims disabled before any was told it is destroyed.
  EXPECT_EQ(Take(),
            (Events{"V.Update", "VC.Update", "K.Update", "V.LateUpdate", "VC.LateUpdate",
                    "K.LateUpdate", "V.OnDisable", "VC.OnDisable", "V.OnDestroy", "VC.OnDestroy"}));
}

// R0 dooms O1, O2 dooms itself, R3 removes Lone from Bystander, and O4 dooms itself and takes
// Other along from its OnDestroy. That leaves O0, O3, O5 and Bystander with Stays. One step has to
// finish the whole chain, including the request made while objects are being destroyed.
TEST_F(EngineTest, DestroyingFromCallbacksWhileTheEngineIteratesIsSafe) {
  // Every object destroys the next one, one destroys itself and adds a component, an OnDestroy
  // destroys a bystander, and a component is removed alone.
  std::vector<SceneObject*> objects;
  std::vector<Recorder*> recorders;
  for (int i = 0; i < 6; ++i) {
    objects.push_back(engine().CreateObject("O" + std::to_string(i)));
    recorders.push_back(AddRecorder(objects.back(), "R" + std::to_string(i)));
  }
  SceneObject* bystander = engine().CreateObject("Bystander");
  Recorder* lone = AddRecorder(bystander, "Lone");
  Recorder* stays = AddRecorder(bystander, "Stays");
  SceneObject* other = engine().CreateObject("Other");
  AddRecorder(other, "Other");
  Step();
  // Weak handles: the callbacks of survivors run again in later frames.
  const Weak<SceneObject> second(objects[1]), weakOther(other);
  // The handle is copied into the callback and yields null from the next frame on, so this also
  // exercises Destroy() on a null pointer.
  recorders[0]->onUpdate = [&, second] { lp::Destroy(second.Get()); };
  recorders[2]->onUpdate = [&] {
    lp::Destroy(objects[2]);
    AddRecorder(objects[2], "Late");  // on a doomed object: never starts
    lp::Destroy(objects[2]);          // twice is fine
  };
  recorders[3]->onUpdate = [&] {
    lp::Destroy(lone);
    // lone is a raw pointer that dangles after this frame, so the callback must not run again.
    recorders[3]->onUpdate = nullptr;
  };
  recorders[4]->onDestroy = [weakOther] { lp::Destroy(weakOther.Get()); };
  recorders[4]->onUpdate = [&] { lp::Destroy(objects[4]); };
  Take();
  Step();
  for (int i : {1, 2, 4}) EXPECT_EQ(engine().Find("O" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(engine().Find("Other"), nullptr);
  EXPECT_NE(engine().Find("O0"), nullptr);
  EXPECT_EQ(bystander->GetComponent<Recorder>(), stays);
  EXPECT_EQ(bystander->Components().size(), 1u);
  // One call each, although Other was queued from a destroy handler and R2's object was queued
  // twice.
  EXPECT_EQ(CountOf("Lone.OnDestroy"), 1u);
  EXPECT_EQ(CountOf("Other.OnDestroy"), 1u);
  EXPECT_EQ(CountOf("R2.OnDestroy"), 1u);
  EXPECT_EQ(CountOf("Late.Start"), 0u);
  Take();
  Step(2);  // the engine's lists hold nothing stale
  EXPECT_EQ(CountOf("Stays.Update"), 2u);
  EXPECT_EQ(CountOf("R0.Update"), 2u);
  EXPECT_EQ(CountOf("Late.Start"), 0u);
}

// Brief lives entirely within one Update of S. It is woken when its recorder is added and so gets
// an OnDestroy, but its Start would have come in the next frame.
TEST_F(EngineTest, ObjectMadeAndDestroyedInOneFrameNeverStarts) {
  SceneObject* spawner = engine().CreateObject("Spawner");
  Recorder* s = AddRecorder(spawner, "S");
  Step();
  s->onUpdate = [&] {
    SceneObject* brief = engine().CreateObject("Brief");
    AddRecorder(brief, "Brief");
    lp::Destroy(brief);
    s->onUpdate = nullptr;
  };
  Step(3);
  EXPECT_EQ(CountOf("Brief.Start"), 0u);
  EXPECT_EQ(CountOf("Brief.OnDestroy"), 1u);
}

// Passing a component instead of its object removes just that component; B carries on in the next
// frame.
TEST_F(EngineTest, DestroyedComponentAloneLeavesItsObject) {
  SceneObject* o = engine().CreateObject("O");
  Recorder* a = AddRecorder(o, "A");
  AddRecorder(o, "B");
  Step();
  Take();
  lp::Destroy(a);
  Step();
  EXPECT_EQ(Take(), (Events{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnDisable",
                            "A.OnDestroy"}));
  Step();
  EXPECT_EQ(Take(), (Events{"B.Update", "B.LateUpdate"}));
}

// ---- scenes ----

TEST_F(EngineTest, SceneLoadReplacesTheSceneAndKeepsPersistentObjects) {
  ASSERT_TRUE(engine().LoadSceneNow("EngineSceneA"));
  EXPECT_EQ(engine().ActiveSceneName(), "EngineSceneA");
  ASSERT_NE(engine().Find("A1"), nullptr);
  SceneObject* keeper = engine().CreateObject("Keeper");
  SceneObject* keeperChild = engine().CreateObject("KeeperChild", &keeper->GetTransform());
  AddRecorder(keeperChild, "K");
  engine().DontDestroyOnLoad(keeperChild);  // marks its root
  SceneObject* loose = engine().CreateObject("Loose");
  AddRecorder(loose, "L");
  Step();
  Take();
  g_sceneEvents.clear();

  ASSERT_TRUE(engine().LoadSceneNow("EngineSceneB"));
  EXPECT_EQ(engine().ActiveSceneName(), "EngineSceneB");
  EXPECT_EQ(engine().Find("A1"), nullptr);
  EXPECT_EQ(engine().Find("A2"), nullptr);
  EXPECT_EQ(engine().Find("Loose"), nullptr);
  EXPECT_EQ(engine().Find("Keeper"), keeper);
  // The new scene's root comes after the kept one in the list of roots.
  EXPECT_EQ(engine().Find("B1"), engine().Roots().back());
  // The inactive child of B1 is built but not woken.
  EXPECT_EQ(g_sceneEvents, (Events{"A1.OnDestroy", "B1.Awake"}));
  EXPECT_EQ(Take(), (Events{"L.OnDisable", "L.OnDestroy"}));  // the keeper is not re-awoken
  Step();
  EXPECT_EQ(Take(), (Events{"K.Update", "K.LateUpdate"}));
}

// Objects that the old scene's destroy handlers make (an effect left behind, say) belong to the
// old scene too and must not leak into the new one.
TEST_F(EngineTest, ObjectsMadeWhileTheOldSceneIsDestroyedDieWithIt) {
  ASSERT_TRUE(engine().LoadSceneNow("EngineSceneA"));
  Recorder* r = AddRecorder(engine().CreateObject("Leaver"), "R");
  // Leaver leaves Debris behind and Debris in turn leaves Dust, so an unload that swept up new
  // objects just once would let Dust through into EngineSceneB.
  r->onDestroy = [&] {
    Recorder* debris = AddRecorder(engine().CreateObject("Debris"), "D");
    debris->onDestroy = [&] { engine().CreateObject("Dust"); };
  };
  Step();
  ASSERT_TRUE(engine().LoadSceneNow("EngineSceneB"));
  EXPECT_EQ(engine().Find("Debris"), nullptr);
  EXPECT_EQ(engine().Find("Dust"), nullptr);
  EXPECT_NE(engine().Find("B1"), nullptr);
}

// LoadScene() defers the switch, while LoadSceneNow() makes it at once. The old scene therefore
// stays active through LateUpdate and is replaced within the same step.
TEST_F(EngineTest, LoadSceneDuringAFrameHappensAtItsEnd) {
  ASSERT_TRUE(engine().LoadSceneNow("EngineSceneA"));
  SceneObject* o = engine().CreateObject("Asker");
  Recorder* r = AddRecorder(o, "R");
  Step();
  bool oldSceneInLateUpdate = false;
  r->onUpdate = [&] {
    engine().LoadScene("EngineSceneB");
    // A spawn queued for its Start in the same frame dies with the old scene.
    AddRecorder(engine().CreateObject("Spawned"), "Spawned");
    r->onUpdate = nullptr;
  };
  r->onLateUpdate = [&] {
    oldSceneInLateUpdate = engine().Find("A1") && engine().ActiveSceneName() == "EngineSceneA";
  };
  Step();
  EXPECT_TRUE(oldSceneInLateUpdate);
  EXPECT_EQ(engine().ActiveSceneName(), "EngineSceneB");
  EXPECT_EQ(engine().Find("A1"), nullptr);
  EXPECT_NE(engine().Find("B1"), nullptr);
  EXPECT_EQ(engine().Find("Spawned"), nullptr);
  // Drops what the switch itself logged, so the list shows that B1's Start waits for the first
  // frame after the load.
  g_sceneEvents.clear();
  Step();
  EXPECT_EQ(g_sceneEvents, (Events{"B1.Start"}));
  EXPECT_EQ(CountOf("Spawned.Start"), 0u);
}

// The last name leads to a scene that loads under its plain name, so it is the path in it that
// must be refused.
TEST_F(EngineTest, BrokenOrMissingSceneKeepsTheCurrentSceneWithOneLogLine) {
  const char* const broken[] = {"EngineSceneMissing", "EngineSceneTruncated",
                                "EngineSceneNoObjects", "../scenes/EngineSceneA"};
  for (const char* name : broken) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine().LoadSceneNow("EngineSceneA"));
    SceneObject* a1 = engine().Find("A1");
    log().Clear();
    g_sceneEvents.clear();
    EXPECT_FALSE(engine().LoadSceneNow(name));
    EXPECT_EQ(log().Errors().size(), 1u) << testing::PrintToString(log().Lines());
    EXPECT_TRUE(log().Contains(name));
    // Comparing pointers tells a scene left alone from one torn down and loaded again, which would
    // also have an A1.
    EXPECT_EQ(engine().Find("A1"), a1);
    EXPECT_EQ(engine().ActiveSceneName(), "EngineSceneA");
    // Neither OnDestroy nor Awake: a failure has to be noticed before the old scene is touched or
    // a new object is woken.
    EXPECT_TRUE(g_sceneEvents.empty());

    // The same through a load asked for during a frame.
    log().Clear();
    // The hook list is not checked on this route, since the step itself runs the Start of A1's
    // probe.
    engine().LoadScene(name);
    Step();
    EXPECT_EQ(log().Errors().size(), 1u);
    EXPECT_EQ(engine().Find("A1"), a1);
    EXPECT_EQ(engine().ActiveSceneName(), "EngineSceneA");
  }
}

// DontDestroyOnLoad() protects against scene loads, not against the end of the engine. The live
// count is taken before the objects are made, so returning to it shows that none is left over.
TEST_F(EngineTest, EngineTeardownDestroysEverythingWithCallbacks) {
  const size_t liveBefore = lp::LiveObjectCount();
  SceneObject* o = engine().CreateObject("O");
  engine().CreateObject("C", &o->GetTransform());
  AddRecorder(o, "A");
  engine().DontDestroyOnLoad(o);
  Step();
  Take();
  RestartEngine();
  EXPECT_EQ(Take(), (Events{"A.OnDisable", "A.OnDestroy"}));
  EXPECT_EQ(lp::LiveObjectCount(), liveBefore);
}

// Shut-down tears down like a scene unload: what a destroy handler leaves behind is destroyed
// with its callbacks too, not dropped unheard.
TEST_F(EngineTest, EngineTeardownAlsoDestroysWhatDestroyHandlersMake) {
  // D is made during teardown: it is woken and enabled at once as usual, then disabled and
  // destroyed without a Start, because no frame follows.
  Recorder* r = AddRecorder(engine().CreateObject("Leaver"), "R");
  // The engine being torn down is still the current one while its handlers run.
  r->onDestroy = [&] { AddRecorder(lp::Engine::Get().CreateObject("Debris"), "D"); };
  Step();
  Take();
  RestartEngine();
  EXPECT_EQ(Take(), (Events{"R.OnDisable", "R.OnDestroy", "D.Awake", "D.OnEnable", "D.OnDisable",
                            "D.OnDestroy"}));
}

}  // namespace
