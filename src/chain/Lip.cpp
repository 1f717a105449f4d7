// Member and loose-lip behaviour: following, joining, waters, gates, food and the hop.
#include "chain/Lip.h"

#include <algorithm>
#include <memory>

#include "chain/BrandDoor.h"
#include "chain/FloatHeart.h"
#include "chain/GoodWater.h"
#include "chain/Ingredient.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/GameFlow.h"
#include "platform/asset_limits.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/Player.h"
#include "services/AudioManager.h"
#include "services/GameHaptics.h"

namespace {

// Runs a lip according to its tag. OnTriggerEnter sends a member's touch to MemberReaction, while
// a loose lip touched by a member goes through Join, which picks a target, takes the member tag
// and enters the chain's list. Waters and gates change hearts through HeartNumMath, which stores
// the sum, shows the label and refreshes the counter. The flags isfail and cream carry one
// reaction's result to a later gate or to the finish. Start has to find the chain before a loose
// lip can join.
std::string BadTexture() {
  const PlayState* state = GameFlow::State();
  return state ? state->badTexture : std::string();
}

// The level's food piece of this index, or null past the scene's list.
const lp::Template* FoodTemplate(size_t index) {
  const PlayState* state = GameFlow::State();
  if (!state || index >= state->foodObjs.size()) return nullptr;
  return &state->foodObjs[index];
}

}  // namespace

// Gives the lip one heart and finds the chain that Join and Change_Information use. A material the
// scene supplies is kept; otherwise the lip takes a copy to put its own textures on.
void Lip::Start() {
  OneHeartNum = 1;
  model = GameFlow::Part(&PlayState::model);
  if (!tempMaterial) tempMaterial = lp::CopyMaterialOf(mainRender.Get());
  if (!tempBadMaterial) tempBadMaterial = lp::CopyMaterialOf(badRender.Get());
}

void Lip::LateUpdate() { movelate(); }

// Closes a share of the gap to the aim each frame, during the Play phase. With moveSpeed 12 and a
// 0.02 s frame, t is 0.24, so a gap of 10 shrinks by 2.4.
void Lip::movelate() {
  if (!GameFlow::InPhase(GamePhase::Play) || !startmove) return;
  lp::SceneObject* followed = target.Get();
  if (!followed) return;
  glm::vec3 aim = followed->GetTransform().Position();
  aim.z += Trans_Z;
  // Unclamped, a 0.1 s frame would give t = 1.2 and carry the lip past its aim; at 1 it lands
  // exactly on it.
  const float t = std::clamp(lp::Time::DeltaTime() * moveSpeed, 0.0f, 1.0f);
  lp::Transform& self = GetTransform();
  const glm::vec3 p = self.Position();
  self.SetPosition(p + (aim - p) * t);
}

void Lip::OnTriggerEnter(lp::Collider& other) {
  if (Owner().CompareTag(G::Tag::LIP)) {
    MemberReaction(other);
    return;
  }
  // When a member and a loose lip meet, the loose one's call does the joining; MemberReaction has
  // no case for a loose lip.
  if (other.Owner().CompareTag(G::Tag::LIP) && Owner().CompareTag(G::Tag::LIPELSE)) Join();
}

namespace {
// A water's or gate's value has been read once the chain is in it; left up, it would stand over
// the heart counter and the members' own labels.
void HideValueSign(lp::SceneObject& trackObject) {
  // Looks at direct children alone, so a "Value" object nested deeper stays visible.
  for (lp::Transform* child : trackObject.GetTransform().Children())
    if (child->Owner().Name() == "Value") child->Owner().SetActive(false);
}
}  // namespace

void Lip::MemberReaction(lp::Collider& other) {
  lp::SceneObject& o = other.Owner();
  if (o.CompareTag(G::Tag::GOOGWATER)) {
    HideValueSign(o);
    DrinkGoodWater(other);
  } else if (o.CompareTag(G::Tag::OBSWATER)) {
    HideValueSign(o);
    DrinkBadWater();
  } else if (o.CompareTag(G::Tag::BRAND)) {
    HideValueSign(o);
    PassGate(other);
  } else if (o.CompareTag(G::Tag::FINISH)) {
    ReachFinish(other);
  }
  // A cover is touched without a reaction: its bonus comes through True_Cover or a gate.
}

