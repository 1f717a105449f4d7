// The level checker. Works on the JSON alone, expanding template instances the way the scene
// loader does (the instance's components set fields on the template's, its children join the
// template's), so a broken level is found without building or playing it.
#include "app/level_check.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>

#include "app/level_play.h"
#include "platform/component_registry.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "platform/spline_math.h"
#include "runner/LevelGenerator.h"

namespace lipchain {
namespace {

using nlohmann::json;

constexpr float kTolerance = 0.01f;  // metres: rounding in hand-written positions
constexpr float kMaxHeight = 1.0f;   // how far above or below the road a track object may sit

// Names the game looks up while a level plays; each must be in the track or the play scene.
// "OneCube" is asked for by the cube-tower finale only.
constexpr const char* kNamedObjects[] = {"Box", "CameraSpace", "EndPos", "HeartSmall", "Red"};
// The empty string is in the set so that untagged objects pass.
const std::set<std::string>& KnownTags() {
  static const std::set<std::string> tags{"",          "lip",   "lipelse", "finish", "obswater",
                                          "goodwater", "cover", "brand",   "end",    "end0",
                                          "end1",      "end2",  "knife"};
  return tags;
}
const std::set<std::string>& FinaleKinds() {
  static const std::set<std::string> kinds{"end0", "end1", "end2"};
  return kinds;
}

// Formats a number for a message with one decimal, so 12.34 becomes "12.3".
std::string Fixed(float v) {
  std::ostringstream s;
  s.precision(1);
  s << std::fixed << v;
  return s.str();
}

// A track object as the checker sees it once its template is folded in.
struct Node {
  std::string name;
  std::string tag;
  std::string file;        // the file whose JSON this node was written in
  std::string jsonPath;    // inside that file
  std::string objectPath;  // in the track
  glm::vec3 position{0};   // world, from the positions of its ancestors (no rotations)
  glm::vec3 scale{1};
  // Points into the parsed track or into a template kept in templates_, so that JSON must outlive
  // the node.
  const json* along = nullptr;
  // Two components of the same type on one object share an entry, the later one's fields written
  // over the earlier one's.
  std::map<std::string, json> components;  // by type, instance fields over template fields
  std::vector<Node> children;
};

// Gives null both for a missing key and for a value that is not an object, so callers can look a
// key up without testing the type first. The pointer lives as long as the JSON it points into.
const json* Field(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Accepts three numbers or a single one for all axes: 2 reads as (2, 2, 2). The result is false
// for other shapes, which lets the caller turn to a template's value or keep its default.
bool ReadVec3(const json* j, glm::vec3& out) {
  if (j == nullptr) return false;
  if (j->is_number()) {
    out = glm::vec3(j->get<float>());
    return true;
  }
  if (!j->is_array() || j->size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!(*j)[i].is_number()) return false;
    out[static_cast<int>(i)] = (*j)[i].get<float>();
  }
  return true;
}

// A field of the wrong type counts as absent and gives the fallback.
float Number(const json& component, const char* key, float fallback) {
  const json* j = Field(component, key);
  return j != nullptr && j->is_number() ? j->get<float>() : fallback;
}

// Checks one track. Build folds the templates into a tree of nodes, FindRoad turns the road's
// component into a sampled path, PlaceAlongRoad moves objects onto it, and the remaining checks
// compare the tree with that path and the rules. Use a new Checker for each track: the ids, the
// object count and the issues already reported all belong to one run.
class Checker {
 public:
  Checker(std::string file, const json* scene, const LevelRules& rules)
      : file_(std::move(file)), scene_(scene), rules_(rules) {}

  // The order matters. Names need no road, so they are checked before a track without one ends the
  // run. Objects must be moved along the road before the finish and the road objects are measured.
  std::vector<LevelIssue> Run(const json& track) {
    if (!track.is_object()) {
      Report(file_, "", "", "the track is not a JSON object");
      return std::move(issues_);
    }
    Node root = Build(track, file_, "", "", glm::vec3(0), glm::vec3(1), 0);
    CheckNames(root);
    CheckNamesSharedWithScene(root);
    // Nothing can be measured without a path, so only the issues found so far are returned.
    if (!FindRoad(root)) return std::move(issues_);
    PlaceAlongRoad(root);
    CheckLength();
    bool finish = false;
    Visit(root, [&](const Node& n) {
      CheckTags(n);
      if (n.tag == "finish") {
        finish = true;
        CheckFinish(n);
      }
      // Being a finish asks for the looser test, in which its width does not count.
      if (IsTrackObject(n)) CheckOnRoad(n, n.tag == "finish");
    });
    if (!finish) Report(file_, "", root.name, "no object tagged \"finish\": the level never ends");
    return std::move(issues_);
  }

