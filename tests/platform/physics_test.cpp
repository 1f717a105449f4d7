// Triggers and bodies: enter/exit reported once to both sides, the trigger and rigidbody rules,
// contacts ended by switching things off, shape tests, gravity, and the z sweep against a
// brute-force check.
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/random.h"
#include "support/engine_fixture.h"

namespace {

using lp::SceneObject;
using lp::SphereCollider;
using lp::test::Recorder;
using Events = std::vector<std::string>;

// One physics step per frame.
constexpr float kStep = 0.02f;

// The fixture builds small scenes of colliders, steps the physics and compares the notes that
// recorders write, such as "Zone.Enter:Runner". Objects are moved by setting their transform, and
// a change shows up as a contact in a following step. Notes pile up until Take() fetches them, so
// tests drain those of the setup before they act and those of the teardown before the next case.
class PhysicsTest : public lp::test::EngineFixture {
 protected:
  // The recorder gets the object's name, so its notes can be matched by that name. The body is
  // kinematic to keep gravity from moving the sphere; it stays where a test puts it.
  SceneObject* MakeSphere(const std::string& name, glm::vec3 at, float radius, bool trigger,
                          bool body) {
    SceneObject* o = engine().CreateObject(name);
    o->GetTransform().SetPosition(at);
    auto* c = o->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    if (body) o->AddComponent<lp::Rigidbody>()->isKinematic = true;
    AddRecorder(o, name);
    return o;
  }
  void StepPhysics(int steps = 1) { Step(steps, kStep); }
  // A trigger at the origin and a kinematic body standing well apart.
  void MakePair() {
    // The centres are 5 apart while the radii add up to 1.5, so the pair starts without contact.
    zone = MakeSphere("Zone", {0, 0, 0}, 1.0f, true, false);
    runner = MakeSphere("Runner", {5, 0, 0}, 0.5f, false, true);
    StepPhysics();
    // Drops what was noted during setup, so a test's first reading holds its own events only.
    Take();
  }
  // This only sets the position; an enter or exit is noticed in a later StepPhysics().
  void MoveRunner(glm::vec3 to) { runner->GetTransform().SetPosition(to); }
  // Trigger notes only, in order.
  Events Contacts() {
    Events out;
    // Take() empties the log, so notes of other kinds are dropped here for good, and a second call
    // returns only what came since.
    for (const std::string& e : Take())
      if (e.find(".Enter:") != std::string::npos || e.find(".Exit:") != std::string::npos)
        out.push_back(e);
    return out;
  }
  // The same, sorted: which side of a pair hears first is not part of the contract.
  Events SortedContacts() {
    Events out = Contacts();
    std::sort(out.begin(), out.end());
    return out;
  }