void Lip::DrinkGoodWater(lp::Collider& water) {
  True_Change(water);
  True_Red();
  GameHaptics::Vibrate();
  PlayGameSound(Sound::kGood);
}

void Lip::DrinkBadWater() {
  GameHaptics::DeviceVibrate();
  PlayGameSound(Sound::kBad);
  True_Bug();
}

// A gate pays its hearts, clears the bad water's mark and stacks the gate's food on the member.
void Lip::PassGate(lp::Collider& gate) {
  GameHaptics::Vibrate();
  PlayGameSound(Sound::kGate);
  auto* door = gate.Owner().GetComponent<BrandDoor>();
  static const std::vector<lp::MaterialPtr> kNone;
  True_Brand(door ? door->brandMaterialBody : kNone, door ? door->brandMaterialCover : kNone);
  if (lp::ParticleSystem* effect = fx.Get()) effect->Play();
  isfail = false;
  ShowBug(false);
  // A gate without a BrandDoor still pays its hearts and cures; GenerateFoodType then adds no
  // piece.
  GenerateFoodType(gate);
}

// The first member at the finish hands the run to the finale its first child names; the trigger
// goes off so the rest of the chain does not end the level again.
void Lip::ReachFinish(lp::Collider& finish) {
  finish.SetEnabled(false);
  lp::SceneObject& o = finish.Owner();
  lp::Transform* first = o.GetTransform().GetChild(0);
  if (!first) lp::Debug::LogError("finish '" + o.Name() + "' has no child to tell its finale");
  // A finish without a child still ends the run, just with no finale named.
  if (GameFlow* flow = GameFlow::Live()) flow->GameEnd(first ? &first->Owner() : nullptr);
}

// Without a chain the lip stays loose with its collider untouched. Otherwise the collider goes off
// until Change_Information has set the member tag, so a second touch cannot start another join.
void Lip::Join() {
  ModelList* chain = model.Get();
  if (!chain) return;
  if (auto* collider = GetComponent<lp::Collider>()) collider->SetEnabled(false);
  // The count is taken before addLip puts this lip in the list: with 3 members i is 3, and
  // InitTarget follows index 2, the last one.
  StartRoutine(InitTarget(chain->Count()), "InitTarget");
  StartRoutine(Change_Information(), "Change_Information");
}

lp::Routine Lip::InitTarget(int32_t i) {
  ModelList* chain = model.Get();
  if (Lip* last = chain ? chain->At(i - 1) : nullptr) {
    target = &last->Owner();
  } else {
    // An empty chain has no last member: take the head's place behind the runner instead.
    Player* runner = GameFlow::Part(&PlayState::player);
    target = runner ? runner->target : lp::Weak<lp::SceneObject>();
  }
  startmove = true;
  co_await lp::NextFrame();
}

lp::Routine Lip::Change_Information() {
  showFloatheart(&Owner(), "+1");
  PlayGameSound(Sound::kPick);
  if (ModelList* chain = model.Get()) GetTransform().SetParent(&chain->GetTransform(), true);
  // The tag changes before the collider comes back on, so the next contact is answered as a
  // member's.
  Owner().SetTag(G::Tag::LIP);
  if (auto* body = GetComponent<lp::Rigidbody>()) body->isKinematic = false;
  if (auto* collider = GetComponent<lp::Collider>()) collider->SetEnabled(true);
  // Comes last, because addLip refreshes the heart counter and starts the growing wave at the
  // newest member, which is this lip.
  if (ModelList* chain = model.Get()) chain->addLip(this);
  co_await lp::NextFrame();
}

void Lip::True_Change(lp::Collider& other) {
  auto* water = other.Owner().GetComponent<GoodWater>();
  // Makes the copy here if none exists yet, since the next line writes through the pointer.
  if (!tempMaterial) tempMaterial = lp::CopyMaterialOf(mainRender.Get());
  tempMaterial->SetTexture("_DiffuseTex", water ? water->changeTexture : std::string());
  if (lp::MeshRenderer* renderer = mainRender.Get()) renderer->material = tempMaterial;
}

