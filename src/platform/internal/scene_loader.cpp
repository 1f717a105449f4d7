// Builds scene objects from JSON trees: object fields, components through the registry,
// nested templates, references resolved once the tree exists, then wake-up in tree order.
#include "platform/scene_loader.h"

#include <cassert>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/spline.h"

namespace lp {

using nlohmann::json;

// ---- registry ----

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) { types_.push_back(std::move(type)); }

void ComponentRegistry::AddMethods(std::string_view typeName, std::vector<MethodEntry> methods) {
  for (ComponentType& t : types_)
    if (t.name == typeName) {
      for (MethodEntry& m : methods) t.methods.push_back(std::move(m));
      return;
    }
  assert(false && "methods registered before their component type");
}

bool ComponentRegistry::Invoke(SceneObject* target, std::string_view type,
                               std::string_view method) const {
  const std::string what = std::string(type) + "." + std::string(method);
  const ComponentType* info = Find(type);
  if (!target || !info) {
    Debug::LogError("scene action " + what + ": no " + (target ? "such component type" : "target"));
    return false;
  }
  Component* component = info->find(*target);
  if (!component) {
    Debug::LogError("scene action " + what + ": '" + target->Name() + "' has no " +
                    std::string(type));
    return false;
  }
  for (const MethodEntry& m : info->methods)
    if (m.name == method) {
      m.call(*component);
      return true;
    }
  Debug::LogError("scene action " + what + ": no such operation");
  return false;
}

void SceneAction::Invoke() const {
  ComponentRegistry::Instance().Invoke(target.Get(), component, method);
}

