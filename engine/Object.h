#pragma once
// Scene objects, their transforms and the components (behaviours among them) they carry.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

class FieldTable;

class World;
class SceneObject;
class Collider;
class Sequence;

class Transform {
  // Declared before the pose: physics reads the parent and the pose of every collider each step,
  // and with the owner's flags they share one cache line.
  SceneObject* owner_;
  Transform* parent_ = nullptr;

 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  SceneObject& object() const { return *owner_; }

  glm::vec3 position() const;
  void setPosition(glm::vec3 world);
  glm::quat rotation() const;
  void setRotation(glm::quat world);
  glm::vec3 lossyScale() const;

  // Degrees, read back in [0, 360).
  glm::vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setEulerAngles(glm::vec3 degrees) { setRotation(math::euler(degrees)); }
  glm::vec3 localEulerAngles() const { return math::eulerAngles(localRotation); }
  void setLocalEulerAngles(glm::vec3 degrees) { localRotation = math::euler(degrees); }

  glm::vec3 forward() const { return rotation() * math::kForward; }
  glm::vec3 up() const { return rotation() * math::kUp; }
  glm::vec3 right() const { return rotation() * math::kRight; }

  enum class Space { Self, World };
  // Turns by Euler angles about the object's own axes (or the world's).
  void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
  void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
  // Turns by a rotation about the object's own axes (one made once for many objects).
  void rotateLocally(glm::quat turn) { localRotation = glm::normalize(localRotation * turn); }
  void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
  // Forward onto the point; keeps the rotation where the direction is undefined.
  void lookAt(glm::vec3 point, glm::vec3 upHint = math::kUp);
  void translate(glm::vec3 delta, Space space = Space::Self);

  // The world pose read once, for many points in this transform's frame.
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    glm::vec3 transformPoint(glm::vec3 local) const { return position + rotation * (scale * local); }
  };
  Pose pose() const;

  glm::vec3 transformPoint(glm::vec3 local) const { return pose().transformPoint(local); }
  glm::vec3 inverseTransformPoint(glm::vec3 world) const;
  glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  void setParent(Transform* parent, bool keepWorldPose = true);
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform& child(std::size_t index) const { return *children_.at(index); }
  // Direct child by name, or null.
  Transform* findChild(const std::string& name) const;

 private:
  friend class World;
  std::vector<Transform*> children_;
};

class Component {
 public:
  virtual ~Component() = default;
  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  // Off: no phases for behaviours, no part in physics for colliders, not drawn.
  bool enabled = true;

 private:
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
 public:
  virtual void onCreate() {}
  virtual void onStart() {}
  // A class without its own frame, late frame or physics step is not asked again for it.
  virtual void onFrame() { idleHooks_ |= kIdleFrame; }
  virtual void onLateFrame() { idleHooks_ |= kIdleLateFrame; }
  virtual void onPhysicsStep() { idleHooks_ |= kIdlePhysics; }
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  // The references the scene fills, each named once (see engine/Fields.h).
  virtual void sceneFields(FieldTable& /*fields*/) {}

  // Runs the sequence's first step now, up to its first wait.
  void startSequence(Sequence sequence);

  template <class T>
  Ref<T> getComponent() const;

  bool created() const { return created_; }
  bool started() const { return started_; }

 protected:
  // For a behaviour whose frames can change nothing any more: it is not asked for them again.
  void stopFrames() { idleHooks_ |= kIdleFrame; }
  // For a behaviour whose physics steps another takes over: it is not asked for them again.
  void stopPhysicsSteps() { idleHooks_ |= kIdlePhysics; }

 private:
  friend class World;
  enum : unsigned { kIdleFrame = 1u << 0, kIdleLateFrame = 1u << 1, kIdlePhysics = 1u << 2 };
  bool created_ = false;
  bool started_ = false;
  unsigned idleHooks_ = 0;
  unsigned reportedPhases_ = 0;
};

// The behaviour's class name without namespaces, as log lines give it.
std::string className(const Behaviour& behaviour);

// Aligned to a cache line, whose first holds the flags and the transform's pose.
class alignas(64) SceneObject {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(const std::string& tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_; }
  // Kept from the last walk up the parents until any object is switched or moved to another
  // parent: every behaviour asks for it in every phase.
  bool activeInHierarchy() const {
    if (activeCheckedAt_ != *hierarchyVersion_) {
      activeInHierarchy_ = walkActive();
      activeCheckedAt_ = *hierarchyVersion_;
    }
    return activeInHierarchy_;
  }
  void setActive(bool active);

  bool destroyed() const { return destroyed_; }
  std::uint64_t id() const { return id_; }
  Handle handle() const { return handle_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }

  template <class T>
  Ref<T> getComponent() const {
    for (auto& component : components_)
      if (auto* match = dynamic_cast<T*>(component.get())) return Ref<T>(match);
    return Ref<T>();
  }
  template <class T>
  std::vector<Ref<T>> getComponents() const {
    std::vector<Ref<T>> found;
    for (auto& component : components_)
      if (auto* match = dynamic_cast<T*>(component.get())) found.emplace_back(match);
    return found;
  }
  // This object first, then its descendants depth first; active objects only unless asked.
  template <class T>
  Ref<T> getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return Ref<T>();
    if (auto own = getComponent<T>()) return own;
    for (Transform* child : transform_.children())
      if (auto found = child->object().getComponentInChildren<T>(includeInactive)) return found;
    return Ref<T>();
  }
  template <class T>
  std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<Ref<T>> found;
    collectInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  Ref<T> getComponentInParent() const {
    for (const SceneObject* at = this; at;
         at = at->transform_.parent() ? &at->transform_.parent()->object() : nullptr)
      if (auto found = at->getComponent<T>()) return found;
    return Ref<T>();
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  template <class T>
  void collectInChildren(std::vector<Ref<T>>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& component : components_)
      if (auto* match = dynamic_cast<T*>(component.get())) found.emplace_back(match);
    for (Transform* child : transform_.children()) child->object().collectInChildren(found, includeInactive);
  }
  friend class Transform;
  void attach(std::unique_ptr<Component> component);
  bool walkActive() const;

  bool active_ = true;
  bool destroyed_ = false;
  Transform transform_;
  World* world_;
  std::string name_;
  std::string tag_;
  mutable bool activeInHierarchy_ = true;
  // The world's count of activity and parent changes (its registry's).
  std::uint64_t* hierarchyVersion_;
  mutable std::uint64_t activeCheckedAt_ = 0;
  std::uint64_t id_;
  Handle handle_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T> Behaviour::getComponent() const {
  return object().template getComponent<T>();
}

inline Handle handleOf(const SceneObject& object) { return object.handle(); }

template <class T>
Handle handleOfTarget(const T& target) {
  if constexpr (std::is_base_of_v<SceneObject, T>)
    return target.handle();
  else
    return target.object().handle();
}

// The objects given a component of one kind, in creation order (ids grow with it), for walks that
// need only those and not every object; those gone are dropped as they are met.
class ObjectsInOrder {
 public:
  // Once for each object, however many such components it is given.
  void add(SceneObject& object);
  const std::vector<Ref<SceneObject>>& live() const;

 private:
  mutable std::vector<Ref<SceneObject>> held_;
};