 private:
  void Report(const std::string& file, const std::string& jsonPath, const std::string& objectPath,
              std::string message) {
    // A fault in a template shows in every instance of it; it is told once, at the first.
    const std::string at = jsonPath.empty() ? "/" : jsonPath;
    // The object path is left out of the key, which is what folds the instances together. A
    // message with a measured number in it still appears once for each different number.
    if (!reported_.insert(file + "\n" + at + "\n" + message).second) return;
    issues_.push_back({file, at, objectPath, std::move(message)});
  }
  void Report(const Node& n, std::string message) {
    Report(n.file, n.jsonPath, n.objectPath, std::move(message));
  }

  // The template's JSON, or null after reporting why it cannot be had.
  const json* Template(const std::string& name, const std::string& file,
                       const std::string& jsonPath, const std::string& objectPath) {
    // A template that could not be read is stored as null, so it is neither read nor reported
    // again at its next use.
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    // Read as the loader reads it (and from its cache), so both see the same template.
    std::string why;
    std::shared_ptr<const json> doc = lp::ReadTemplate(name, why);
    if (!doc)
      Report(
          file, jsonPath + "/template", objectPath,
          "template \"" + name + "\" " +
              (why == "no such file" ? std::string("does not exist") : "cannot be read: " + why));
    // Keeping the shared pointer here holds the document alive for the nodes that point into it.
    templates_[name] = doc;
    return doc.get();
  }

  void CheckMaterial(const json& component, const std::string& file, const std::string& path,
                     const std::string& objectPath) {
    // The two component fields that name a material; the same file may be named by many objects,
    // so the answer is kept in materials_.
    for (const char* key : {"material", "roadMaterial"}) {
      const json* m = Field(component, key);
      if (m == nullptr || !m->is_string()) continue;
      const std::string name = "materials/" + m->get<std::string>();
      bool ok = materials_.count(name) ? materials_[name] : false;
      if (!materials_.count(name)) {
        // The name test comes first, so a name it refuses is never loaded; either failure is
        // reported as a material that does not exist.
        ok = lp::Resources::IsSafeName(name) && lp::Resources::LoadText(name).has_value();
        materials_[name] = ok;
      }
      if (!ok)
        Report(file, path + "/" + key, objectPath,
               "material \"" + m->get<std::string>() + "\" does not exist");
    }
  }

  // Folds a component list into the node, field by field. Build calls it for the template before
  // the instance, so with roadWidth 4 in the template and 6 in the instance the result is 6, and
  // fields the instance leaves out keep the template's value. Entries without a string type are
  // skipped.
  void AddComponents(Node& n, const json& list, const std::string& file, const std::string& path) {
    if (!list.is_array()) return;
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      const json* type = Field(c, "type");
      if (type == nullptr || !type->is_string()) continue;
      const std::string componentPath = path + "/components/" + std::to_string(i);
      CheckMaterial(c, file, componentPath, n.objectPath);
      json& merged = n.components[type->get<std::string>()];
      if (!merged.is_object()) merged = json::object();
      for (auto it = c.begin(); it != c.end(); ++it) {
        // A value past its bound is refused by the loader, which keeps the field's default.
        if (const auto breach = lp::FieldBoundBreach(type->get<std::string>(), it.key(), *it)) {
          // The refused value is not merged, so an earlier value for that field, such as the
          // template's, stays in place.
          Report(file, componentPath + "/" + it.key(), n.objectPath, *breach);
          continue;
        }
        merged[it.key()] = *it;
      }
    }
  }

  // The loader makes at most kMaxObjectsPerLoad objects in one load and leaves the rest out; so
  // does the checker, which would otherwise build a tree as large as the file asks.
  bool TakeObject(const std::string& file, const std::string& path, const std::string& objectPath) {
    // Callers ask before building each child and leave their loop on false, so the tree never has
    // more nodes than the limit, the root included.
    if (made_ < lp::kMaxObjectsPerLoad) {
      ++made_;
      return true;
    }
    if (!budgetReported_)
      Report(file, path, objectPath,
             "the track makes more than " + std::to_string(lp::kMaxObjectsPerLoad) +
                 " objects, the most one load makes: the rest are left out");
    // Loops further up the tree are refused in turn as they unwind; the flag keeps that to one
    // message.
    budgetReported_ = true;
    return false;
  }

