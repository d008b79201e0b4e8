/*
 * Gives scene objects their identity, their place in the hierarchy and their components. Each
 * object takes a slot and generation from its world's registry when built and gives the slot back
 * when destroyed, which is how handles to it go stale. Transforms store only local values and work
 * out world ones by walking up the parents. Switching or reparenting an object raises a counter
 * shared through the registry, so cached activity is walked again. The world is told of new names,
 * tags, activations and components after the object itself has changed.
 */
#include "engine/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "engine/World.h"

// ---------------------------------------------------------------- registry

namespace {
// Registries outlive their worlds, so a handle kept past its world still reads as gone; worlds
// made on different threads take them in turn.
std::mutex registriesInUse;
}  // namespace

ObjectRegistry& ObjectRegistry::open() {
  static std::vector<std::unique_ptr<ObjectRegistry>> kept;
  std::lock_guard lock(registriesInUse);
  for (auto& registry : kept)
    if (!registry->inUse_) {
      registry->inUse_ = true;
      // Ids start again for the new world, but the generations are left as they are, so handles
      // from the registry's former world still do not match.
      registry->nextObjectId_ = 1;
      return *registry;
    }
  // Held by pointer, so references already given out stay valid when the vector grows.
  kept.push_back(std::make_unique<ObjectRegistry>());
  kept.back()->inUse_ = true;
  return *kept.back();
}

void ObjectRegistry::close() {
  // Live slots (none once a world has removed its objects) end too.
  for (std::uint32_t slot = 0; slot < generations_.size(); ++slot)
    if (generations_[slot] % 2 == 1) release(slot);
  // The registry still counts as in use while its slots are released above, so no other world can
  // open it half closed.
  std::lock_guard lock(registriesInUse);
  inUse_ = false;
}

std::uint32_t ObjectRegistry::acquire(std::uint32_t& generation) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // A new slot starts at 0 and goes live as generation 1. Released it is 2, and reused it is 3,
    // so a handle holding 1 no longer matches.
    slot = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(0);
  }
  // Odd generations are live; releasing makes them even, so stale handles never match.
  generations_[slot] += 1;
  generation = generations_[slot];
  return slot;
}

// Call once for each live slot: a second call would make the generation odd again and list the
// slot as free twice.
void ObjectRegistry::release(std::uint32_t slot) {
  if (slot >= generations_.size()) return;
  generations_[slot] += 1;
  freeSlots_.push_back(slot);
}

// ---------------------------------------------------------------- transform

glm::vec3 Transform::position() const {
  if (!parent_) return localPosition;
  return parent_->pose().transformPoint(localPosition);
}

Transform::Pose Transform::pose() const {
  // Each parent's pose once, from the top down.
  if (!parent_) return {localPosition, localRotation, localScale};
  const Pose above = parent_->pose();
  // With the parent at (10, 0, 0), unturned and at scale 2, a local position of (1, 0, 0) lands at
  // (12, 0, 0). Scales multiply axis by axis, so the skew of a turned child under an unevenly
  // scaled parent is not represented.
  return {above.transformPoint(localPosition), above.rotation * localRotation, above.scale * localScale};
}

void Transform::setPosition(glm::vec3 world) {
  localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
  if (!parent_) return localRotation;
  return parent_->rotation() * localRotation;
}

void Transform::setRotation(glm::quat world) {
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

glm::vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  return parent_->lossyScale() * localScale;
}

// Undoes transformPoint in reverse order: position, rotation, then scale. An axis scaled to 0 has
// no inverse and gives 0 rather than infinity.
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
  glm::vec3 scale = lossyScale();
  glm::vec3 local = glm::inverse(rotation()) * (world - position());
  auto divide = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
  return {divide(local.x, scale.x), divide(local.y, scale.y), divide(local.z, scale.z)};
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
  glm::quat turn = math::euler(eulerDegrees);
  if (space == Space::Self)
    rotateLocally(turn);
  else
    setRotation(turn * rotation());
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
  glm::quat turn = math::angleAxis(degrees, axis);
  if (space == Space::Self)
    rotateLocally(turn);
  else
    setRotation(turn * rotation());
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
  glm::quat turn = math::angleAxis(degrees, axis);
  // The arm from the point to the object is turned, then added back: an object at (2, 0, 0) turned
  // 180 degrees about the up axis through (1, 0, 0) ends at the origin.
  setPosition(point + turn * (position() - point));
  setRotation(turn * rotation());
}