  // MakePair() overwrites both pointers. After lp::Destroy and a step they may point at objects
  // that are gone, so tests that loop build a new pair for each round.
  SceneObject* zone = nullptr;
  SceneObject* runner = nullptr;
};

TEST_F(PhysicsTest, ContactReportsEnterOnceAndExitOnceToBothObjects) {
  MakePair();
  AddRecorder(zone, "Zone2");  // every component of the object hears it
  // Contact needs a distance of at most 1 + 0.5 = 1.5: 1.2 touches, 0.5 still touches, and 1.6 is
  // apart.
  MoveRunner({1.2f, 0, 0});
  StepPhysics();
  EXPECT_EQ(SortedContacts(),
            (Events{"Runner.Enter:Zone", "Zone.Enter:Runner", "Zone2.Enter:Runner"}));
  MoveRunner({0.5f, 0, 0});
  // Several steps in lasting contact must bring no further notes, neither a repeated enter nor an
  // exit.
  StepPhysics(5);
  EXPECT_TRUE(Contacts().empty());
  MoveRunner({1.6f, 0, 0});
  StepPhysics(3);
  EXPECT_EQ(SortedContacts(),
            (Events{"Runner.Exit:Zone", "Zone.Exit:Runner", "Zone2.Exit:Runner"}));
}

// The two spheres overlap in every case, with centres 0.5 apart and radii of 1, so the flags alone
// decide. A report needs at least one trigger and at least one rigidbody in the pair, on either
// side, and a body on a parent counts for the child's collider.
TEST_F(PhysicsTest, ReportedOnlyWithATriggerAndARigidbody) {
  struct Case {
    const char* what;
    bool aTrigger, bTrigger, aBody, bBody, bodyOnParentOfB;
    bool reported;
  };
  const Case cases[] = {
      {"trigger + body", true, false, false, true, false, true},
      {"body on the trigger side", true, false, true, false, false, true},
      {"two triggers, one body", true, true, false, true, false, true},
      {"body on a parent", true, false, false, false, true, true},
      {"no trigger", false, false, true, true, false, false},
      {"no body", true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* a = MakeSphere("A", {0, 0, 0}, 1, c.aTrigger, c.aBody);
    SceneObject* b = MakeSphere("B", {0.5f, 0, 0}, 1, c.bTrigger, c.bBody);
    SceneObject* parent = nullptr;
    if (c.bodyOnParentOfB) {
      parent = engine().CreateObject("Parent");
      parent->AddComponent<lp::Rigidbody>()->isKinematic = true;
      b->GetTransform().SetParent(&parent->GetTransform());
    }
    // The second step would bring out an enter that is wrongly repeated.
    StepPhysics(2);
    const Events contacts = SortedContacts();
    if (c.reported)
      EXPECT_EQ(contacts, (Events{"A.Enter:B", "B.Enter:A"}));
    else
      EXPECT_TRUE(contacts.empty()) << testing::PrintToString(contacts);
    lp::Destroy(a);
    // When B hangs under a parent, destroying the parent is meant to take B along; a leftover B
    // would touch the next case's A.
    lp::Destroy(parent ? parent : b);
    // This step lets the destruction happen, and Take() throws its notes away so they are not
    // counted in the next case.
    StepPhysics();
    Take();
  }
}

TEST_F(PhysicsTest, SwitchingASideOffReportsExitOnce) {
  struct Case {
    // The switches receive the objects as arguments instead of capturing them, because each case
    // builds a new pair and a plain function pointer cannot hold captures.
    const char* what;
    void (*off)(SceneObject* zone, SceneObject* runner);
    void (*on)(SceneObject* zone, SceneObject* runner);  // null: cannot come back
  };
  const Case cases[] = {
      {"trigger collider disabled",
       [](SceneObject* z, SceneObject*) { z->GetComponent<SphereCollider>()->SetEnabled(false); },
       [](SceneObject* z, SceneObject*) { z->GetComponent<SphereCollider>()->SetEnabled(true); }},
      {"runner collider disabled",
       [](SceneObject*, SceneObject* r) { r->GetComponent<SphereCollider>()->SetEnabled(false); },
       [](SceneObject*, SceneObject* r) { r->GetComponent<SphereCollider>()->SetEnabled(true); }},
      {"zone deactivated", [](SceneObject* z, SceneObject*) { z->SetActive(false); },
       [](SceneObject* z, SceneObject*) { z->SetActive(true); }},
      {"runner deactivated", [](SceneObject*, SceneObject* r) { r->SetActive(false); },
       [](SceneObject*, SceneObject* r) { r->SetActive(true); }},
      {"zone destroyed", [](SceneObject* z, SceneObject*) { lp::Destroy(z); }, nullptr},
      {"runner destroyed", [](SceneObject*, SceneObject* r) { lp::Destroy(r); }, nullptr},
      {"runner's body removed",
       [](SceneObject*, SceneObject* r) { lp::Destroy(r->GetComponent<lp::Rigidbody>()); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakePair();
    MoveRunner({0.5f, 0, 0});
    StepPhysics();
    // Makes sure the contact exists, one enter for each side, and drains both notes so that just
    // the exits remain to be read.
    ASSERT_EQ(Contacts().size(), 2u);
    // Taken before the switch because some cases destroy an object. The raw pointers cannot tell
    // that, so each later use asks the weak reference first.
    const lp::Weak<SceneObject> weakZone(zone), weakRunner(runner);
    c.off(zone, runner);
    // Three steps, so that an exit sent again in a later step would be counted as well.
    StepPhysics(3);
    const Events contacts = Contacts();
    // A side still listening hears exactly one exit; a deactivated side hears nothing.
    for (const std::string& e : contacts) EXPECT_NE(e.find(".Exit:"), std::string::npos) << e;
    // The order of the test matters: ActiveInHierarchy() may be called only once the weak
    // reference says the zone still exists.
    if (weakZone && zone->ActiveInHierarchy()) {
      EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "Zone.Exit:Runner"), 1);
    }
    if (weakRunner && runner->ActiveInHierarchy()) {
      EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "Runner.Exit:Zone"), 1);
    }
    if (c.on) {
      // Nothing has moved, so switching the side back on must start the same contact afresh with a
      // new enter for both.
      c.on(zone, runner);
      StepPhysics();
      EXPECT_EQ(SortedContacts(), (Events{"Runner.Enter:Zone", "Zone.Enter:Runner"}));
    }
    // In the destroy cases one side is already gone, so only what still lives is destroyed here.
    if (weakZone) lp::Destroy(zone);
    if (weakRunner) lp::Destroy(runner);
    StepPhysics();
    Take();
  }
}