bool ReadValue(const json& j, SceneAction& out, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("component") ||
      !j.contains("method") || !j["component"].is_string() || !j["method"].is_string()) {
    ctx.Error("expected an action {\"target\", \"component\", \"method\"}, got " + j.dump());
    return false;
  }
  out.component = j["component"].get<std::string>();
  out.method = j["method"].get<std::string>();
  const ComponentType* info = ComponentRegistry::Instance().Find(out.component);
  bool known = false;
  if (info)
    for (const MethodEntry& m : info->methods) known = known || m.name == out.method;
  if (!known) ctx.Error("action names an unknown operation " + out.component + "." + out.method);
  return ReadReference(j["target"], ctx, "target", [&out](SceneObject* o) { out.target = o; }) &&
         known;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  for (const ComponentType& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

// ---- context ----

void LoadContext::Error(std::string_view message) const {
  ++errors_;
  std::string line = file_;
  if (!objectPath_.empty()) line += ": object '" + objectPath_ + "'";
  line += ": ";
  line += message;
  Debug::LogError(line);
}

void LoadContext::DeferReference(std::string reference, std::function<void(SceneObject*)> assign,
                                 std::string field) {
  pending_.push_back({std::move(reference), std::move(field), objectPath_, std::move(assign)});
}

void LoadContext::ResolveReferences(const std::function<SceneObject*(std::string_view)>& lookup) {
  auto pending = std::move(pending_);
  pending_.clear();
  const std::string savedPath = objectPath_;
  for (Pending& p : pending) {
    objectPath_ = p.objectPath;
    SceneObject* target = lookup(p.reference);
    if (!target)
      Error((p.field.empty() ? std::string() : "field '" + p.field + "': ") + "no object '" +
            p.reference + "'; left empty");
    p.assign(target);
  }
  objectPath_ = savedPath;
}

// ---- value readers ----

namespace {
std::string TypeName(const json& j) { return j.type_name(); }

bool ReadFloats(const json& j, float* out, size_t count, LoadContext& ctx) {
  if (!j.is_array() || j.size() != count) {
    ctx.Error("expected a list of " + std::to_string(count) + " numbers, got " + j.dump());
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!j[i].is_number()) {
      ctx.Error("expected numbers, got " + j.dump());
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool IsJsonArray(const json& j) { return j.is_array(); }
size_t JsonSize(const json& j) { return j.size(); }
const json& JsonAt(const json& j, size_t i) { return j[i]; }

bool ReadValue(const json& j, bool& out, LoadContext& ctx) {
  if (!j.is_boolean()) {
    ctx.Error("expected true or false, got " + TypeName(j));
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadValue(const json& j, int32_t& out, LoadContext& ctx) {
  if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
    ctx.Error("expected a 32-bit integer, got " + j.dump());
    return false;
  }
  out = static_cast<int32_t>(j.get<int64_t>());
  return true;
}

bool ReadValue(const json& j, float& out, LoadContext& ctx) {
  if (!j.is_number()) {
    ctx.Error("expected a number, got " + TypeName(j));
    return false;
  }
  out = j.get<float>();
  return true;
}

bool ReadValue(const json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) {
    ctx.Error("expected a text, got " + TypeName(j));
    return false;
  }
  out = j.get<std::string>();
  return true;
}

bool ReadValue(const json& j, glm::vec2& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 2, ctx);
}
bool ReadValue(const json& j, glm::vec3& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 3, ctx);
}
bool ReadValue(const json& j, glm::vec4& out, LoadContext& ctx) {
  return ReadFloats(j, &out.x, 4, ctx);
}

bool ReadValue(const json& j, glm::quat& out, LoadContext& ctx) {
  glm::vec3 euler;
  if (!ReadFloats(j, &euler.x, 3, ctx)) return false;
  out = QuatFromEuler(euler);
  return true;
}

bool ReadValue(const json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float channels[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
        ok = ok && hi >= 0 && lo >= 0;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
      }
    }
    ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    return false;
  }
  if (j.is_array() && j.size() == 3) {
    float c[3];
    if (!ReadFloats(j, c, 3, ctx)) return false;
    out = {c[0], c[1], c[2], 1};
    return true;
  }
  float c[4];
  if (!ReadFloats(j, c, 4, ctx)) return false;
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool ReadValue(const json& j, Template& out, LoadContext& ctx) {
  if (!j.is_string() || !Resources::IsSafeName(j.get<std::string>())) {
    ctx.Error("expected a template name, got " + j.dump());
    return false;
  }
  out.name = j.get<std::string>();
  return true;
}

namespace {
bool FillMaterial(const json& j, Material& m, LoadContext& ctx) {
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "name") continue;
    if (!it->is_object()) {
      ctx.Error("material '" + key + "': expected an object of properties");
      ok = false;
      continue;
    }
    for (auto p = it->begin(); p != it->end(); ++p) {
      if (key == "colors") {
        Color c;
        if (ReadValue(*p, c, ctx))
          m.SetColor(p.key(), c);
        else
          ok = false;
      } else if (key == "floats") {
        float f;
        if (ReadValue(*p, f, ctx))
          m.SetFloat(p.key(), f);
        else
          ok = false;
      } else if (key == "textures") {
        std::string t;
        if (ReadValue(*p, t, ctx))
          m.SetTexture(p.key(), t);
        else
          ok = false;
      } else {
        ctx.Error("material: unknown section '" + key + "'");
        ok = false;
        break;
      }
    }
  }
  return ok;
}

std::map<std::string, MaterialPtr, std::less<>>& SharedMaterials() {
  static std::map<std::string, MaterialPtr, std::less<>> materials;
  return materials;
}
}  // namespace

bool ReadValue(const json& j, MaterialPtr& out, LoadContext& ctx) {
  if (j.is_object()) {
    auto m = std::make_shared<Material>(j.value("name", std::string("material")));
    const bool ok = FillMaterial(j, *m, ctx);
    out = m;
    return ok;
  }
  if (!j.is_string()) {
    ctx.Error("expected a material (an object or a name), got " + TypeName(j));
    return false;
  }
  // A named material is shared by everything that names it, as an asset would be.
  const std::string name = j.get<std::string>();
  auto& shared = SharedMaterials();
  if (auto it = shared.find(name); it != shared.end()) {
    out = it->second;
    return true;
  }
  std::optional<std::string> text = Resources::LoadText("materials/" + name);
  auto m = std::make_shared<Material>(name);
  bool ok = false;
  if (text) {
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_object()) {
      LoadContext materialCtx("materials/" + name);
      ok = FillMaterial(doc, *m, materialCtx);
    } else {
      ctx.Error("material '" + name + "' is not a JSON object");
    }
  }
  shared[name] = m;  // a broken material stays plain white rather than failing every load
  out = m;
  return ok;
}