  // As the loader: an id names one object of the track, and references take the first.
  void CheckId(const json& j, const std::string& file, const std::string& path,
               const std::string& objectPath) {
    const json* id = Field(j, "id");
    // Ids written in a template are passed over: they come again with every instance and would
    // otherwise count as duplicates.
    if (file != file_ || id == nullptr || !id->is_string()) return;
    const std::string at = path + "/id";
    // emplace leaves an existing entry alone, so each id keeps the path where it was first given.
    const auto [first, fresh] = ids_.emplace(id->get<std::string>(), at);
    if (!fresh)
      Report(file, at, objectPath,
             "duplicate id '" + first->first + "', first given at " + first->second +
                 "; references to it take that object");
  }

  // Builds a node and its whole subtree. The file and path arguments follow the JSON being read,
  // so inside a template they point into the template's own file, while the object path goes on
  // from the instance. Positions and scales are already multiplied out when the children are
  // built.
  Node Build(const json& j, const std::string& file, const std::string& path,
             const std::string& parentObjectPath, glm::vec3 parentPosition, glm::vec3 parentScale,
             int templateDepth) {
    Node n;
    n.file = file;
    n.jsonPath = path;
    const json* templ = Field(j, "template");
    const json* base = nullptr;
    // The depth grows only on entering a template's children, so a template that contains itself
    // stops expanding at the limit. With no base the object is built from its own fields alone.
    if (templ != nullptr && templ->is_string() && templateDepth < lp::kMaxTemplateDepth)
      base = Template(templ->get<std::string>(), file, path, parentObjectPath);
    // The instance's value wins whenever its key is present, even as an empty string; the template
    // is asked only when the key is missing.
    const auto text = [&](const char* key) -> std::string {
      const json* v = Field(j, key);
      if (v == nullptr && base != nullptr) v = Field(*base, key);
      return v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
    };
    n.name = text("name");
    n.tag = text("tag");
    n.objectPath = parentObjectPath.empty() ? n.name : parentObjectPath + "/" + n.name;
    CheckId(j, file, path, n.objectPath);
    // A member past its bound is ignored by the loader; so it is here, once reported.
    const auto placed = [&](const char* key) -> const json* {
      const json* v = Field(j, key);
      if (v == nullptr) return nullptr;
      if (const auto breach = lp::ObjectFieldBoundBreach(key, *v)) {
        Report(file, path + "/" + key, n.objectPath, *breach);
        return nullptr;
      }
      return v;
    };
    glm::vec3 local(0), scale(1);
    // The template's position is used when the instance gives none, or one that was refused or
    // cannot be read. With neither, the position is zero and the scale is one.
    if (!ReadVec3(placed("position"), local) && base) ReadVec3(Field(*base, "position"), local);
    if (!ReadVec3(placed("scale"), scale) && base) ReadVec3(Field(*base, "scale"), scale);
    // Multiplied axis by axis: a parent at z 10 with scale 2 puts a child of local z 3 at z 16.
    n.position = parentPosition + parentScale * local;
    n.scale = parentScale * scale;
    // Taken from the object's own JSON, with no fallback to the template.
    n.along = placed("along");
    if (base != nullptr) {
      const std::string name = templ->get<std::string>();
      const std::string templateFile = name + ".json";
      // The template's components go in before the instance's, since the later write wins in the
      // merge.
      if (const json* list = Field(*base, "components")) AddComponents(n, *list, templateFile, "");
      if (const json* kids = Field(*base, "children"); kids && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i) {
          // The path starts again at the template's root, so the same fault in two instances has
          // the same key and is reported once.
          const std::string kidPath = "/children/" + std::to_string(i);
          if (!TakeObject(templateFile, kidPath, n.objectPath)) break;
          n.children.push_back(Build((*kids)[i], templateFile, kidPath, n.objectPath, n.position,
                                     n.scale, templateDepth + 1));
        }
    }
    if (const json* list = Field(j, "components")) AddComponents(n, *list, file, path);
    if (const json* kids = Field(j, "children"); kids && kids->is_array())
      for (size_t i = 0; i < kids->size(); ++i) {
        const std::string kidPath = path + "/children/" + std::to_string(i);
        if (!TakeObject(file, kidPath, n.objectPath)) break;
        // The object's own children stay in the same file and at the same template depth, and come
        // after the template's children in the list. CheckFinish depends on that order when it
        // looks at the first child.
        n.children.push_back(
            Build((*kids)[i], file, kidPath, n.objectPath, n.position, n.scale, templateDepth));
      }
    return n;
  }

