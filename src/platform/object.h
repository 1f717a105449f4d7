// Object identity and weak handles. Every scene object and component gets an id (slot index plus
// generation) in one process-wide table; a Weak<T> reads as null once its object is destroyed,
// so anything held across frames can be checked for liveness instead of dangling.
//   Weak<Player> player = FindObjectOfType<Player>();
//   if (Player* p = player.Get()) p->GoBack();
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace lp {

struct ObjectId {
  uint32_t index = 0;  // slot index starts at one so that zero can represent null
  uint32_t generation = 0;
  bool IsNull() const { return index == 0; }
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Base of everything a Weak<T> can point at. Not copyable: identity is the point.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }

 private:
  ObjectId id_;
};

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// The table's slots as they stand (the table in object.cpp keeps these two up to date), read
// inline because every Weak<T>::Get looks here: many times a frame.
extern const ObjectSlot* g_objectSlots;
extern uint32_t g_objectSlotCount;
}  // namespace detail

// The live object with this id, or null when it has been destroyed. Slot 0 stands for the null
// id and holds no object.
inline Object* LookupObject(ObjectId id) {
  if (id.index >= detail::g_objectSlotCount) return nullptr;
  const detail::ObjectSlot& slot = detail::g_objectSlots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}
// Number of live objects; for leak checks in tests.
size_t LiveObjectCount();

// A non-owning handle that reads as null once the object is gone. Destruction is deferred: an
// object passed to Destroy stays live (and its handles non-null) until the end of the frame, so
// code that must treat it as gone already checks SceneObject::IsDestroyQueued().
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* object) : id_(object ? object->Id() : ObjectId{}) {}  // NOLINT: implicit on purpose
  template <class U>
  Weak(const Weak<U>& other) : Weak(other.Get()) {}  // NOLINT: upcast

  T* Get() const { return static_cast<T*>(LookupObject(id_)); }
  T* operator->() const {
    T* object = Get();
    assert(object && "Weak handle used after its object was destroyed");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsSet() const { return !id_.IsNull(); }  // was given an object, alive or not
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const Weak& a, const Weak& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_;
};

}  // namespace lp
