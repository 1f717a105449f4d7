// Object building. Every member of a node is read through the field readers, so a value of the
// wrong kind is one error line and a default, never an exception.
#include "platform/internal/scene_builder.h"

#include "platform/asset_limits.h"
#include "platform/engine.h"
#include "platform/internal/template_cache.h"
#include "platform/scene_loader.h"
#include "platform/spline.h"

namespace lp {

using nlohmann::json;

namespace {

// Turns JSON nodes into scene objects in stages. Building a list or a node recurses depth first,
// making objects and setting their fields, while references and "along" placements are queued
// because their targets may not exist yet. Complete then resolves the references and applies the
// placements, and Finish settles the active flags and wakes the objects, so the calls must come in
// that order. The load context holds the current object path for error messages, and code that
// moves the path has to put it back. A nested template gets its own builder and context, which
// keeps its ids apart, but its objects join the outer builder's list and wake with it.
const json* Member(const json& node, const char* key) {
  auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

// An empty `rest` means the root itself, so both "Car" and "Car/" end at the object named Car.
SceneObject* Descend(SceneObject* root, std::string_view rest) {
  if (rest.empty()) return root;
  Transform* t = root->GetTransform().Find(rest);
  return t ? &t->Owner() : nullptr;
}

// A field added to ApplyObjectFields or BuildNode must be listed here too, or it is reported as
// unknown even though it is read.
constexpr const char* kObjectFields[] = {"name",     "id",       "tag",   "active",
                                         "position", "rotation", "scale", "components",
                                         "children", "template", "along"};

bool IsObjectField(const std::string& key) {
  for (const char* k : kObjectFields)
    if (key == k) return true;
  return false;
}

}  // namespace

// The result can be shorter than the list: a node that yields no object is dropped, and the
// callback still returns true because the failure has been dealt with where it happened.
std::vector<SceneObject*> SceneBuilder::BuildList(const json& list, Transform* parent) {
  std::vector<SceneObject*> made;
  ReadEach(list, ctx_, [&](size_t, const json& node) {
    if (SceneObject* o = BuildNode(node, parent, "")) made.push_back(o);
    return true;
  });
  return made;
}

SceneObject* SceneBuilder::BuildNode(const json& node, Transform* parent,
                                     const std::string& parentPath) {
  if (ctx_.BudgetSpent()) return nullptr;
  // Until the node's own name is known, errors are reported against the parent.
  ctx_.SetObjectPath(parentPath);
  if (!node.is_object()) {
    LoadExpected(ctx_, "an object", node);
    return nullptr;
  }
  std::string name;
  // A name that does not read leaves `name` empty. The object is then still built, under the
  // fallback name "Object".
  if (const json* j = Member(node, "name")) {
    LoadContext::Step step(ctx_, "name");
    ReadValue(*j, name, ctx_);
  }
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx_.SetObjectPath(path);
  const json* templ = Member(node, "template");
  // The template is built first so that this node's fields, components and children are applied on
  // top of it. For a template node the name given here serves only the path in messages;
  // ApplyObjectFields sets it on the object.
  SceneObject* object = templ ? BuildTemplateNode(*templ, parent, path)
                              : NewObject(name.empty() ? "Object" : name, parent);
  if (!object) return nullptr;
  ctx_.SetObjectPath(path);
  ApplyObjectFields(node, *object);
  ReadId(node, *object);
  if (const json* components = Member(node, "components")) {
    LoadContext::Step step(ctx_, "components");
    AddComponents(*components, *object, templ != nullptr);
  }
  // Children are always added, never matched by name: on a template instance they join the
  // children the template made.
  if (const json* children = Member(node, "children")) BuildChildren(*children, *object, path);
  return object;
}

void SceneBuilder::BuildChildren(const json& children, SceneObject& object,
                                 const std::string& path) {
  LoadContext::Step step(ctx_, "children");
  ReadEach(children, ctx_, [&](size_t, const json& child) {
    BuildNode(child, &object.GetTransform(), path);
    return true;
  });
  // Building the children left the path at the last one visited; later errors belong to this
  // object again.
  ctx_.SetObjectPath(path);
}

SceneObject* SceneBuilder::NewObject(std::string name, Transform* parent) {
  // The budget is taken before the engine makes anything, so a refused object leaves nothing
  // behind.
  if (!ctx_.TakeObject()) return nullptr;
  SceneObject* object = engine_.CreateObject(std::move(name), parent);
  object->building_ = true;
  // Appending here, before the children are built, gives `built_` the parent-first order that
  // Finish relies on.
  built_.push_back(object);
  return object;
}

// `value` is the node's "template" value, not the node. When this returns null, BuildNode gives up
// the whole node, including the components and children written beside the template.
SceneObject* SceneBuilder::BuildTemplateNode(const json& value, Transform* parent,
                                             const std::string& path) {
  LoadContext::Step step(ctx_, "template");
  Template templ;
  if (!ReadValue(value, templ, ctx_)) return nullptr;
  // A template inside itself, however indirectly, would repeat until a bound stops it.
  for (const std::string& outer : templates_)
    if (outer == templ.name) {
      ctx_.Error("template '" + templ.name + "' includes itself; the object is left out");
      return nullptr;
    }
  // The list counts the templates already open. It starts empty for a scene but with one entry for
  // a directly instantiated template, which therefore uses up one level itself.
  if (templates_.size() >= static_cast<size_t>(kMaxTemplateDepth)) {
    ctx_.ErrorOnce("template depth", "template '" + templ.name + "' nests too deeply (more than " +
                                         std::to_string(kMaxTemplateDepth) + " levels)");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<const json> doc = LoadTemplateJson(templ.name, why);
  if (!doc) {
    ctx_.Error("template '" + templ.name + "': " + why + "; the object is left out");
    return nullptr;
  }
  // The template's own ids and references stay inside it; its objects count against this load.
  LoadContext inner(templ.name, ctx_);
  // The name goes into a copy, so `templates_` keeps only the enclosing templates and two siblings
  // may use the same template without being taken for a cycle.
  std::vector<std::string> templates = templates_;
  templates.push_back(templ.name);
  SceneBuilder builder(engine_, inner, std::move(templates));
  SceneObject* root = builder.BuildNode(*doc, parent, "");
  if (root) {
    // The template is completed before the instance's own fields are applied. Its reference paths
    // therefore start with the root name written in the template, and they cannot reach children
    // that the instance adds.
    builder.Complete({root});
    // The inner builder never runs Finish. Its objects are handed over so that the outer one wakes
    // them, once the instance's overrides are in place.
    built_.insert(built_.end(), builder.built_.begin(), builder.built_.end());
  }
  ctx_.SetObjectPath(path);
  return root;
}

// Ids belong to one builder, hence to one file. An id on a template instance is recorded by the
// file that uses the template and names the instance's root.
void SceneBuilder::ReadId(const json& node, SceneObject& object) {
  const json* id = Member(node, "id");
  if (!id) return;
  LoadContext::Step step(ctx_, "id");
  std::string text;
  if (!ReadValue(*id, text, ctx_)) return;
  // An id names one object: references to it keep to the first that took it.
  if (const auto first = idPaths_.find(text); first != idPaths_.end()) {
    ctx_.Error("duplicate id '" + text + "', first given at " + first->second +
               "; references to it take that object");
    return;
  }
  ids_[text] = &object;
  // Taken while the "id" step is still open, so a later duplicate's message points at the field
  // itself.
  idPaths_[text] = ctx_.JsonPath();
}

// Returns a message when a bounded field is out of range, and nothing for fields without a bound
// here, such as rotation. The count limit of 0 switches the element count check off. For "along"
// the check goes through its members, so distance, offset and height share the same limits.
std::optional<std::string> ObjectFieldBoundBreach(std::string_view key, const json& value) {
  if (key != "position" && key != "scale" && key != "along") return std::nullopt;
  const double extent = AssetLimits::kMaxExtent;
  return BoundBreach(value, FieldBound{-extent, extent, 0});
}

void SceneBuilder::ApplyObjectFields(const json& node, SceneObject& object) {
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!IsObjectField(it.key())) ctx_.Error("unknown object field '" + it.key() + "'");
  Transform& t = object.GetTransform();
  // A field that does not read is logged by its reader and leaves the object as it was.
  const auto read = [&](const char* key, auto& out) {
    const json* j = Member(node, key);
    if (!j) return false;
    LoadContext::Step step(ctx_, key);
    // The bound is checked before reading, so a value out of range never reaches `out`.
    if (const std::optional<std::string> breach = ObjectFieldBoundBreach(key, *j)) {
      ctx_.Error(*breach);
      return false;
    }
    return ReadValue(*j, out, ctx_);
  };
  std::string text;
  if (Member(node, "name") && Member(node, "name")->is_string())
    object.SetName(Member(node, "name")->get<std::string>());  // already checked in BuildNode
  if (read("tag", text)) object.SetTag(text);
  bool active = true;
  // The flag is written directly because nothing is awake yet; Finish works out the resulting
  // state in the hierarchy.
  if (read("active", active)) object.activeSelf_ = active;
  glm::vec3 v;
  if (read("position", v)) t.SetLocalPosition(v);
  if (read("rotation", v)) t.SetLocalEulerAngles(v);
  // A single number scales evenly: 2 becomes (2, 2, 2). Anything else must read as a list of
  // three.
  if (const json* j = Member(node, "scale"); j && j->is_number()) {
    float uniform = 1;
    if (read("scale", uniform)) t.SetLocalScale(glm::vec3(uniform));
  } else if (read("scale", v)) {
    t.SetLocalScale(v);
  }
  if (const json* j = Member(node, "along")) {
    LoadContext::Step step(ctx_, "along");
    if (const std::optional<std::string> breach = ObjectFieldBoundBreach("along", *j))
      ctx_.Error(*breach);
    else
      ReadPlacement(*j, object);
  }
}

// HasMember is false for a value that is not an object as well as for a missing distance, so both
// get the same message.
void SceneBuilder::ReadPlacement(const json& j, SceneObject& object) {
  if (!HasMember(j, "distance")) {
    ctx_.Error("'along' needs an object with a \"distance\"");
    return;
  }
  Placement p;
  // The object and its paths are stored because the context will have moved on by the time
  // ApplyPlacements runs.
  p.object = &object;
  p.objectPath = ctx_.ObjectPath();
  p.jsonPath = ctx_.JsonPath();
  // A known member with a bad value drops the whole placement, and the object keeps its written
  // position. An unknown member is only logged, and the placement goes ahead.
  const bool ok = ForEachMember(j, ctx_, [&](const std::string& key, const json& value) {
    if (key == "distance") return ReadValue(value, p.along.distance, ctx_);
    if (key == "offset") return ReadValue(value, p.along.offset, ctx_);
    if (key == "height") return ReadValue(value, p.along.height, ctx_);
    if (key == "turn") return ReadValue(value, p.along.turn, ctx_);
    if (key == "path") return ReadValue(value, p.pathRef, ctx_);
    ctx_.Error("'along': unknown field '" + key + "'");
    return true;
  });
  if (ok) placements_.push_back(std::move(p));
}

// Puts objects written with "along" on their path, once the tree and its references exist: the
// point `distance` along the path, moved `offset` to its right and `height` up, turned with the
// path (the object's own rotation then counts from the path's direction).
void SceneBuilder::ApplyPlacements(const std::vector<SceneObject*>& roots) {
  // Placements were queued as nodes were read, so a parent is moved before the children beneath
  // it.
  for (const Placement& p : placements_) {
    ctx_.SetObjectPath(p.objectPath);
    SceneObject* object = p.object.Get();
    if (!object) continue;
    BezierPath* path = nullptr;
    if (!p.pathRef.empty()) {
      // A named path must have its BezierPath on that very object, and Lookup may find it in the
      // running scene. Without a name, the first one found under this file's roots is taken, in
      // root order.
      SceneObject* holder = Lookup(p.pathRef, roots);
      path = holder ? holder->GetComponent<BezierPath>() : nullptr;
    } else {
      for (SceneObject* root : roots)
        if (!path) path = root->GetComponentInChildren<BezierPath>(true);
    }
    if (!path) {
      ctx_.Error("'along' names no path" + (p.pathRef.empty() ? "" : " '" + p.pathRef + "'") +
                 "; the object keeps its own position");
      continue;
    }
    Transform& t = object->GetTransform();
    // Read before SetRotation replaces it. The product applies the object's own rotation first and
    // the path's second: 90 degrees about the up axis on a path turned 30 about that axis gives
    // 120.
    const glm::quat own = t.LocalRotation();
    const AlongPose pose = PlaceAlong(path->Path(), p.along);
    t.SetPosition(pose.position);
    if (p.along.turn) t.SetRotation(pose.rotation * own);
  }
  // Cleared so that another Complete would not place the same objects twice.
  placements_.clear();
}

// On a template instance, an entry whose type the template already has sets fields on that
// component (as an override would); other entries add components.
void SceneBuilder::AddComponents(const json& list, SceneObject& object, bool overrideExisting) {
  ReadEach(list, ctx_, [&](size_t, const json& entry) {
    AddComponent(entry, object, overrideExisting);
    return true;
  });
}

void SceneBuilder::AddComponent(const json& entry, SceneObject& object, bool overrideExisting) {
  // The type is fetched ahead of the member loop because it decides which fields exist, and it
  // need not be the first member visited.
  const json* typeValue = entry.is_object() ? Member(entry, "type") : nullptr;
  if (!typeValue || !typeValue->is_string()) {
    ctx_.Error("a component needs a \"type\" text");
    return;
  }
  const std::string type = typeValue->get<std::string>();
  const ComponentType* info = ComponentRegistry::Instance().Find(type);
  if (!info) {
    ctx_.Error("unknown component '" + type + "'");
    return;
  }
  // Without the override flag the object is not searched, and every entry adds a component.
  Component* component = overrideExisting ? info->find(object) : nullptr;
  if (!component) component = info->add(object);
  const std::string objectPath = ctx_.ObjectPath();
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    LoadContext::Step step(ctx_, key);
    // Handled before the registry is asked, so a component's own field called "enabled" would
    // never be reached.
    if (key == "enabled") {
      bool enabled = true;
      if (ReadValue(*it, enabled, ctx_)) component->enabled_ = enabled;
      continue;
    }
    const FieldReader* field = info->FindField(key);
    if (!field) {
      ctx_.Error("component '" + type + "': unknown field '" + key + "'");
      continue;
    }
    // Readers (and references resolved later) report against this path, so their one line says
    // which field of which component was wrong.
    ctx_.SetObjectPath(objectPath + "', component '" + type + "', field '" + key);
    // A reader may fail without a word. Comparing the counts adds "bad value" only then, so a
    // failure already explained is not logged twice.
    const size_t errorsBefore = ctx_.ErrorCount();
    if (!field->read(*component, *it, ctx_) && ctx_.ErrorCount() == errorsBefore)
      ctx_.Error("bad value");
    ctx_.SetObjectPath(objectPath);
  }
}

// "#door" is looked up among this builder's ids only. A path such as "Car/Wheel/Hub" is split into
// "Car", matched against root names, and "Wheel/Hub", searched for below that root.
SceneObject* SceneBuilder::Lookup(std::string_view reference,
                                  const std::vector<SceneObject*>& roots) const {
  if (!reference.empty() && reference[0] == '#') {
    auto it = ids_.find(reference.substr(1));
    return it == ids_.end() ? nullptr : it->second;
  }
  const size_t slash = reference.find('/');
  const std::string_view first = reference.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : reference.substr(slash + 1);
  // The first root with the name decides: if the rest of the path is not found below it, the
  // result is null, and neither a later root of that name nor the running scene is tried.
  for (SceneObject* root : roots)
    if (root->Name() == first) return Descend(root, rest);
  // Not in this file: the running scene may hold it (a template pointing at a scene object).
  for (SceneObject* root : engine_.Roots())
    if (root->Name() == first && !root->IsDestroyQueued()) return Descend(root, rest);
  return nullptr;
}

// Runs after the tree is built and before Finish, so components wake with their references
// assigned and their objects in place.
void SceneBuilder::Complete(const std::vector<SceneObject*>& roots) {
  ctx_.ResolveReferences([&](std::string_view r) { return Lookup(r, roots); });
  ApplyPlacements(roots);
}

void SceneBuilder::Finish() {
  // `built_` is in creation order, so parents come before their children.
  for (SceneObject* o : built_) {
    Transform* parent = o->GetTransform().Parent();
    const bool parentActive = parent ? parent->Owner().ActiveInHierarchy() : true;
    // An active child of an inactive parent ends up inactive. A parent from outside this build
    // contributes the state it already has.
    o->activeInHierarchy_ = o->ActiveSelf() && parentActive;
    o->building_ = false;
  }
  // A separate pass, so that code run by a waking component sees settled flags on everything built
  // here. The state is tested at each object's turn, which passes over one that an earlier wake
  // switched off or queued for destruction.
  for (SceneObject* o : built_) {
    Weak<SceneObject> weak(o);
    if (weak && o->ActiveInHierarchy() && !o->IsDestroyQueued()) engine_.Activate(*o);
  }
}

}  // namespace lp