bool ReadReference(const json& j, LoadContext& ctx, std::string_view field,
                   std::function<void(SceneObject*)> assign) {
  if (j.is_null()) {
    assign(nullptr);
    return true;
  }
  if (!j.is_string() || j.get<std::string>().empty()) {
    ctx.Error("expected a reference (\"#id\" or a path), got " + j.dump());
    return false;
  }
  ctx.DeferReference(j.get<std::string>(), std::move(assign), std::string(field));
  return true;
}

// ---- building ----

class SceneBuilder {
 public:
  SceneBuilder(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

  std::vector<SceneObject*> BuildList(const json& list, Transform* parent) {
    std::vector<SceneObject*> made;
    if (!list.is_array()) {
      ctx_.Error("expected a list of objects");
      return made;
    }
    for (const json& node : list)
      if (SceneObject* o = BuildNode(node, parent, "")) made.push_back(o);
    return made;
  }

  SceneObject* BuildNode(const json& node, Transform* parent, const std::string& parentPath) {
    if (!node.is_object()) {
      ctx_.SetObjectPath(parentPath);
      ctx_.Error("expected an object, got " + node.dump());
      return nullptr;
    }
    SceneObject* object = nullptr;
    const std::string name = node.value("name", std::string());
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx_.SetObjectPath(path);
    if (node.contains("template")) {
      object = BuildTemplateNode(node, parent, path);
      if (!object) return nullptr;
    } else {
      object = NewObject(name.empty() ? "Object" : name, parent);
    }
    ctx_.SetObjectPath(path);
    ApplyObjectFields(node, *object);
    if (const json* id = Find(node, "id")) {
      if (id->is_string())
        ids_[id->get<std::string>()] = object;
      else
        ctx_.Error("'id' must be a text");
    }
    if (const json* components = Find(node, "components"))
      AddComponents(*components, *object, node.contains("template"));
    if (const json* children = Find(node, "children")) {
      if (!children->is_array()) {
        ctx_.Error("'children' must be a list");
      } else {
        for (const json& child : *children) BuildNode(child, &object->GetTransform(), path);
      }
    }
    return object;
  }

  SceneObject* Lookup(std::string_view reference, const std::vector<SceneObject*>& roots) const {
    if (!reference.empty() && reference[0] == '#') {
      auto it = ids_.find(std::string(reference.substr(1)));
      return it == ids_.end() ? nullptr : it->second;
    }
    const size_t slash = reference.find('/');
    const std::string_view first = reference.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : reference.substr(slash + 1);
    for (SceneObject* root : roots)
      if (root->Name() == first) return Descend(root, rest);
    // Not in this file: the running scene may hold it (a template pointing at a scene object).
    for (SceneObject* root : engine_.Roots())
      if (root->Name() == first && !root->IsDestroyQueued()) return Descend(root, rest);
    return nullptr;
  }

  const std::vector<SceneObject*>& Built() const { return built_; }
  static void Finish(Engine& engine, const std::vector<SceneObject*>& built);

 private:
  static SceneObject* Descend(SceneObject* root, std::string_view rest) {
    if (rest.empty()) return root;
    Transform* t = root->GetTransform().Find(rest);
    return t ? &t->Owner() : nullptr;
  }

  static const json* Find(const json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
  }

  SceneObject* NewObject(std::string name, Transform* parent) {
    SceneObject* object = engine_.CreateObject(std::move(name), parent);
    object->building_ = true;
    built_.push_back(object);
    return object;
  }

  SceneObject* BuildTemplateNode(const json& node, Transform* parent, const std::string& path);

  void ApplyObjectFields(const json& node, SceneObject& object) {
    static const char* const kKnown[] = {"name",     "id",       "tag",   "active",
                                         "position", "rotation", "scale", "components",
                                         "children", "template", "along"};
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      bool known = false;
      for (const char* k : kKnown) known = known || key == k;
      if (!known) ctx_.Error("unknown object field '" + key + "'");
    }
    Transform& t = object.GetTransform();
    if (node.contains("name") && !node["name"].is_string())
      ctx_.Error("'name' must be a text");
    else if (node.contains("name"))
      object.SetName(node["name"].get<std::string>());
    std::string tag;
    if (const json* j = Find(node, "tag"); j && ReadValue(*j, tag, ctx_)) object.SetTag(tag);
    bool active = true;
    if (const json* j = Find(node, "active"); j && ReadValue(*j, active, ctx_))
      object.activeSelf_ = active;
    glm::vec3 v;
    if (const json* j = Find(node, "position"); j && ReadValue(*j, v, ctx_)) t.SetLocalPosition(v);
    if (const json* j = Find(node, "rotation"); j && ReadValue(*j, v, ctx_))
      t.SetLocalEulerAngles(v);
    if (const json* j = Find(node, "scale")) {
      if (j->is_number())
        t.SetLocalScale(glm::vec3(j->get<float>()));
      else if (ReadValue(*j, v, ctx_))
        t.SetLocalScale(v);
    }
    if (const json* j = Find(node, "along")) ReadPlacement(*j, object);
  }

