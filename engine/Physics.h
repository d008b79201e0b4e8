#pragma once
// Rigid bodies, sphere colliders and trigger volumes.

#include <cstdint>
#include <vector>

#include "engine/Object.h"

class World;

class RigidBody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  glm::vec3 velocity{0.0f};
  // Moved only by code (movePosition, the transform); no integration.
  bool isKinematic = false;

  glm::vec3 position() const { return object().transform().position(); }
  glm::quat rotation() const { return object().transform().rotation(); }
  // Continuous force: divided by the mass and integrated over the step.
  void addForce(glm::vec3 force) { accumulatedForce_ += force; }
  // Set the pose at once, so later calls in the same step see it.
  void movePosition(glm::vec3 position) { object().transform().setPosition(position); }
  void moveRotation(glm::quat rotation) { object().transform().setRotation(rotation); }
  glm::vec3 pendingForce() const { return accumulatedForce_; }

 private:
  friend class Physics;
  glm::vec3 accumulatedForce_{0.0f};
};

class Collider : public Component {
 public:
  Collider();
  bool isTrigger = false;
  std::uint32_t colliderId() const { return id_; }
  virtual glm::vec3 worldCentre() const = 0;
  virtual float worldRadius() const = 0;

 private:
  std::uint32_t id_;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  glm::vec3 center{0.0f};
  glm::vec3 worldCentre() const override;
  float worldRadius() const override;
};

// Finds overlapping pairs each step and reports trigger entries and exits. Pairs are only
// looked for where a moving body takes part: colliders without a body never meet each other.
class Physics {
 public:
  static constexpr float kFixedStep = 0.02f;

  // The world whose behaviours receive trigger events (missing references caught there).
  void setWorld(World* world) { world_ = world; }
  void addBody(RigidBody& body) { bodies_.push_back(&body); }
  void addCollider(Collider& collider) { colliders_.push_back(&collider); }
  void forget(const SceneObject& object);
  // Drops every body and collider whose object is destroyed (end of frame, before removal).
  void purgeDestroyed();
  void clear();

  // One fixed step: integrate the bodies, then report exits and entries.
  void simulate(float dt);

  struct Pair {
    Collider* a;
    Collider* b;
  };
  // The overlapping pairs with at least one trigger and at least one body, as of now.
  std::vector<Pair> findPairs();
  // All-pairs version of findPairs, for checks and benchmarks.
  std::vector<Pair> findPairsBruteForce();

  std::size_t colliderCount() const { return colliders_.size(); }
  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  struct Entry {
    Collider* collider;
    const RigidBody* body;  // the body it moves with, or null
    glm::vec3 centre;
    float radius;
  };
  struct Overlap {
    std::uint64_t key;
    Collider* a;
    Collider* b;
    bool operator<(const Overlap& other) const { return key < other.key; }
  };
  void gather();
  static bool participates(const Component& component);
  static const RigidBody* bodyOf(const Collider& collider);
  static bool meets(const Entry& a, const Entry& b);
  void testPair(std::size_t i, std::size_t j);
  void insertIntoGrid(std::size_t entry);
  template <class Visit>
  void visitCells(const Entry& entry, Visit visit) const;
  std::int32_t* findCell(std::uint64_t key) const;
  std::vector<Pair> sortedPairs();
  void deliver(Collider& self, Collider& other, bool enter);

  World* world_ = nullptr;
  std::vector<RigidBody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Entry> entries_;
  std::vector<Overlap> found_;
  std::vector<Overlap> previous_;  // overlapping pairs of the last step, sorted by key
  std::vector<std::size_t> moving_, large_;
  // Spatial hash of the small moving colliders: open addressing, cell key -> first node.
  float cellSize_ = 2.0f;
  std::vector<std::uint64_t> cellKeys_;
  mutable std::vector<std::int32_t> cellHeads_;
  struct Node {
    std::int32_t entry;
    std::int32_t next;
  };
  std::vector<Node> nodes_;
};