  // Calls f on a node before its children, and on the children in order, so "first" in the checks
  // means first in this walk.
  template <class F>
  static void Visit(const Node& n, const F& f) {
    f(n);
    for (const Node& c : n.children) Visit(c, f);
  }
  // The same walk with the right to change nodes. f may move a subtree, but must not add or remove
  // nodes while the loops are running.
  template <class F>
  static void VisitMutable(Node& n, const F& f) {
    f(n);
    for (Node& c : n.children) VisitMutable(c, f);
  }

  static bool Has(const Node& n, const char* type) { return n.components.count(type) > 0; }

  // Gathers the names written in a scene's JSON, going down through arrays and the "objects" and
  // "children" members.
  static void CollectSceneNames(const json& j, std::set<std::string>& names) {
    if (j.is_array()) {
      for (const json& e : j) CollectSceneNames(e, names);
      return;
    }
    if (!j.is_object()) return;
    if (const json* name = Field(j, "name"); name && name->is_string())
      names.insert(name->get<std::string>());
    if (const json* objects = Field(j, "objects")) CollectSceneNames(*objects, names);
    if (const json* kids = Field(j, "children")) CollectSceneNames(*kids, names);
  }

  // Pools the names of the track and the play scene and reports each wanted one that is in
  // neither. Without a scene, the track must hold them all.
  void CheckNames(const Node& root) {
    std::set<std::string> names;
    bool cubeTower = false;
    Visit(root, [&](const Node& n) {
      names.insert(n.name);
      // A finish whose first child is tagged "end0" is the finale that also needs "OneCube".
      if (n.tag == "finish" && !n.children.empty() && n.children.front().tag == "end0")
        cubeTower = true;
      if (n.name == "Box" && !Has(n, "BOXhead"))
        Report(n, "\"Box\" carries no BOXhead: the finish cannot show the chain's fate");
    });
    if (scene_ != nullptr) CollectSceneNames(*scene_, names);
    std::vector<const char*> wanted(std::begin(kNamedObjects), std::end(kNamedObjects));
    if (cubeTower) wanted.push_back("OneCube");
    for (const char* name : wanted)
      if (!names.count(name))
        Report(file_, "", root.name,
               std::string("no object named \"") + name + "\" in the track or the play scene" +
                   (std::string(name) == "OneCube" ? " (the \"end0\" finish climbs it)" : ""));
  }

  // The game finds these objects by name across the whole scene, the track included; the play
  // scene's own object of the same name is then found or not depending on where each stands.
  void CheckNamesSharedWithScene(const Node& root) {
    if (scene_ == nullptr) return;
    std::set<std::string> sceneNames;
    CollectSceneNames(*scene_, sceneNames);
    std::set<std::string> lookedUp(std::begin(kNamedObjects), std::end(kNamedObjects));
    // Included here whatever the finale is, unlike in CheckNames.
    lookedUp.insert("OneCube");
    Visit(root, [&](const Node& n) {
      if (!lookedUp.count(n.name) || !sceneNames.count(n.name)) return;
      Report(n, "\"" + n.name + "\" is also the name of a play scene object: a lookup by " +
                    "that name may take this one instead of the scene's");
      // Safe even when Report drops a repeat: nothing else reports during this walk, so the last
      // issue is then a warning this walk added earlier.
      issues_.back().warning = true;
    });
  }

  // Sets path_, roadWidth_ and road_, which the later checks read, so it must have returned true
  // before they run. If several objects have a BezierPath, the first in the walk is the road.
  bool FindRoad(const Node& root) {
    const Node* road = nullptr;
    Visit(root, [&](const Node& n) {
      if (road == nullptr && Has(n, "BezierPath")) road = &n;
    });
    if (road == nullptr) {
      Report(file_, "", root.name, "no object with a BezierPath: the track has no road");
      return false;
    }
    const json& bezier = road->components.at("BezierPath");
    std::vector<glm::vec3> anchors;
    const json* list = Field(bezier, "anchors");
    const bool fromAnchors = list != nullptr;
    // "anchors" wins when both are present. Anchors have their control points worked out from
    // controlSpacing, while "points" is used directly as the path's point list.
    if (!fromAnchors) list = Field(bezier, "points");
    if (list != nullptr && list->is_array())
      for (const json& p : *list) {
        glm::vec3 v;
        // Entries that are not positions are dropped, and the count below sees only those that
        // were read.
        if (ReadVec3(&p, v)) anchors.push_back(v);
      }
    const json* closed = Field(bezier, "isClosed");
    const bool isClosed = closed != nullptr && closed->is_boolean() && closed->get<bool>();
    lp::BezierPathData data;
    if (fromAnchors) {
      data = lp::BezierPathData::FromAnchors(anchors, isClosed,
                                             Number(bezier, "controlSpacing", 0.5f));
    } else {
      data.points = anchors;
      data.isClosed = isClosed;
    }
    // The path is moved by the road object's position alone, in the same world space as the nodes'
    // positions.
    path_ = lp::VertexPath(data, glm::translate(glm::mat4(1), road->position));
    // The length test catches points that all coincide, which the count alone would let through.
    if (anchors.size() < 2 || path_.Length() <= 0) {
      Report(*road, "the road's BezierPath needs two or more distinct points");
      return false;
    }
    roadWidth_ = 4;
    if (auto it = road->components.find("RoadMeshCreator"); it != road->components.end())
      roadWidth_ = Number(it->second, "roadWidth", 4);
    else
      Report(*road, "the road has no RoadMeshCreator: nothing is drawn under the runner");
    // Points into the tree that Run holds, so it is valid only during that run.
    road_ = road;
    return true;
  }