 public:
  // Puts objects written with "along" on their path, once the tree and its references exist:
  // the point `distance` along the path, moved `offset` to its right and `height` up, turned
  // with the path (the object's own rotation then counts from the path's direction).
  void ApplyPlacements(const std::vector<SceneObject*>& roots) {
    for (const Placement& p : placements_) {
      ctx_.SetObjectPath(p.objectPath);
      SceneObject* object = p.object.Get();
      if (!object) continue;
      BezierPath* path = nullptr;
      if (!p.pathRef.empty()) {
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
      const VertexPath& vp = path->Path();
      const auto rule = EndOfPathInstruction::Stop;
      Transform& t = object->GetTransform();
      const glm::quat own = t.LocalRotation();
      t.SetPosition(vp.GetPointAtDistance(p.distance, rule) +
                    vp.GetNormalAtDistance(p.distance, rule) * p.offset +
                    vp.GetUpAtDistance(p.distance, rule) * p.height);
      if (p.turn) t.SetRotation(vp.GetRotationAtDistance(p.distance, rule) * own);
    }
    placements_.clear();
  }

 private:
  struct Placement {
    Weak<SceneObject> object;
    std::string objectPath, pathRef;
    float distance = 0, offset = 0, height = 0;
    bool turn = true;
  };

  void ReadPlacement(const json& j, SceneObject& object) {
    if (!j.is_object() || !j.contains("distance")) {
      ctx_.Error("'along' needs an object with a \"distance\"");
      return;
    }
    Placement p;
    p.object = &object;
    p.objectPath = ctx_.ObjectPath();
    bool ok = ReadValue(j["distance"], p.distance, ctx_);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (key == "distance") continue;
      if (key == "offset")
        ok = ReadValue(*it, p.offset, ctx_) && ok;
      else if (key == "height")
        ok = ReadValue(*it, p.height, ctx_) && ok;
      else if (key == "turn")
        ok = ReadValue(*it, p.turn, ctx_) && ok;
      else if (key == "path")
        ok = ReadValue(*it, p.pathRef, ctx_) && ok;
      else
        ctx_.Error("'along': unknown field '" + key + "'");
    }
    if (ok) placements_.push_back(std::move(p));
  }

  std::vector<Placement> placements_;

