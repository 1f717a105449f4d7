// The loader's entry points: scene files, template instances and the template cache. The
// building itself is SceneBuilder's.
#include "platform/scene_loader.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine.h"
#include "platform/internal/load_context.h"
#include "platform/internal/scene_builder.h"
#include "platform/internal/scene_materials.h"
#include "platform/internal/template_cache.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace lp {

using nlohmann::json;

namespace {

// Turns asset names into parsed JSON and runs a SceneBuilder over the result. Scenes and template
// instances take the same course: build the objects, complete their references, then finish, which
// wakes them. Parsed templates stay in a shared cache until it is cleared, whereas a scene file is
// read again on each request. A file that cannot be used produces one logged line and a null
// result before any object is made, while errors within a document are left to the load context.
std::map<std::string, std::shared_ptr<const json>, std::less<>>& TemplateCache() {
  static std::map<std::string, std::shared_ptr<const json>, std::less<>> cache;
  return cache;
}

// Why the asset cannot be read, or null when something is there under "<name>.json" (or
// ".txt"). Checked before reading so that a missing scene or template gives the caller's one
// line, not two; something there that is not a usable file is refused by the reader, which says
// why.
const char* AssetProblem(std::string_view name) {
  // Tested before the name is joined to the root, so a refused name never touches the file system.
  if (!Resources::IsSafeName(name)) return "the name leaves the asset folder";
  std::string base = Resources::AssetRoot();
  // An empty root adds no slash, which would turn the relative name into an absolute path. With
  // the root "assets", "templates/car" is looked for as "assets/templates/car.json", then with
  // ".txt".
  if (!base.empty() && base.back() != '/') base += '/';
  base.append(name);
  // Passing an error code keeps the lookup from throwing when the path cannot be examined.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::status(base + ".json", ec)) ||
      std::filesystem::exists(std::filesystem::status(base + ".txt", ec)))
    return nullptr;
  return "no such file";
}

// The file's text parsed, or null with the reason in `why`.
std::shared_ptr<json> ReadJsonAsset(std::string_view name, std::string& why) {
  if (const char* problem = AssetProblem(name)) {
    why = problem;
    return nullptr;
  }
  std::optional<std::string> text = Resources::LoadText(name);
  // The file was found a moment ago, so no text here means the reader turned it down.
  if (!text) {
    why = "refused";
    return nullptr;
  }
  auto doc = std::make_shared<json>();
  if (!ParseJsonText(*text, *doc, why)) return nullptr;
  return doc;
}

// The order is binding: references need the complete tree, and components must not wake before
// their references are set.
std::vector<SceneObject*> Build(const json& objects, Transform* parent, LoadContext& ctx) {
  SceneBuilder builder(Engine::Get(), ctx);
  std::vector<SceneObject*> roots = builder.BuildList(objects, parent);
  builder.Complete(roots);
  builder.Finish();
  return roots;
}

}  // namespace

// `why` is written only on failure. Failures are not cached, so a template that was missing or
// malformed is tried again at the next call.
std::shared_ptr<const json> LoadTemplateJson(std::string_view name, std::string& why) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<json> doc = ReadJsonAsset(name, why);
  if (!doc) return nullptr;
  if (!doc->is_object()) {
    why = "not a JSON object";
    return nullptr;
  }
  // The cache and its callers share ownership, so clearing the cache during a build does not free
  // the document being read.
  cache[std::string(name)] = doc;
  return doc;
}

std::vector<SceneObject*> BuildObjects(const json& objects, Transform* parent, LoadContext& ctx) {
  return Build(objects, parent, ctx);
}

// For callers without a load of their own: `file` only names the source in error messages and is
// not opened.
std::vector<SceneObject*> BuildObjects(const json& objects, Transform* parent,
                                       std::string_view file) {
  LoadContext ctx{std::string(file)};
  return Build(objects, parent, ctx);
}

SceneObject* Instantiate(std::string_view templateName, Transform* parent) {
  std::string why;
  std::shared_ptr<const json> doc = LoadTemplateJson(templateName, why);
  if (!doc) {
    Debug::LogError("template '" + std::string(templateName) + "': " + why + "; nothing is made");
    return nullptr;
  }
  return InstantiateDocument(*doc, templateName, parent);
}

SceneObject* InstantiateDocument(const json& doc, std::string_view name, Transform* parent) {
  LoadContext ctx{std::string(name)};
  // The template's own name opens the list of templates being expanded, so a document that
  // includes itself is caught at the first nested use.
  SceneBuilder builder(Engine::Get(), ctx, {std::string(name)});
  SceneObject* root = builder.BuildNode(doc, parent, "");
  if (root) builder.Complete({root});
  builder.Finish();  // also what a failed root left half-built beneath it
  return root;
}

SceneObject* Instantiate(const Template& templ, Transform* parent) {
  if (!templ.IsSet()) {
    Debug::LogError("Instantiate: no template given");
    return nullptr;
  }
  return Instantiate(std::string_view(templ.name), parent);
}

// The position and rotation are set after Instantiate has finished, so components that wake with
// the object still see the placement written in the template.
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
  std::string why;
  std::shared_ptr<json> doc = ReadJsonAsset("scenes/" + std::string(sceneName), why);
  // Only the presence of "objects" is tested here; a value that is not a list is reported while
  // building.
  if (doc && (!doc->is_object() || !doc->contains("objects"))) {
    why = "not a JSON object with \"objects\"";
    doc.reset();
  }
  if (!doc) {
    Debug::LogError("scene 'scenes/" + std::string(sceneName) + "': " + why +
                    "; keeping the current scene");
    return nullptr;
  }
  return doc;
}

bool BuildSceneFrom(const json& scene, std::string_view sceneName) {
  LoadContext ctx("scenes/" + std::string(sceneName));
  LoadContext::Step step(ctx, "objects");
  const auto objects = scene.find("objects");
  // Without "objects" a null value is passed on, which the list reader reports, and nothing is
  // built. The result is true in that case too.
  Build(objects != scene.end() ? *objects : json(), nullptr, ctx);
  return true;
}

std::shared_ptr<const json> ReadTemplate(std::string_view name, std::string& why) {
  return LoadTemplateJson(name, why);
}

// The materials go as well, since they also come from asset files: the next load reads both
// afresh. Objects already built keep the materials they hold.
void ClearTemplateCache() {
  TemplateCache().clear();
  SharedMaterials().clear();
}

}  // namespace lp