  // Moves a node and everything below it by the same step, which keeps the children's places
  // relative to it.
  static void Shift(Node& n, glm::vec3 by) {
    n.position += by;
    for (Node& c : n.children) Shift(c, by);
  }

  // Objects written with "along" sit where the loader will put them, and their children move
  // with them; a child placed "along" itself is placed after its parent, as the loader does.
  void PlaceAlongRoad(Node& root) {
    // Parents are visited first, so a child with its own "along" is carried with its parent and
    // then set to its own place.
    VisitMutable(root, [&](Node& n) {
      if (n.along == nullptr || !n.along->is_object()) return;
      lp::AlongPlacement along;
      along.distance = Number(*n.along, "distance", 0);
      along.offset = Number(*n.along, "offset", 0);
      along.height = Number(*n.along, "height", 0);
      // The step is target minus present position: an object at z 2 placed at z 50 moves by 48,
      // and its child at z 3 ends at z 51.
      Shift(n, lp::PlaceAlong(path_, along).position - n.position);
    });
  }

  void CheckLength() {
    // Without a positive speed there is no running time to work out, so the check is skipped.
    if (rules_.speed <= 0) return;
    // Length over speed: 300 m at 6 m/s is a run of 50 s.
    const float seconds = path_.Length() / rules_.speed;
    if (seconds < rules_.minSeconds - kTolerance || seconds > rules_.maxSeconds + kTolerance)
      Report(*road_, "the road is " + Fixed(path_.Length()) + " m long, a run of " +
                         Fixed(seconds) + " s at the default speed; a level lasts " +
                         Fixed(rules_.minSeconds) + " to " + Fixed(rules_.maxSeconds) + " s");
  }

  // Checks that the tag is known, that certain components sit on an object with a matching tag,
  // and that a brand door names a food.
  void CheckTags(const Node& n) {
    if (!KnownTags().count(n.tag)) Report(n, "unknown tag \"" + n.tag + "\"");
    // Reports a node that has the component but none of the listed tags. Nodes without the
    // component pass.
    const auto needs = [&](const char* type, std::initializer_list<const char*> tags) {
      if (!Has(n, type)) return;
      for (const char* t : tags)
        if (n.tag == t) return;
      std::string list;
      for (const char* t : tags) list += std::string(list.empty() ? "" : " or ") + '"' + t + '"';
      Report(n, std::string("a ") + type + " needs the tag " + list + ", not \"" + n.tag + "\"");
    };
    needs("Lip", {"lip", "lipelse"});
    needs("GoodWater", {"goodwater"});
    needs("BrandDoor", {"brand"});
    if (auto it = n.components.find("BrandDoor"); it != n.components.end()) {
      // A missing foodType reads as 0, which is in range; the comparison with its floor refuses a
      // fraction such as 2.5.
      const float food = Number(it->second, "foodType", 0);
      if (food < 0 || food > 7 || food != std::floor(food))
        Report(n, "foodType " + Fixed(food) + " is not a food (0 to 7)");
    }
  }

