#pragma once
// Checked, non-owning handles to scene objects and their components. A handle to an object
// that has been removed reads as empty; using an empty handle throws MissingReference, which
// the host catches around every phase call, so a missing reference ends that step only.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// A world's table of live scene objects: one generation per slot. Each world takes a registry
// when it is made and gives it back when it ends; a registry is kept for the program's life and
// goes on counting generations, so a handle that outlives its world reads as empty.
class ObjectRegistry {
 public:
  static ObjectRegistry& open();
  // Every slot released; the registry waits for the next world.
  void close();
  std::uint32_t acquire(std::uint32_t& generation);
  void release(std::uint32_t slot);
  bool alive(std::uint32_t slot, std::uint32_t generation) const {
    return slot < generations_.size() && generations_[slot] == generation;
  }
  // Bumped whenever an object's own activity or its parent changes in the world using it, so
  // objects keep their activity until then; one count for each world, not one for all.
  std::uint64_t& hierarchyVersion() { return hierarchyVersion_; }
  // Objects are numbered in the order their world makes them, from 1 in each world.
  std::uint64_t takeObjectId() { return nextObjectId_++; }

 private:
  std::uint64_t hierarchyVersion_ = 1;
  std::uint64_t nextObjectId_ = 1;
  std::vector<std::uint32_t> generations_;
  std::vector<std::uint32_t> freeSlots_;
  bool inUse_ = false;
};

class SceneObject;

// Where a component or object lives: its object's slot in its world's registry.
struct Handle {
  const ObjectRegistry* registry = nullptr;
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool alive() const { return registry && registry->alive(slot, generation); }
};

Handle handleOf(const SceneObject& object);
template <class T>
Handle handleOfTarget(const T& target);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* target = nullptr) {
    pointer_ = target;
    handle_ = target ? handleOfTarget(*target) : Handle{};
  }

  // Empty once the target's object has been removed.
  T* get() const { return handle_.alive() ? pointer_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }

  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }

  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T& checked() const {
    T* target = get();
    if (!target) throw MissingReference("missing reference");
    return *target;
  }

  T* pointer_ = nullptr;
  Handle handle_{};
};
