// Where a loader is in its file, and the one place its error lines are written.
#include "platform/internal/load_context.h"

#include "platform/log.h"
#include "platform/scene_loader.h"

namespace lp {

LoadContext::LoadContext(std::string file)
    : file_(std::move(file)), budget_(std::make_shared<Budget>()) {}

// Copying the outer pointer shares one Budget, so objects made, lines written and once-only kinds
// add up across both files, while the error count stays separate for each.
LoadContext::LoadContext(std::string file, LoadContext& outer)
    : file_(std::move(file)), budget_(outer.budget_) {}

std::string LoadContext::JsonPath() const {
  // While references are resolved the steps that led to them are already popped, so the path saved
  // with each one takes over.
  if (!jsonPathOverride_.empty()) return jsonPathOverride_;
  std::string path;
  for (const std::string& step : jsonPath_) path += "/" + step;
  return path;
}

LoadContext::Step::Step(LoadContext& ctx, std::string_view key) : ctx_(ctx) {
  // Keys come from the file; a very long one would only bloat every line below it.
  constexpr size_t kShown = 40;
  ctx.jsonPath_.emplace_back(key.size() > kShown ? std::string(key.substr(0, kShown)) + "..."
                                                 : std::string(key));
}

LoadContext::Step::Step(LoadContext& ctx, size_t index) : ctx_(ctx) {
  ctx.jsonPath_.push_back(std::to_string(index));
}

// Pops whatever step is last, so steps must end in the reverse order of their creation, as nested
// locals do.
LoadContext::Step::~Step() { ctx_.jsonPath_.pop_back(); }

void LoadContext::Error(std::string_view message) const {
  // Counted before anything can return, so collected and suppressed errors still show in
  // ErrorCount().
  ++errors_;
  std::string line = file_;
  const auto add = [&line](std::string_view part) {
    if (!line.empty()) line += ": ";
    line += part;
  };
  if (const std::string jsonPath = JsonPath(); !jsonPath.empty()) add(jsonPath);
  if (!objectPath_.empty()) line += " (object '" + objectPath_ + "')";
  add(message);
  if (collect_) {
    if (firstError_.empty()) firstError_ = line;
    return;
  }
  // The old value decides: 0 to 199 log the line, 200 logs the closing notice, and anything higher
  // stays silent.
  const size_t written = budget_->linesWritten++;
  if (written < kMaxErrorLines) {
    Debug::LogError(line);
  } else if (written == kMaxErrorLines) {
    Debug::LogError(file_ + ": more than " + std::to_string(kMaxErrorLines) +
                    " errors; the rest of this load's errors are not shown");
  }
}

void LoadContext::ErrorOnce(std::string_view kind, std::string_view message) const {
  std::vector<std::string>& seen = budget_->onceKinds;
  for (const std::string& k : seen)
    if (k == kind) {
      // A repeat writes nothing but still counts as an error of this context.
      ++errors_;
      return;
    }
  seen.emplace_back(kind);
  Error(message);
}

void LoadError(LoadContext& ctx, std::string_view message) { ctx.Error(message); }

void LoadContext::DeferReference(std::string reference, std::function<void(SceneObject*)> assign,
                                 std::string field) {
  pending_.push_back(
      {std::move(reference), std::move(field), objectPath_, JsonPath(), std::move(assign)});
}

void LoadContext::ResolveReferences(const std::function<SceneObject*(std::string_view)>& lookup) {
  // Taking the list out first keeps the loop valid if a callback defers another reference; that
  // one waits for the next call.
  auto pending = std::move(pending_);
  pending_.clear();
  const std::string savedPath = objectPath_;
  for (Pending& p : pending) {
    objectPath_ = p.objectPath;
    // An empty override would make JsonPath() fall back to the live steps, so the top of the file
    // is written as "/".
    jsonPathOverride_ = p.jsonPath.empty() ? "/" : p.jsonPath;
    SceneObject* target = lookup(p.reference);
    if (!target)
      Error((p.field.empty() ? std::string() : "field '" + p.field + "': ") + "no object '" +
            p.reference + "'; left empty");
    // Runs even when the lookup failed, so the callback must accept null.
    p.assign(target);
  }
  jsonPathOverride_.clear();
  objectPath_ = savedPath;
}

bool LoadContext::TakeObject() {
  if (budget_->made < kMaxObjectsPerLoad) {
    ++budget_->made;
    return true;
  }
  // Set by the first refusal, not by the last object granted, so a load that makes exactly the
  // limit never counts as spent.
  if (!budget_->spent) {
    budget_->spent = true;
    Error("the load has made " + std::to_string(kMaxObjectsPerLoad) +
          " objects (a template that includes itself?); the rest is left out");
  }
  return false;
}

}  // namespace lp