  // Checks two separate things: that the first child's tag names a finale, and that the trigger is
  // wide enough to catch the chain wherever it steers.
  void CheckFinish(const Node& n) {
    if (n.children.empty()) {
      Report(n, "the finish has no child to tell its finale (\"end0\", \"end1\" or \"end2\")");
    } else if (!FinaleKinds().count(n.children.front().tag)) {
      Report(n.children.front(), "the finish's first child is tagged \"" + n.children.front().tag +
                                     "\", not a finale (\"end0\", \"end1\" or \"end2\")");
    }
    auto box = n.components.find("BoxCollider");
    if (box == n.components.end()) {
      Report(n, "the finish has no BoxCollider: the chain cannot enter it");
      return;
    }
    // The chain steers within the runner's limit of the road's middle (plus a member's
    // radius); the finish must cover all of that.
    const float needed = std::min(roadWidth_ / 2, rules_.steerLimit + 0.5f);
    const float side = std::abs(Sideways(n));
    // Subtracting the offset gives the reach on the weaker side: half a width of 2 m, set 0.5 m
    // off the middle, covers 1.5 m there and falls short of 1.7.
    if (HalfWidth(n) - side < needed - kTolerance)
      Report(n, "the finish covers " + Fixed(HalfWidth(n) - side) +
                    " m on one side of the road's middle, but the chain steers " + Fixed(needed) +
                    " m out: it can pass the finish by");
  }

  // Picks the objects that must lie on the road, by tag or by component, so an object with a wrong
  // tag is still measured if its component is one of these. The plain "lip" tag is not in the set.
  static bool IsTrackObject(const Node& n) {
    static const std::set<std::string> tags{"lipelse", "goodwater", "obswater", "brand",
                                            "finish",  "knife",     "cover"};
    return tags.count(n.tag) || Has(n, "GoodWater") || Has(n, "BrandDoor") || Has(n, "Obsboard") ||
           Has(n, "Obshand") || Has(n, "Obspit");
  }

  // Half the object's sideways reach: its trigger's, scaled.
  static float HalfWidth(const Node& n) {
    if (auto it = n.components.find("BoxCollider"); it != n.components.end()) {
      glm::vec3 size(1), centre(0);
      ReadVec3(Field(it->second, "size"), size);
      ReadVec3(Field(it->second, "center"), centre);
      return std::abs(n.scale.x) * (std::abs(size.x) / 2 + std::abs(centre.x));
    }
    if (auto it = n.components.find("SphereCollider"); it != n.components.end())
      return std::abs(n.scale.x) * Number(it->second, "radius", 0.5f);
    return 0;
  }

  // Finds the path point closest on the ground plane. Height is ignored so that an object far
  // above the road is matched with the point beneath it and then reported by its height. Of
  // equally near points the first is kept.
  size_t Nearest(const Node& n) const {
    const std::vector<glm::vec3>& points = path_.Points();
    size_t nearest = 0;
    float best = INFINITY;
    for (size_t i = 0; i < points.size(); ++i) {
      const glm::vec3 d = points[i] - n.position;
      const float dd = d.x * d.x + d.z * d.z;
      if (dd < best) {
        best = dd;
        nearest = i;
      }
    }
    return nearest;
  }

  // The signed distance from the road's middle, measured along the normal at the nearest path
  // point.
  float Sideways(const Node& n) const {
    const size_t i = Nearest(n);
    return glm::dot(n.position - path_.Points()[i], path_.GetNormal(i));
  }

  // A finish wider than the road does no harm, so only its middle must be on the road.
  void CheckOnRoad(const Node& n, bool middleOnly) {
    const std::vector<glm::vec3>& points = path_.Points();
    const size_t nearest = Nearest(n);
    const glm::vec3 offset = n.position - points[nearest];
    const glm::vec3 ahead = path_.GetTangent(nearest);
    const bool closed = path_.IsClosed();
    // Only the first and last path points can have an object beyond them, and a closed road has no
    // ends. The allowance is half a metre plus the tolerance.
    if (!closed &&
        ((nearest == 0 && glm::dot(offset, ahead) < -kTolerance - 0.5f) ||
         (nearest + 1 == points.size() && glm::dot(offset, ahead) > kTolerance + 0.5f))) {
      Report(n, std::string("lies off the ") + (nearest == 0 ? "start" : "end") + " of the road");
      return;
    }
    const float side = std::abs(glm::dot(offset, path_.GetNormal(nearest)));
    // A door 1.5 m from the middle with half a width of 0.8 m reaches 2.3 m, which is too far on a
    // road with 2 m on each side.
    const float reach = side + (middleOnly ? 0.0f : HalfWidth(n));
    if (reach > roadWidth_ / 2 + kTolerance)
      Report(n, "reaches " + Fixed(reach) + " m from the road's middle; the road is " +
                    Fixed(roadWidth_ / 2) + " m wide on each side");
    // Measured along the road's own up direction at that point, so a sloping road is judged by its
    // surface.
    const float height = glm::dot(offset, path_.GetUp(nearest));
    if (std::abs(height) > kMaxHeight)
      Report(n, "stands " + Fixed(height) + " m " + (height > 0 ? "above" : "below") +
                    " the road, out of the chain's reach");
  }