  // On a template instance, an entry whose type the template already has sets fields on that
  // component (as an override would); other entries add components.
  void AddComponents(const json& list, SceneObject& object, bool overrideExisting) {
    if (!list.is_array()) {
      ctx_.Error("'components' must be a list");
      return;
    }
    for (const json& entry : list) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        ctx_.Error("a component needs a \"type\" text");
        continue;
      }
      const std::string type = entry["type"].get<std::string>();
      const ComponentType* info = ComponentRegistry::Instance().Find(type);
      if (!info) {
        ctx_.Error("unknown component '" + type + "'");
        continue;
      }
      Component* component = overrideExisting ? info->find(object) : nullptr;
      if (!component) component = info->add(object);
      for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        if (key == "enabled") {
          bool enabled = true;
          if (ReadValue(*it, enabled, ctx_)) component->enabled_ = enabled;
          continue;
        }
        const FieldReader* field = nullptr;
        for (const FieldReader& f : info->fields)
          if (f.name == key) field = &f;
        if (!field) {
          ctx_.Error("component '" + type + "': unknown field '" + key + "'");
          continue;
        }
        // Readers (and references resolved later) report against this path, so their one line
        // says which field of which component was wrong.
        const std::string objectPath = ctx_.ObjectPath();
        ctx_.SetObjectPath(objectPath + "', component '" + type + "', field '" + key);
        const size_t errorsBefore = ctx_.ErrorCount();
        if (!field->read(*component, *it, ctx_) && ctx_.ErrorCount() == errorsBefore)
          ctx_.Error("bad value");
        ctx_.SetObjectPath(objectPath);
      }
    }
  }

  Engine& engine_;
  LoadContext& ctx_;
  std::map<std::string, SceneObject*, std::less<>> ids_;
  std::vector<SceneObject*> built_;
  int templateDepth_ = 0;
};

namespace {

std::map<std::string, std::shared_ptr<const json>, std::less<>>& TemplateCache() {
  static std::map<std::string, std::shared_ptr<const json>, std::less<>> cache;
  return cache;
}

// Why the asset cannot be read, or null when "<name>.json" (or ".txt") is there. Checked before
// reading so that a missing scene or template gives the caller's one line, not two.
const char* AssetProblem(std::string_view name) {
  if (!Resources::IsSafeName(name)) return "the name leaves the asset folder";
  std::string base = Resources::AssetRoot();
  if (!base.empty() && base.back() != '/') base += '/';
  base.append(name);
  std::error_code ec;
  if (std::filesystem::is_regular_file(base + ".json", ec) ||
      std::filesystem::is_regular_file(base + ".txt", ec))
    return nullptr;
  return "no such file";
}

// The parsed template, or null with the reason in `why` (the caller logs it with its context).
// Failures are not cached, so a fixed file loads on the next try.
std::shared_ptr<const json> LoadTemplateJson(std::string_view name, std::string& why) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  if (const char* problem = AssetProblem(name)) {
    why = problem;
    return nullptr;
  }
  std::optional<std::string> text = Resources::LoadText(name);
  if (!text) {
    why = "unreadable";
    return nullptr;
  }
  auto doc = std::make_shared<json>(json::parse(*text, nullptr, false));
  if (doc->is_discarded() || !doc->is_object()) {
    why = "not a JSON object";
    return nullptr;
  }
  cache[std::string(name)] = doc;
  return doc;
}

}  // namespace

