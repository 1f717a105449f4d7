// Track loading.
#include "runner/GameSceneManager.h"

#include "core/G.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "runner/LevelGenerator.h"

namespace {

// How far before the finish's middle the chain's front is when it enters: half the finish
// trigger's depth and a member's radius.
constexpr float kFinishApproach = 1.0f;

lp::SceneObject* FindTagged(lp::SceneObject& root, std::string_view tag) {
  if (root.CompareTag(tag)) return &root;
  for (lp::Transform* child : root.GetTransform().Children())
    if (lp::SceneObject* found = FindTagged(child->Owner(), tag)) return found;
  return nullptr;
}

constexpr const char* kEndName = "EndPos";

// The first active object named "EndPos" outside `track`, depth-first from the roots as
// FindObject looks: a staged finale's track names its own stage point so, and that one must stay
// where the finale walks to.
lp::SceneObject* FindEndOutside(lp::SceneObject& o, const lp::SceneObject* track) {
  if (&o == track || !o.ActiveInHierarchy()) return nullptr;
  if (o.Name() == kEndName) return &o;
  for (lp::Transform* child : o.GetTransform().Children())
    if (lp::SceneObject* found = FindEndOutside(child->Owner(), track)) return found;
  return nullptr;
}

lp::SceneObject* FindSceneEnd(const lp::SceneObject* track) {
  for (lp::SceneObject* root : lp::Engine::Get().Roots())
    if (lp::SceneObject* found = FindEndOutside(*root, track)) return found;
  return nullptr;
}

// The progress bar measures the way to "EndPos"; put there, where the chain's front enters the
// finish, the bar is full at the finish on a track of any length.
void PlaceEndAtFinish(lp::SceneObject& end, lp::SceneObject& track) {
  lp::SceneObject* finish = FindTagged(track, G::Tag::FINISH);
  if (!finish) return;
  const lp::Transform& f = finish->GetTransform();
  end.GetTransform().SetPosition(f.Position() - f.Forward() * kFinishApproach);
}

}  // namespace

void GameSceneManager::InitSceneModel(std::string_view pathName) {
  lp::Transform* parent = plane ? &plane->GetTransform() : nullptr;
  TakeTrack(lp::Instantiate(pathName, parent), pathName);
}

void GameSceneManager::InitGeneratedLevel(int32_t level) {
  lp::Transform* parent = plane ? &plane->GetTransform() : nullptr;
  const std::string name = LevelGenerator::TrackName(level);
  TakeTrack(lp::InstantiateDocument(LevelGenerator::TrackFor(level), name, parent), name);
}

void GameSceneManager::TakeTrack(lp::SceneObject* track, std::string_view pathName) {
  endPos = FindSceneEnd(track);
  if (!track) return;  // Instantiate has named the missing template; the level has no track
  trackPaths.clear();
  for (lp::BezierPath* path : track->GetComponentsInChildren<lp::BezierPath>())
    trackPaths.push_back(path);
  if (trackPaths.empty())
    lp::Debug::LogError("track '" + std::string(pathName) + "' holds no active spline path");
  finish = FindTagged(*track, G::Tag::FINISH);
  for (auto& weak : trackPaths) {
    lp::BezierPath* path = weak.Get();
    pathTotalLength += path->Length();
    if (auto* road = path->GetComponent<lp::RoadMeshCreator>()) road->TriggerUpdate();
  }
  if (lp::SceneObject* end = endPos.Get()) PlaceEndAtFinish(*end, *track);
}

LP_REGISTER_COMPONENT(GameSceneManager, LP_FIELD(GameSceneManager, plane));