// Cures as well as heals: with isfail off this member no longer fails the finish, and cream stays
// set for a later gate's bonus.
void Lip::True_Red() {
  isfail = false;
  cream = true;
  HeartNumMath(rednum);
  ShowBug(false);
}

// Clearing cream means the next gate pays no cover bonus unless good water comes first.
void Lip::True_Bug() {
  isfail = true;
  cream = false;
  HeartNumMath(bugnum);
  ShowBug(true);
  if (lp::SceneObject* marker = bug.Get())
    lp::Tweens::Scale(marker->GetTransform(), 0.8f, 0.3f).SetEase(lp::Ease::OutSine);
  if (!tempBadMaterial) tempBadMaterial = lp::CopyMaterialOf(badRender.Get());
  tempBadMaterial->SetTexture("_DiffuseTex", BadTexture());
  if (lp::MeshRenderer* renderer = badRender.Get()) renderer->material = tempBadMaterial;
}

void Lip::True_Brand(const std::vector<lp::MaterialPtr>& /*BrandB*/,
                     const std::vector<lp::MaterialPtr>& /*BrandC*/) {
  // The bonus is a second, separate change with its own label: with the default values and both
  // flags set, 3 hearts become 5, then 7.
  HeartNumMath(brandnum);
  if (cream && isbrandend) HeartNumMath(covernum);
}

void Lip::True_Cover() { HeartNumMath(covernum); }

void Lip::HeartNumMath(int32_t num) {
  // std::to_string writes the minus sign itself, so just positive numbers need a sign put in
  // front.
  const std::string label = (num >= 1 ? "+" : "") + std::to_string(num);
  int32_t sum = OneHeartNum + num;
  if (sum < 0) sum = 1;
  // Caps the member at 10: 8 hearts and +5 make 13, stored as 10, while the label still reads
  // "+5".
  OneHeartNum = std::min(sum, 10);
  showFloatheart(&Owner(), label);
  Sign::RefreshCounter();
}

void Lip::showFloatheart(lp::SceneObject* pos, const std::string& num) {
  if (!pos) return;
  // Beside the member rather than over it: the heart counter floats over the chain's middle.
  ShowFloatLabel(pos, pos->GetTransform().Position() + glm::vec3(1.3f, 1, 0), num);
}

void Lip::ShowBug(bool shown) {
  if (lp::SceneObject* marker = bug.Get()) marker->SetActive(shown);
}

// Creates the gate's piece and sets it on top of the stack. Nothing is added when the gate has no
// BrandDoor or SwitchFoodType gives no piece.
void Lip::GenerateFoodType(lp::Collider& other) {
  auto* door = other.Owner().GetComponent<BrandDoor>();
  if (!door) return;
  lp::SceneObject* piece = SwitchFoodType(door->foodType);
  if (!piece) return;
  lp::SceneObject* stack = foodBody.Get();
  if (!stack) {
    lp::Debug::LogError("lip '" + Owner().Name() + "' has no food stack; the piece is dropped");
    // The piece already exists at this point, so it must be destroyed or it would stay in the
    // scene without a stack.
    lp::Destroy(piece);
    return;
  }
  lp::Transform& s = stack->GetTransform();
  lp::Transform& p = piece->GetTransform();
  p.SetParent(&s, true);
  lp::Tweens::Scale(p, 2.0f, 0.2f);
  // Counted after SetParent, so the new piece is included: it is child n - 1, and the one it rests
  // on is n - 2.
  const int n = s.ChildCount();
  lp::Transform* below = s.GetChild(n - 2);
  const float y = below ? below->LocalPosition().y : 0.0f;
  auto* ingredient = piece->GetComponent<Ingredient>();
  const float h = ingredient ? ingredient->m_height : 0.0f;
  // The piece's own height is added to the local height of the one below: on a base at 0, pieces
  // of height 0.1 sit at 0.1, then 0.2.
  p.SetLocalPosition({0, y + h, 0});
}

// An index outside 0 to 7 quietly gives no piece. One inside that range but past the scene's list
// is logged, since the level then lacks a template.
lp::SceneObject* Lip::SwitchFoodType(FoodType foodType) {
  const auto index = static_cast<int32_t>(foodType);
  if (index < 0 || index > 7) return nullptr;
  const lp::Template* food = FoodTemplate(static_cast<size_t>(index));
  if (!food) {
    lp::Debug::LogError("no food template for food type " + std::to_string(index));
    return nullptr;
  }
  return lp::Instantiate(*food);
}