TEST_F(PhysicsTest, DestroyedSideHearsItsExitBeforeItIsDisabled) {
  zone = MakeSphere("Zone", {0, 0, 0}, 1.0f, true, false);
  // The listener comes before the collider, so it is switched off first.
  runner = engine().CreateObject("Runner");
  AddRecorder(runner, "Runner");
  runner->AddComponent<SphereCollider>();
  runner->AddComponent<lp::Rigidbody>()->isKinematic = true;
  // Runner and zone overlap from the start, so this step begins the contact; the Take() below then
  // removes the enter, leaving the exit and the shutdown notes to be examined.
  StepPhysics();
  Take();
  lp::Destroy(runner);
  StepPhysics();
  const Events all = Take();
  // Turns a note into its position in the log. A missing note gives all.size(), so the ASSERT_EQ
  // below first makes sure that the exit is there before positions are compared.
  const auto at = [&](const std::string& e) {
    return std::find(all.begin(), all.end(), e) - all.begin();
  };
  ASSERT_EQ(std::count(all.begin(), all.end(), "Runner.Exit:Zone"), 1)
      << testing::PrintToString(all);
  EXPECT_EQ(std::count(all.begin(), all.end(), "Zone.Exit:Runner"), 1);
  // The exit must reach the listener while it is still enabled, even though it stands before the
  // collider among the components.
  EXPECT_LT(at("Runner.Exit:Zone"), at("Runner.OnDisable"));
}

TEST_F(PhysicsTest, ColliderDisabledInsideAnEnterCallback) {
  // Whichever side hears the enter first switches the zone off: nobody may then hear an enter
  // after its exit, and each side's enters and exits pair up.
  for (const char* first : {"Zone", "Runner"}) {
    SCOPED_TRACE(first);
    MakePair();
    AddRecorder(zone, "ZoneLate");  // a second listener after the one that switches it off
    SceneObject* switcher = std::string(first) == "Zone" ? zone : runner;
    // The callback gets its own copy of the pointer, so it needs neither the fixture nor its zone
    // member.
    SceneObject* z = zone;
    // The zone's collider goes off in the middle of reporting the enter, when other listeners may
    // not have heard it yet.
    switcher->GetComponent<Recorder>()->onTriggerEnter = [z](lp::Collider&) {
      z->GetComponent<SphereCollider>()->SetEnabled(false);
    };
    MoveRunner({0.5f, 0, 0});
    StepPhysics(3);
    const Events contacts = Contacts();
    // A listener may hear the pair, enter then exit, or nothing at all. For example, ZoneLate may
    // miss the enter when Zone switches off first, but then it must not hear an exit either.
    for (const char* who : {"Zone", "ZoneLate", "Runner"}) {
      const std::string other = std::string(who) == "Runner" ? "Zone" : "Runner";
      const std::string enter = std::string(who) + ".Enter:" + other;
      const std::string exit = std::string(who) + ".Exit:" + other;
      const auto enters = std::count(contacts.begin(), contacts.end(), enter);
      const auto exits = std::count(contacts.begin(), contacts.end(), exit);
      EXPECT_LE(enters, 1) << who;
      EXPECT_EQ(enters, exits) << who << " " << testing::PrintToString(contacts);
      // Without an enter both searches would end at the same place, so the order is compared only
      // when there is one.
      if (enters == 1) {
        EXPECT_LT(std::find(contacts.begin(), contacts.end(), enter) - contacts.begin(),
                  std::find(contacts.begin(), contacts.end(), exit) - contacts.begin());
      }
    }
    // The one that switches must have heard its own enter; otherwise nothing was switched off, and
    // the checks above would also hold for an empty log.
    EXPECT_EQ(std::count(contacts.begin(), contacts.end(),
                         std::string(first) + ".Enter:" + (first[0] == 'Z' ? "Runner" : "Zone")),
              1);
    lp::Destroy(zone);
    lp::Destroy(runner);
    StepPhysics();
    Take();
  }
}