SceneObject* SceneBuilder::BuildTemplateNode(const json& node, Transform* parent,
                                             const std::string& path) {
  std::string name;
  if (!ReadValue(node["template"], name, ctx_)) return nullptr;
  if (templateDepth_ > 16) {
    ctx_.Error("template '" + name + "' nests too deeply (a template that includes itself?)");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<const json> doc = LoadTemplateJson(name, why);
  if (!doc) {
    ctx_.Error("template '" + name + "': " + why + "; the object is left out");
    return nullptr;
  }
  // The template's own ids and references stay inside it.
  LoadContext inner(name);
  SceneBuilder builder(engine_, inner);
  builder.templateDepth_ = templateDepth_ + 1;
  SceneObject* root = builder.BuildNode(*doc, parent, "");
  if (root) {
    const std::vector<SceneObject*> roots{root};
    inner.ResolveReferences([&](std::string_view r) { return builder.Lookup(r, roots); });
    builder.ApplyPlacements(roots);
    built_.insert(built_.end(), builder.built_.begin(), builder.built_.end());
  }
  ctx_.SetObjectPath(path);
  return root;
}

// Wakes what was built: active flags settle top-down, then each active object's components
// wake and enable in tree order.
void SceneBuilder::Finish(Engine& engine, const std::vector<SceneObject*>& built) {
  // `built` is in creation order, so parents come before their children.
  for (SceneObject* o : built) {
    Transform* parent = o->GetTransform().Parent();
    const bool parentActive = parent ? parent->Owner().ActiveInHierarchy() : true;
    o->activeInHierarchy_ = o->ActiveSelf() && parentActive;
    o->building_ = false;
  }
  for (SceneObject* o : built) {
    Weak<SceneObject> weak(o);
    if (weak && o->ActiveInHierarchy() && !o->IsDestroyQueued()) engine.Activate(*o);
  }
}

std::vector<SceneObject*> BuildObjects(const json& objects, Transform* parent, LoadContext& ctx) {
  Engine& engine = Engine::Get();
  SceneBuilder builder(engine, ctx);
  std::vector<SceneObject*> roots = builder.BuildList(objects, parent);
  ctx.ResolveReferences([&](std::string_view r) { return builder.Lookup(r, roots); });
  builder.ApplyPlacements(roots);
  SceneBuilder::Finish(engine, builder.Built());
  return roots;
}

SceneObject* Instantiate(std::string_view templateName, Transform* parent) {
  std::string why;
  std::shared_ptr<const json> doc = LoadTemplateJson(templateName, why);
  if (!doc) {
    Debug::LogError("template '" + std::string(templateName) + "': " + why + "; nothing is made");
    return nullptr;
  }
  Engine& engine = Engine::Get();
  LoadContext ctx{std::string(templateName)};
  SceneBuilder builder(engine, ctx);
  SceneObject* root = builder.BuildNode(*doc, parent, "");
  if (!root) return nullptr;
  const std::vector<SceneObject*> roots{root};
  ctx.ResolveReferences([&](std::string_view r) { return builder.Lookup(r, roots); });
  builder.ApplyPlacements(roots);
  SceneBuilder::Finish(engine, builder.Built());
  return root;
}

SceneObject* Instantiate(const Template& templ, Transform* parent) {
  if (!templ.IsSet()) {
    Debug::LogError("Instantiate: no template given");
    return nullptr;
  }
  return Instantiate(std::string_view(templ.name), parent);
}

SceneObject* Instantiate(const Template& templ, const glm::vec3& position,
                         const glm::quat& rotation, Transform* parent) {
  SceneObject* object = Instantiate(templ, parent);
  if (object) {
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetRotation(rotation);
  }
  return object;
}

std::shared_ptr<const json> ReadSceneFile(std::string_view sceneName) {
  const std::string resource = "scenes/" + std::string(sceneName);
  const char* problem = AssetProblem(resource);
  std::optional<std::string> text;
  if (!problem && !(text = Resources::LoadText(resource))) problem = "unreadable";
  if (problem) {
    Debug::LogError("scene '" + std::string(sceneName) + "': " + problem +
                    "; keeping the current scene");
    return nullptr;
  }
  auto doc = std::make_shared<json>(json::parse(*text, nullptr, false));
  if (doc->is_discarded() || !doc->is_object() || !doc->contains("objects")) {
    Debug::LogError("scene '" + std::string(sceneName) +
                    "': not a JSON object with \"objects\"; keeping the current scene");
    return nullptr;
  }
  return doc;
}

bool BuildSceneFrom(const json& scene, std::string_view sceneName) {
  LoadContext ctx("scenes/" + std::string(sceneName));
  BuildObjects(scene["objects"], nullptr, ctx);
  return true;
}

void ClearTemplateCache() {
  TemplateCache().clear();
  SharedMaterials().clear();
}

}  // namespace lp