void Lip::ShangeSugerMesh() {
  if (lp::MeshFilter* sugar = sugarBody.Get()) sugar->Owner().SetActive(true);
}

// The straight part stops at `end` once t passes 1, but the arc term uses the raw t.
glm::vec3 Lip::Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t) {
  glm::vec3 p = start + (end - start) * std::clamp(t, 0.0f, 1.0f);
  // The arc adds nothing at t = 0 and t = 1 and exactly `height` at 0.5: for height 0.5, 4 * (0.25
  // - 0.125) = 0.5. Past 1 it turns negative, so an elastic ease dips the lip below its landing
  // point before it settles.
  p.y += 4 * (height * t - height * t * t);
  return p;
}

// Hops the lip to a point 4 further along z and slightly lower. The landing point is fixed at the
// call, whereas the start's position is read again at each step.
void Lip::jumpsportClick(lp::SceneObject* start, float height, float time) {
  if (!start) return;
  const glm::vec3 s = start->GetTransform().Position();
  // Drifts toward the middle of the track: from x = 2 the landing x lies between 1 and 2, from x =
  // -2 between -2 and -1.
  const float r = s.x > 0 ? lp::Random::Range(-1.0f, 0.0f) : lp::Random::Range(0.0f, 1.0f);
  const glm::vec3 aim(s.x + r, s.y - 0.2f, s.z + 4);
  // The tween's progress is shared by the getter and the setter and must outlive this call, hence
  // the heap value.
  auto v = std::make_shared<float>(0.0f);
  // Weak, because either object may be destroyed while the tween runs; the step then does nothing.
  lp::Weak<lp::SceneObject> from(start);
  lp::Weak<lp::SceneObject> self(&Owner());
  lp::Tweens::Float(
      &Owner(), [v] { return *v; },
      [v, from, self, aim, height](float value) {
        *v = value;
        lp::SceneObject* f = from.Get();
        lp::SceneObject* me = self.Get();
        if (!f || !me) return;
        me->GetTransform().SetPosition(Parabola(f->GetTransform().Position(), aim, height, value));
      },
      1.0f, time)
      .SetEase(lp::Ease::OutElastic);
}

// Hearts a lip counts or changes by: bounded, so no sum of them can overflow.
constexpr int32_t kCount = lp::AssetLimits::kMaxCount;
// OneHeartNum and model are not listed: Start sets both, so a value from the scene would be
// overwritten.
LP_REGISTER_COMPONENT(Lip, LP_FIELD(Lip, bug), LP_FIELD(Lip, cover), LP_FIELD(Lip, foodBody),
                      LP_FIELD(Lip, brand), LP_FIELD(Lip, target), LP_FIELD(Lip, Trans_Z),
                      LP_FIELD(Lip, moveSpeed), LP_FIELD(Lip, rotateSpeed), LP_FIELD(Lip, cream),
                      LP_FIELD(Lip, isbrandend), LP_FIELD(Lip, startmove), LP_FIELD(Lip, isfail),
                      LP_FIELD(Lip, fx), LP_FIELD(Lip, lipbody), LP_FIELD(Lip, lipcover),
                      LP_FIELD(Lip, goodBody), LP_FIELD(Lip, badBody), LP_FIELD(Lip, sugarBody),
                      LP_FIELD(Lip, mainRender), LP_FIELD(Lip, badRender),
                      LP_FIELD(Lip, tempMaterial), LP_FIELD(Lip, tempBadMaterial),
                      LP_BOUNDED_FIELD(Lip, rednum, -kCount, kCount),
                      LP_BOUNDED_FIELD(Lip, bugnum, -kCount, kCount),
                      LP_BOUNDED_FIELD(Lip, covernum, -kCount, kCount),
                      LP_BOUNDED_FIELD(Lip, brandnum, -kCount, kCount));
// No flow of the game calls these two; content may, through a scene event.
LP_REGISTER_METHODS(Lip, LP_METHOD(Lip, True_Cover), LP_METHOD(Lip, ShangeSugerMesh));