  std::string file_;
  // Null when there is no play scene to compare with; otherwise owned by the caller and needed
  // until Run returns.
  const json* scene_;
  LevelRules rules_;
  std::vector<LevelIssue> issues_;
  // By template name; a null entry records one that could not be read.
  std::map<std::string, std::shared_ptr<const json>> templates_;
  std::map<std::string, bool> materials_;
  lp::VertexPath path_;
  float roadWidth_ = 4;
  const Node* road_ = nullptr;
  std::set<std::string> reported_;          // file, JSON path and message of each issue
  std::map<std::string, std::string> ids_;  // the track's ids, by where each was first given
  size_t made_ = 1;                         // the track's root
  bool budgetReported_ = false;
};

// The runner's speed and steering limit as the play scene sets them.
void ReadSceneRules(const json& scene, LevelRules& rules) {
  // A std::function, because the lambda has to call itself. It visits the same members as
  // CollectSceneNames.
  const std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_array()) {
      for (const json& e : j) walk(e);
      return;
    }
    if (!j.is_object()) return;
    if (const json* list = Field(j, "components"); list && list->is_array())
      for (const json& c : *list)
        if (const json* type = Field(c, "type"); type && *type == "Player") {
          // A field that is missing keeps the rule's current value; if the scene has several
          // Player components, the last one that sets a field decides.
          rules.speed = Number(c, "verticalSpeed", rules.speed);
          rules.steerLimit = Number(c, "horizontalLimit", rules.steerLimit);
        }
    if (const json* objects = Field(j, "objects")) walk(*objects);
    if (const json* kids = Field(j, "children")) walk(*kids);
  };
  walk(scene);
}

}  // namespace

// Each call makes its own Checker, so nothing carries over from one track to the next.
std::vector<LevelIssue> CheckTrack(const json& track, std::string_view file, const json* scene,
                                   const LevelRules& rules) {
  return Checker(std::string(file), scene, rules).Run(track);
}

namespace {

// The play scene, parsed, and the rules it sets; a scene that cannot be had is an issue.
json ReadPlayScene(LevelRules& rules, std::vector<LevelIssue>& issues) {
  json scene;
  if (std::optional<std::string> text = lp::Resources::LoadText("scenes/PlayScene")) {
    // Parsing with exceptions turned off gives a discarded value for bad JSON instead of throwing.
    scene = json::parse(*text, nullptr, false);
    if (scene.is_discarded()) {
      issues.push_back({"scenes/PlayScene.json", "/", "", "not valid JSON"});
      // Reset to null, the value callers test to pass no scene on. The rules then keep their
      // defaults.
      scene = json();
    } else {
      ReadSceneRules(scene, rules);
    }
  } else {
    issues.push_back({"scenes/PlayScene.json", "/", "", "the play scene cannot be read"});
  }
  return scene;
}

}  // namespace

// Checks the tracks numbered 1 to count against one reading of the play scene. A track that cannot
// be read or parsed becomes an issue and the rest are still checked.
std::vector<LevelIssue> CheckLevelFiles(int count) {
  std::vector<LevelIssue> issues;
  LevelRules rules;
  const json scene = ReadPlayScene(rules, issues);
  for (int level = 1; level <= count; ++level) {
    const std::string name = "level/path" + std::to_string(level);
    const std::string file = name + ".json";
    std::optional<std::string> text = lp::Resources::LoadText(name);
    if (!text) {
      issues.push_back({file, "/", "", "the track cannot be read"});
      continue;
    }
    const json track = json::parse(*text, nullptr, false);
    if (track.is_discarded()) {
      issues.push_back({file, "/", "", "not valid JSON"});
      continue;
    }
    std::vector<LevelIssue> found =
        CheckTrack(track, file, scene.is_null() ? nullptr : &scene, rules);
    issues.insert(issues.end(), found.begin(), found.end());
  }
  return issues;
}