void Transform::lookAt(glm::vec3 point, glm::vec3 upHint) {
  if (!parent_) {
    setRotation(math::lookRotation(point - localPosition, upHint, localRotation));
    return;
  }
  // The parent's pose read once for the position, the rotation and setting it back.
  const Pose above = parent_->pose();
  const glm::quat turned =
      math::lookRotation(point - above.transformPoint(localPosition), upHint, above.rotation * localRotation);
  localRotation = glm::normalize(glm::inverse(above.rotation) * turned);
}

void Transform::translate(glm::vec3 delta, Space space) {
  // A Self delta is turned into the object's axes but not scaled, so its length is in world units.
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  for (Transform* at = parent; at; at = at->parent_)
    if (at == this) return;  // never parent under a descendant
  // Read before the links change, since afterwards these would be worked out through the new
  // parent.
  glm::vec3 worldPosition = position();
  glm::quat worldRotation = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  ++*owner_->hierarchyVersion_;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(worldPosition);
    setRotation(worldRotation);
    glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // Unlike inverseTransformPoint, a parent scale of 0 keeps the world value. Otherwise a world
    // scale of 2 under a parent scale of 4 becomes a local 0.5.
    auto divide = [](float v, float s) { return s == 0.0f ? v : v / s; };
    localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                  divide(worldScale.z, parentScale.z)};
  }
}

Transform* Transform::findChild(const std::string& name) const {
  for (Transform* child : children_)
    if (child->object().name() == name) return child;
  return nullptr;
}

// ---------------------------------------------------------------- components

Transform& Component::transform() const { return owner_->transform(); }
// The owner is null until SceneObject::attach sets it, so a component's constructor must not ask
// for its world or transform.
World& Component::world() const { return owner_->world(); }

void Behaviour::startSequence(Sequence sequence) { world().startSequence(*this, std::move(sequence)); }

// ---------------------------------------------------------------- scene objects

SceneObject::SceneObject(World& world, std::string name)
    : transform_(*this), world_(&world), name_(std::move(name)), id_(world.registry().takeObjectId()) {
  ObjectRegistry& registry = world.registry();
  hierarchyVersion_ = &registry.hierarchyVersion();
  handle_.registry = &registry;
  handle_.slot = registry.acquire(handle_.generation);
}

// Reaches the registry through the world, so the world must still be there when its objects are
// destroyed.
SceneObject::~SceneObject() { world_->registry().release(handle_.slot); }

void SceneObject::setName(std::string name) {
  std::string old = std::move(name_);
  name_ = std::move(name);
  world_->objectRenamed(*this, old);
}

void SceneObject::setTag(std::string tag) {
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_->objectRetagged(*this, old);
}

bool SceneObject::walkActive() const {
  for (const Transform* at = &transform_; at; at = at->parent())
    if (!at->object().active_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Raised before the world is told, so an activity check made during objectActivated sees the new
  // state.
  ++*hierarchyVersion_;
  if (active) world_->objectActivated(*this);
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  // Set before registerComponent, so the world can already reach the object through the component.
  component->owner_ = this;
  Component& added = *component;
  components_.push_back(std::move(component));
  world_->registerComponent(added);
}

std::string className(const Behaviour& behaviour) {
  const char* mangled = typeid(behaviour).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : mangled;
  // The demangler allocates its result with malloc, and freeing null after a failure does nothing.
  std::free(readable);
  // The class's own name, without namespaces.
  std::size_t template_start = name.find('<');
  // Searching back from the '<' skips any "::" in template arguments: "game::Pool<game::Shot>"
  // gives "Pool<game::Shot>".
  std::size_t last = name.rfind("::", template_start);
  if (last != std::string::npos) name = name.substr(last + 2);
  return name;
}

void ObjectsInOrder::add(SceneObject& object) {
  // The search below reads the id through each held reference, so those whose object is gone must
  // be dropped first.
  live();
  auto later =
      std::upper_bound(held_.begin(), held_.end(), object.id(),
                       [](std::uint64_t id, const Ref<SceneObject>& held) { return id < held->id(); });
  // An object already held sits just before the insertion point: with ids 2, 5 and 9, adding 5
  // finds 9 and sees 5 before it, while adding 7 goes in between.
  if (later != held_.begin() && std::prev(later)->get() == &object) return;
  held_.insert(later, Ref<SceneObject>(object));
}

// Erases from the mutable list despite being const, so a walk over the returned vector must not
// call live or add again.
const std::vector<Ref<SceneObject>>& ObjectsInOrder::live() const {
  std::erase_if(held_, [](const Ref<SceneObject>& held) { return !held; });
  return held_;
}