// ---- shapes ----

struct ShapeDesc {
  bool box;
  glm::vec3 position;
  // Angles in degrees: the table below uses 45 for a box standing on its corner.
  glm::vec3 euler;
  glm::vec3 size;  // box size, or (radius, -, -)
  glm::vec3 scale{1.0f};
};

// The shape comes without trigger flag, body or recorder; callers add them, since a contact is
// reported only with a trigger and a body. For a sphere only size.x is read.
SceneObject* MakeShape(lp::Engine& engine, const std::string& name, const ShapeDesc& s) {
  SceneObject* o = engine.CreateObject(name);
  o->GetTransform().SetPosition(s.position);
  o->GetTransform().SetEulerAngles(s.euler);
  o->GetTransform().SetLocalScale(s.scale);
  if (s.box) {
    o->AddComponent<lp::BoxCollider>()->size = s.size;
  } else {
    o->AddComponent<SphereCollider>()->radius = s.size.x;
  }
  return o;
}

TEST_F(PhysicsTest, ShapePairsOverlapExactlyWhenTheyTouch) {
  const glm::vec3 none(0.0f);
  const glm::vec3 unitBox(1.0f);
  // Half of this, about 0.707, is how far a unit box turned by 45 degrees reaches along an axis,
  // against 0.5 when it stands straight.
  const float diagonal = std::sqrt(2.0f);
  struct Case {
    const char* what;
    ShapeDesc a, b;
    bool overlap;
  };
  // Many cases sit where a coarser test would answer wrongly. Spheres at (1.2, 1.2, 1.2) are 2.08
  // apart, over the 2 allowed, though each axis alone is within reach. Scale (3, 1, 1) makes a
  // radius of 0.5 into 1.5, so 1.5 + 0.5 reaches 1.9. The sphere past the corner misses by 0.35 on
  // two axes, 0.495 in all, against a radius of 0.45. The turned boxes at (0.75, 0, 0.75) are 1.06
  // apart along their face normal, where 1 would touch.
  const Case cases[] = {
      {"spheres touching",
       {false, none, none, {1, 0, 0}},
       {false, {1.99f, 0, 0}, none, {1, 0, 0}},
       true},
      {"spheres apart",
       {false, none, none, {1, 0, 0}},
       {false, {1.2f, 1.2f, 1.2f}, none, {1, 0, 0}},
       false},
      {"sphere scaled by its object",
       {false, none, none, {0.5f, 0, 0}, {3, 1, 1}},
       {false, {1.9f, 0, 0}, none, {0.5f, 0, 0}},
       true},
      {"sphere on a box face",
       {true, none, none, unitBox},
       {false, {0, 0, 0.95f}, none, {0.5f, 0, 0}},
       true},
      // Inside the box's bounds but beyond its corner.
      {"sphere past a box corner",
       {true, none, none, unitBox},
       {false, {0.85f, 0.85f, 0}, none, {0.45f, 0, 0}},
       false},
      {"sphere near a turned box's corner",
       {true, none, {0, 45, 0}, unitBox},
       {false, {diagonal / 2 + 0.3f, 0, 0}, none, {0.35f, 0, 0}},
       true},
      {"sphere by a turned box's edge",
       {true, none, {0, 45, 0}, unitBox},
       {false, {0.6f, 0, 0.6f}, none, {0.1f, 0, 0}},
       false},
      {"boxes side by side",
       {true, none, none, unitBox},
       {true, {0.99f, 0, 0}, none, unitBox},
       true},
      {"boxes apart", {true, none, none, unitBox}, {true, {1.01f, 0, 0}, none, unitBox}, false},
      // Bounding boxes overlap, the turned boxes do not.
      {"turned box's corner into a face",
       {true, none, {0, 45, 0}, unitBox},
       {true, {1.15f, 0, 0}, none, unitBox},
       true},
      {"box tipped over onto another",
       {true, none, {45, 0, 0}, unitBox},
       {true, {0, 1.15f, 0}, none, unitBox},
       true},
      {"turned boxes apart",
       {true, none, {0, 45, 0}, unitBox},
       {true, {0.75f, 0, 0.75f}, {0, 45, 0}, unitBox},
       false},
      {"small box beside a long diagonal one",
       {true, none, {0, 0, 45}, {4, 0.2f, 0.2f}},
       {true, {1.0f, -1.0f, 0}, none, {0.2f, 0.2f, 0.2f}},
       false},
      {"long box across a small one",
       {true, none, {0, 0, 45}, {4, 0.2f, 0.2f}},
       {true, {1.0f, 1.0f, 0}, none, {0.2f, 0.2f, 0.2f}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* a = MakeShape(engine(), "A", c.a);
    SceneObject* b = MakeShape(engine(), "B", c.b);
    // Trigger and body are split between the two, which is just enough for a report, so the shapes
    // alone decide the outcome.
    a->GetComponent<lp::Collider>()->isTrigger = true;
    b->AddComponent<lp::Rigidbody>()->isKinematic = true;
    AddRecorder(a, "A");
    StepPhysics();
    // Only A has a recorder, so a touching pair leaves exactly one such note.
    EXPECT_EQ(CountOf("A.Enter:B"), c.overlap ? 1u : 0u);
    lp::Destroy(a);
    lp::Destroy(b);
    StepPhysics();
    Take();
  }
}

// Each row turns one condition away from the falling one: a body falls when it is not kinematic,
// uses gravity and is enabled. None of the objects has a collider, so they can share one starting
// place.
TEST_F(PhysicsTest, GravityBodiesFallAndOthersStay) {
  struct Case {
    const char* what;
    bool kinematic, gravity, enabled;
    bool falls;
  };
  const Case cases[] = {{"gravity body", false, true, true, true},
                        {"kinematic", true, true, true, false},
                        {"no gravity", false, false, true, false},
                        {"disabled body", false, true, false, false}};
  std::vector<SceneObject*> objects;
  for (const Case& c : cases) {
    SceneObject* o = engine().CreateObject(c.what);
    auto* body = o->AddComponent<lp::Rigidbody>();
    body->isKinematic = c.kinematic;
    body->useGravity = c.gravity;
    body->SetEnabled(c.enabled);
    objects.push_back(o);
  }
  StepPhysics(50);  // one second
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const float y = objects[i]->GetTransform().Position().y;
    // With 50 steps of 0.02 s, adding up speed and then position gives about 5.00 or 4.81,
    // depending on which is updated first, against the exact 4.905. The tolerance of 0.15 takes
    // either. The others must not move at all, hence the exact comparison.
    if (cases[i].falls)
      EXPECT_NEAR(y, -0.5f * 9.81f, 0.15f);  // half g t squared, give or take the stepping
    else
      EXPECT_EQ(y, 0.0f);
  }
}

// ---- the sweep ----

// Independent overlap tests for the reference: separating axes for everything, on shapes grown or
// shrunk by `pad` so that pairs too close to call can be left out.
struct RefShape {
  bool box;
  glm::vec3 center;
  // The columns are the box's own directions in world space. They must be of unit length and at
  // right angles, because RefOverlap uses the transpose as the inverse.
  glm::mat3 axes{1.0f};
  glm::vec3 half{0.0f};
  float radius = 0;
  // These two have no default, so a RefShape has to be created with braces to start them at false.
  bool trigger, body;
};

bool RefOverlap(const RefShape& a, const RefShape& b, float pad) {
  // Both radii change by pad, hence twice the pad. A negative pad shrinks the shapes.
  if (!a.box && !b.box) return glm::length(a.center - b.center) <= a.radius + b.radius + 2 * pad;
  if (a.box != b.box) {
    const RefShape& box = a.box ? a : b;
    const RefShape& ball = a.box ? b : a;
    // Turns the ball's centre into the box's own space, where the box is aligned with the axes and
    // its nearest point is found by clamping each coordinate. A centre inside the box clamps to
    // itself and gives distance 0, an overlap.
    const glm::vec3 local = glm::transpose(box.axes) * (ball.center - box.center);
    const glm::vec3 halfPadded = box.half + glm::vec3(pad);
    const glm::vec3 nearest = glm::clamp(local, -halfPadded, halfPadded);
    return glm::length(local - nearest) <= ball.radius + pad;
  }
  // Two boxes are apart exactly when some axis separates them, and these 15 are enough to try:
  // three face directions of each box and the nine cross products of their edges.
  std::vector<glm::vec3> axes;
  for (int i = 0; i < 3; ++i) {
    axes.push_back(a.axes[i]);
    axes.push_back(b.axes[i]);
    for (int j = 0; j < 3; ++j) axes.push_back(glm::cross(a.axes[i], b.axes[j]));
  }
  const glm::vec3 d = b.center - a.center;
  for (glm::vec3 axis : axes) {
    const float len = glm::length(axis);
    // Parallel edges give a cross product of almost zero, which has no usable direction; dividing
    // by its length would ruin the test. The face directions cover that case.
    if (len < 1e-5f) continue;
    axis /= len;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      // Adds up how far each box reaches from its centre along this axis. The axis has unit length
      // by now, so pad and distances are in the same measure.
      ra += std::abs(glm::dot(a.axes[i], axis)) * (a.half[i] + pad);
      rb += std::abs(glm::dot(b.axes[i], axis)) * (b.half[i] + pad);
    }
    // One axis with a gap between the two projections proves the boxes apart; an overlap needs all
    // axes to agree.
    if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

// Colliders of two crowds (tags whose carriers ignore each other) mixed with untagged ones, so
// that pairs across crowds and with the rest are found by the sweeps between lists.
TEST_F(PhysicsTest, SweepAlongZFindsTheSamePairsAsBruteForce) {
  // A fixed seed gives the same layout in each run. Adding or reordering random calls below
  // changes the whole layout.
  lp::Random::InitState(20240611);
  lp::Physics::IgnoreCollisionsWithin("crowdA");
  lp::Physics::IgnoreCollisionsWithin("crowdB");
  // The position in this list is what tagOf stores: 1 and 2 are the crowds, while two carriers of
  // "other" do meet, since that tag was not registered.
  const char* const kTags[] = {"", "crowdA", "crowdB", "other"};
  const int count = 400;
  std::vector<RefShape> ref;
  std::vector<int> tagOf;
  for (int i = 0; i < count; ++i) {
    RefShape r{};
    r.box = lp::Random::Value() < 0.5f;
    r.center = {lp::Random::Range(-3.0f, 3.0f), lp::Random::Range(-1.0f, 1.0f),
                lp::Random::Range(0.0f, 150.0f)};
    // Mostly small, a few long ones reaching far along z, so a sweep that stops early misses.
    const float reach = lp::Random::Value() < 0.05f ? 12.0f : 1.0f;
    ShapeDesc desc{r.box, r.center, {}, {}};
    if (r.box) {
      desc.euler = {lp::Random::Range(0.0f, 360.0f), lp::Random::Range(0.0f, 360.0f),
                    lp::Random::Range(0.0f, 360.0f)};
      desc.size = {lp::Random::Range(0.2f, 1.5f), lp::Random::Range(0.2f, 1.5f),
                   lp::Random::Range(0.2f, 1.5f) * reach};
    } else {
      // A long-reaching sphere gets up to 0.8 * 4 = 3.2 as its radius, while a long box reaches up
      // to 1.5 * 12 = 18 along its own z.
      desc.size = {lp::Random::Range(0.1f, 0.8f) * (reach > 1 ? 4.0f : 1.0f), 0, 0};
    }
    r.trigger = lp::Random::Value() < 0.5f;
    r.body = lp::Random::Value() < 0.3f;
    SceneObject* o = MakeShape(engine(), std::to_string(i), desc);
    // The value indexes kTags, so it has to stay within 0 to 3.
    tagOf.push_back(static_cast<int>(lp::Random::Range(0, 4)));
    o->SetTag(kTags[tagOf.back()]);
    o->GetComponent<lp::Collider>()->isTrigger = r.trigger;
    if (r.body) o->AddComponent<lp::Rigidbody>()->isKinematic = true;
    // The recorder is named by the index, which the code below reads back out of the notes as a
    // number.
    AddRecorder(o, std::to_string(i));
    // The rotation is read back from the transform instead of being computed from the angles, so
    // the reference does not depend on the order in which they are applied.
    r.axes = glm::mat3_cast(o->GetTransform().Rotation());
    r.half = r.box ? desc.size * 0.5f : glm::vec3(0.0f);
    // Set for boxes too, where it means nothing; RefOverlap reads the radius of spheres only.
    r.radius = desc.size.x;
    ref.push_back(r);
  }
  StepPhysics();

  std::set<std::pair<int, int>> expected, unsure;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      const RefShape& a = ref[static_cast<size_t>(i)];
      const RefShape& b = ref[static_cast<size_t>(j)];
      // The same rule as for the real contacts: a trigger on at least one side and a body on at
      // least one side.
      if (!(a.trigger || b.trigger) || !(a.body || b.body)) continue;
      const int tagA = tagOf[static_cast<size_t>(i)], tagB = tagOf[static_cast<size_t>(j)];
      if (tagA == tagB && (tagA == 1 || tagA == 2)) continue;  // one crowd
      // A pair that overlaps both grown and shrunk is a sure contact. If the answers differ, the
      // surfaces are within about a thousandth of touching, where rounding could decide, so the
      // pair goes to unsure.
      const bool grown = RefOverlap(a, b, 1e-3f), shrunk = RefOverlap(a, b, -1e-3f);
      if (grown && shrunk) expected.insert({i, j});
      if (grown != shrunk) unsure.insert({i, j});
    }
  std::set<std::pair<int, int>> found;
  for (const std::string& e : events) {
    const size_t dot = e.find(".Enter:");
    if (dot == std::string::npos) continue;
    // ".Enter:" is seven characters long, so "12.Enter:40" gives 12 and 40.
    const int a = std::stoi(e.substr(0, dot)), b = std::stoi(e.substr(dot + 7));
    // Both sides report a contact; with the smaller index first, the two notes fall together into
    // one pair.
    found.insert({std::min(a, b), std::max(a, b)});
  }
  // Unsure pairs are not in expected, so they are taken out of the found ones as well, and either
  // answer passes.
  for (const auto& p : unsure) found.erase(p);
  ASSERT_GT(expected.size(), 20u);  // the layout is dense enough to mean something
  // Comparing whole sets catches missed pairs as well as extra ones.
  EXPECT_EQ(found, expected);
}

// A crowd is decided by the tag an object carries at each step: a member leaving the crowd meets
// the others from the next step on, and hears its exits when it joins again.
TEST_F(PhysicsTest, ObjectsOfOneCrowdMeetOnlyOnceTheyLeaveIt) {
  lp::Physics::IgnoreCollisionsWithin("member");
  SceneObject* a = MakeSphere("A", {0, 0, 0}, 0.5f, true, true);
  SceneObject* b = MakeSphere("B", {0, 0, 0.5f}, 0.5f, true, true);
  a->SetTag("member");
  b->SetTag("member");
  // The spheres overlap and both are triggers with bodies, so their shared tag is the only thing
  // that keeps them silent.
  StepPhysics(2);
  EXPECT_TRUE(Contacts().empty());
  b->SetTag("loose");
  StepPhysics();
  EXPECT_EQ(SortedContacts(), (Events{"A.Enter:B", "B.Enter:A"}));
  b->SetTag("member");
  // Neither object has moved; rejoining the crowd alone must end the contact for both.
  StepPhysics();
  EXPECT_EQ(SortedContacts(), (Events{"A.Exit:B", "B.Exit:A"}));
}

// A collider of a shape the physics does not know takes part in no contact; read as a box it
// would be a size read from memory that is not there.
class UnknownShapeCollider final : public lp::Collider {};

TEST_F(PhysicsTest, ColliderOfAnUnknownShapeMeetsNothing) {
  zone = MakeSphere("Zone", {0, 0, 0}, 1.0f, true, false);
  SceneObject* odd = engine().CreateObject("Odd");
  // The object stands inside the zone and has a body, and the zone is a trigger, so everything but
  // the shape speaks for a contact.
  odd->AddComponent<UnknownShapeCollider>();
  odd->AddComponent<lp::Rigidbody>()->isKinematic = true;
  AddRecorder(odd, "Odd");
  StepPhysics(3);
  EXPECT_TRUE(Contacts().empty());
}

// The sweep starts each step from the last step's order along z, so shapes that overtake each
// other, a few places or the whole row at once, must still meet exactly the ones they touch.
TEST_F(PhysicsTest, ShapesThatOvertakeEachOtherBetweenStepsMeetExactlyWhatTheyTouch) {
  constexpr int kCount = 30;
  // Gates are 2 apart and the radii add up to 0.8, so a runner on the track touches the gate at
  // its own z and no other.
  auto gateZ = [](int gate) { return 2.0f * static_cast<float>(gate); };
  std::vector<SceneObject*> runners;
  for (int i = 0; i < kCount; ++i) {
    MakeSphere("G" + std::to_string(i), {0, 0, gateZ(i)}, 0.4f, true, false);
    // Runners wait at x = 5, clear of the gates. They have bodies but no triggers, and gates the
    // reverse, so two runners or two gates report nothing between them, whatever places they take.
    runners.push_back(MakeSphere("R" + std::to_string(i), {5, 0, gateZ(i)}, 0.4f, false, true));
  }
  StepPhysics();
  Take();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; kCount is a compile-time constant
    // and can be used in them all the same.
    int (*gateOf)(int runner);  // -1: off the track, touching nothing
  };
  // Each layout starts from the one before it. From "one gate ahead" to "the row reversed" nearly
  // everyone changes gates, but runner 14 stays at gate 15 (14 + 1 and 29 - 14), so no note is
  // expected from it.
  const Case cases[] = {
      {"each on its own gate", [](int i) { return i; }},
      {"one gate ahead", [](int i) { return (i + 1) % kCount; }},
      {"the row reversed", [](int i) { return kCount - 1 - i; }},
      {"seven gates ahead", [](int i) { return (i + 7) % kCount; }},
      {"all off the track", [](int) { return -1; }},
      {"reversed again", [](int i) { return kCount - 1 - i; }},
  };
  // The gate each runner stood at after the previous case, with -1 for none, from which the
  // expected exits follow.
  std::vector<int> at(kCount, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events expected;
    for (int i = 0; i < kCount; ++i) {
      const int gate = c.gateOf(i);
      const std::string r = "R" + std::to_string(i);
      // A change of gate is one exit and one enter in the same step. Coming from off the track
      // there is no exit, going off it there is no enter, and staying put gives neither.
      if (at[static_cast<size_t>(i)] != gate && at[static_cast<size_t>(i)] >= 0)
        expected.push_back(r + ".Exit:G" + std::to_string(at[static_cast<size_t>(i)]));
      if (at[static_cast<size_t>(i)] != gate && gate >= 0)
        expected.push_back(r + ".Enter:G" + std::to_string(gate));
      at[static_cast<size_t>(i)] = gate;
      runners[static_cast<size_t>(i)]->GetTransform().SetPosition(
          gate >= 0 ? glm::vec3(0, 0, gateZ(gate)) : glm::vec3(5, 0, gateZ(i)));
    }
    StepPhysics();
    Events heard;
    // Gates report the same contacts from their side; only the runners' notes are kept, as
    // expected holds no others.
    for (const std::string& e : SortedContacts())
      if (e[0] == 'R') heard.push_back(e);
    // The heard notes are already sorted as text, with "R10" before "R2", so the expected ones
    // need the same order to compare equal.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
  }
}

}  // namespace