// Checks a level that has no file: the generator's plan is turned into track JSON and goes through
// the same checks, with "level N" standing where the file name would be.
std::vector<LevelIssue> CheckGeneratedLevel(int32_t level) {
  std::vector<LevelIssue> issues;
  LevelRules rules;
  const json scene = ReadPlayScene(rules, issues);
  const std::string file = "level " + std::to_string(level);
  const LevelGenerator::Plan plan = LevelGenerator::PlanFor(level);
  // A refused plan is reported, and its track is still checked for further issues.
  if (const std::string why = LevelGenerator::Refusal(plan); !why.empty())
    issues.push_back({file, "/", "", "no fair layout in any attempt: " + why});
  std::vector<LevelIssue> found =
      CheckTrack(LevelGenerator::TrackJson(plan), file, scene.is_null() ? nullptr : &scene, rules);
  issues.insert(issues.end(), found.begin(), found.end());
  return issues;
}

// Plays the level with five simulated players. The good one must win within 30 to 60 s, the four
// poor ones must not win, and whatever the result the runner must stay in view for each of them.
std::vector<std::string> CheckPlayed(int32_t level, const std::string& assetDir) {
  std::vector<std::string> problems;
  const auto lostFromView = [&problems](Player player, const LevelPlay& play) {
    if (!play.alwaysInView)
      problems.push_back(std::string(PlayerName(player)) + " left the view: " + play.onScreen);
  };
  const LevelPlay good = PlayLevel(level, Player::Good, assetDir);
  if (!good.Won()) {
    std::string where;
    // The first point opens the bracket and later ones add a comma; the bracket is closed below
    // only if there were any points.
    for (const LevelPlay::Point& p : good.infected)
      where +=
          (where.empty() ? " (bad water caught with the chain's front at z " : ", ") + Fixed(p.z);
    problems.push_back(std::string(PlayerName(Player::Good)) + " " + good.Outcome() +
                       ": the level cannot be shown winnable" + (where.empty() ? "" : where + ")"));
  } else if (good.finishSeconds < 30 || good.finishSeconds > 60)
    problems.push_back(std::string(PlayerName(Player::Good)) + " " + good.Outcome() +
                       ": a run lasts 30 to 60 s");
  // Checked for a lost run as well as a won one.
  lostFromView(Player::Good, good);
  for (Player player : {Player::Careless, Player::Idle, Player::HeldLeft, Player::HeldRight}) {
    const LevelPlay play = PlayLevel(level, player, assetDir);
    if (play.Won())
      problems.push_back(std::string(PlayerName(player)) + " " + play.Outcome() +
                         ": the level asks nothing of the player");
    lostFromView(player, play);
  }
  return problems;
}

// Gives one line such as "level/path3.json: /children/2 (Track/Door): warning: ...", leaving out
// the bracket when there is no object path.
std::string Describe(const LevelIssue& issue) {
  std::string text = issue.file + ": " + issue.jsonPath;
  if (!issue.objectPath.empty()) text += " (" + issue.objectPath + ")";
  return text + ": " + (issue.warning ? "warning: " : "") + issue.message;
}

// Checks the hand-made tracks, then the generated levels from "from" to "to", and then plays every
// level in that range. A "from" of 0 or less skips the last two. The result is 0 without errors
// and 1 otherwise; warnings are printed but do not fail the check.
int RunLevelCheck(std::ostream& out, int from, int to, const std::string& assetDir) {
  constexpr int kLevels = LevelGenerator::kHandMadeLevels;
  std::vector<LevelIssue> issues = CheckLevelFiles(kLevels);
  // Hand-made levels in the range are skipped here, as their tracks were checked above.
  for (int level = from; from > 0 && level <= to; ++level)
    if (LevelGenerator::IsGenerated(level))
      for (LevelIssue& issue : CheckGeneratedLevel(level)) issues.push_back(std::move(issue));
  size_t warnings = 0;
  for (const LevelIssue& issue : issues) {
    out << Describe(issue) << "\n";
    if (issue.warning) ++warnings;
  }
  size_t errors = issues.size() - warnings;
  for (int level = from; from > 0 && level <= to; ++level)
    for (const std::string& problem : CheckPlayed(level, assetDir)) {
      // Flushed line by line, so each problem is visible while later levels are still being
      // played.
      out << "level " << level << ": " << problem << std::endl;
      ++errors;
    }
  // Adds the plural s: "1 error", "2 errors", "0 errors".
  const auto count = [](size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  const std::string warned = warnings == 0 ? "" : ", " + count(warnings, "warning");
  out << "level check: " << kLevels << " tracks";
  if (from > 0) out << " and levels " << from << " to " << to << " played";
  if (errors == 0) {
    out << ", no errors" << warned << "\n";
    return 0;
  }
  out << ", " << count(errors, "error") << warned << "\n";
  return 1;
}

}  // namespace lipchain
