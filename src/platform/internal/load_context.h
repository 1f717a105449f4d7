// The state of one file while it is read: its name, where in it the reader is (the JSON path
// and the object path), the references waiting for the tree to exist, and the budget of objects
// the whole load may still make. Every error line of the loaders is written here, so each names
// the file, the place and what was expected.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

class SceneObject;

class LoadContext {
 public:
  explicit LoadContext(std::string file);
  // A file read while `outer` is read (a template inside a scene): it has its own names and
  // references but spends the outer load's object budget.
  LoadContext(std::string file, LoadContext& outer);
  LoadContext(const LoadContext&) = delete;
  LoadContext& operator=(const LoadContext&) = delete;

  const std::string& File() const { return file_; }
  const std::string& ObjectPath() const { return objectPath_; }
  void SetObjectPath(std::string path) { objectPath_ = std::move(path); }
  // "/objects/0/components/1/radius"; "" at the top of the file.
  std::string JsonPath() const;

  // Points the JSON path one member or element deeper for as long as it lives.
  class Step {
   public:
    Step(LoadContext& ctx, std::string_view key);
    Step(LoadContext& ctx, size_t index);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    LoadContext& ctx_;
  };

  // Logs one error line: "<file>: <JSON path> (object '<path>'): <message>".
  void Error(std::string_view message) const;
  size_t ErrorCount() const { return errors_; }
  // Keeps errors instead of logging them (for records whose caller writes one line of its own).
  void CollectErrors() { collect_ = true; }
  const std::string& FirstError() const { return firstError_; }

  // Queues a reference to resolve once the whole tree exists.
  void DeferReference(std::string reference, std::function<void(SceneObject*)> assign,
                      std::string field);
  void ResolveReferences(const std::function<SceneObject*(std::string_view)>& lookup);

  // Logs the error only the first time this kind of error comes up in the whole load (a
  // template nesting too deeply at every leaf of a big tree says so once).
  void ErrorOnce(std::string_view kind, std::string_view message) const;

  // Takes one object from the load's budget; false once it is spent (logged the first time).
  bool TakeObject();
  bool BudgetSpent() const { return budget_->spent; }

  // One load writes at most this many error lines; the rest are counted in a last line.
  static constexpr size_t kMaxErrorLines = 200;

 private:
  struct Pending {
    std::string reference, field, objectPath, jsonPath;
    std::function<void(SceneObject*)> assign;
  };
  // Shared by a file and the templates read inside it.
  struct Budget {
    size_t made = 0;
    bool spent = false;
    size_t linesWritten = 0;
    std::vector<std::string> onceKinds;
  };
  std::string file_;
  std::string objectPath_;
  std::vector<std::string> jsonPath_;
  std::string jsonPathOverride_;  // while resolving references: where each was written
  std::vector<Pending> pending_;
  std::shared_ptr<Budget> budget_;
  mutable size_t errors_ = 0;
  mutable std::string firstError_;
  bool collect_ = false;
};

}  // namespace lp
