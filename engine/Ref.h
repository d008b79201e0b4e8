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

// Slot table shared by every world: one generation per live scene object.
class ObjectRegistry {
 public:
  static std::uint32_t acquire(std::uint32_t& generation);
  static void release(std::uint32_t slot);
  static bool alive(std::uint32_t slot, std::uint32_t generation) {
    return slot < generations().size() && generations()[slot] == generation;
  }

 private:
  static std::vector<std::uint32_t>& generations();
  static std::vector<std::uint32_t>& freeSlots();
};

class SceneObject;

// Where a component or object lives: its object's registry slot.
struct Handle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool alive() const { return generation != 0 && ObjectRegistry::alive(slot, generation); }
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
