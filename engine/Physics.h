#pragma once
// Rigid bodies, sphere colliders and trigger volumes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Object.h"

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

// Aligned to a cache line, which then holds all a step reads of a sphere.
class alignas(64) Collider : public Component {
 public:
  Collider();
  bool isTrigger = false;
  std::uint32_t colliderId() const { return id_; }
  virtual glm::vec3 worldCentre() const = 0;
  virtual float worldRadius() const = 0;

 private:
  friend class Physics;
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

  void addBody(RigidBody& body) {
    bodies_.push_back(&body);
    bodiesChanged_ = true;
  }
  void addCollider(Collider& collider) {
    colliders_.push_back(recordOf(collider));
    tracks_.emplace_back();
  }
  void forget(const SceneObject& object);
  // Drops every body and collider whose object is destroyed (end of frame, before removal).
  void purgeDestroyed();
  void clear();

  // A pair that began or stopped overlapping in a step: a hears of b first, then b of a.
  struct Contact {
    Collider* a;
    Collider* b;
    bool enter;
  };
  // One fixed step: integrate the bodies and find the pairs; returns this step's exits, then its
  // entries, each kind in the order of its pairs. Whoever delivers them checks each side with
  // inPlay() as it goes: a handler may destroy or switch off what a later contact names.
  const std::vector<Contact>& simulate(float dt);
  // Enabled, not destroyed, and its object and every ancestor active.
  static bool inPlay(const Component& component);

  struct Pair {
    Collider* a;
    Collider* b;
  };
  // The overlapping pairs with at least one trigger and at least one body, as of now.
  std::vector<Pair> findPairs();
  // All-pairs version of findPairs, for checks and benchmarks.
  std::vector<Pair> findPairsBruteForce();

  std::size_t colliderCount() const { return colliders_.size() - removedRecords_; }
  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  // A collider with its object, and as a sphere when it is one, so a step reads its pose without
  // a virtual call or a walk through the component; and the object's own body, while the bodies
  // stay as they were.
  struct Record {
    Collider* collider;
    const SceneObject* object;
    const SphereCollider* sphere;
    const RigidBody* ownBody;
  };
  static Record recordOf(Collider& collider);
  // A collider's sphere, flags and body as a search saw them.
  struct Shape {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    const RigidBody* body = nullptr;
    bool trigger = false;
    bool operator==(const Shape& other) const {
      return centre == other.centre && radius == other.radius && body == other.body &&
             trigger == other.trigger;
    }
  };
  // Beside each record: its shape at the last two searches (by their parity) and since when it
  // has been seen without a break. Two searches back, not one: a body set on the planet's shell
  // can step between two points a rounding apart for good, and that is standing still.
  struct Track {
    Shape seen[2];
    std::uint32_t lastSeen = 0, seenSince = 0;
  };
  // kStatic: a collider without a body, still when all of them are.
  enum Status : std::uint8_t { kAbsent, kStill, kChanged, kStatic };
  struct Entry {
    Collider* collider;
    const RigidBody* body;  // the body it moves with, or null
    glm::vec3 centre;
    float radius;
    std::uint32_t id;      // the collider's
    std::uint32_t record;  // where it is in colliders_
    bool trigger;
    bool changed;  // not as it was two searches ago (moved, resized, new)
    float extent() const { return std::max(radius, 0.0f); }
    // The same collider with the same sphere and flags.
    bool sameAs(const Collider* c, glm::vec3 at, float r, bool isTrigger) const {
      return collider == c && centre == at && radius == r && trigger == isTrigger;
    }
  };
  struct Overlap {
    std::uint64_t key;
    Collider* a;
    Collider* b;
    std::uint32_t recordA, recordB;  // where a and b are in colliders_
    bool operator<(const Overlap& other) const { return key < other.key; }
  };
  // The cells a sphere's box spans.
  struct CellBox {
    int x0, x1, y0, y1, z0, z1;
    std::size_t count() const;
    bool empty() const { return x1 < x0; }
    void include(const CellBox& other);
  };
  // perCell: cells per unit of length.
  static int cellOf(float v, float perCell);
  static CellBox cellsOf(glm::vec3 centre, float extent, float perCell);
  // Spheres filed once each, in the cell of their centre; a query widens its box by the largest
  // of them. Unless hashed, a row of cells along z is one run of items.
  struct CentreGrid {
    enum class Layout { Dense, Columns, Hashed };
    struct Slot {
      std::uint64_t key;
      std::int32_t begin;
      std::int32_t count;
    };
    float perCell = 1.0f;  // cells per unit of length
    float reach = 0.0f;    // the largest radius filed
    Layout layout = Layout::Dense;
    CellBox bounds{0, -1, 0, -1, 0, -1};
    std::vector<std::int32_t> offsets;  // dense, columns: first item of each cell, the end, a spare
    std::vector<Slot> slots;            // hashed
    static constexpr int kLanes = 4;    // items tested at a time
    std::vector<glm::vec4> items;       // centre and radius, and kLanes - 1 that meet nothing
    std::vector<std::int32_t> index;    // the id each item was filed with
    std::vector<glm::ivec3> cellAt_;    // of each sphere filed
    std::vector<std::uint32_t> cellOfItem;
    std::vector<std::int32_t> cursor_;  // hashed: where each slot's next item goes
    void build(float size, const std::vector<glm::vec4>& spheres, const std::vector<std::int32_t>& ids);
    std::size_t denseCell(int x, int y, int z) const;
    template <class Visit>
    void near(glm::vec3 centre, float extent, Visit&& visit) const;
  };
  // This step's entries. When tracking, those with a body are compared with what they were two
  // searches ago and sorted by size, and those without one are compared with their grid's.
  void gather(bool tracking);
  void buildBodyTable();
  // Drops the bodies and colliders of the objects it names; their pairs go at the next search, or
  // when the gaps close up.
  template <class Gone>
  void removeWhere(Gone gone);
  void closeGaps();
  const RigidBody* bodyOf(const Collider& collider) const;
  const RigidBody* ownBody(const SceneObject* object) const;
  static bool meets(const Entry& a, const Entry& b);
  // Tests two entries and keeps the pair, in the order its sides hear of it.
  void testPair(const Entry& a, const Entry& b);
  void testPair(std::size_t i, std::size_t j) { testPair(entries_[i], entries_[j]); }
  // Pairs where nothing moved since the last search, as that search found them.
  void carryOver();
  // Against the colliders without a body within reach.
  void againstStatics(std::size_t i);
  void classifyBody(std::size_t entry);
  // A collider without a body, the next in its grid's order: notes whether it is as the grid has it.
  void classifyStatic(const Entry& entry, bool& changed);
  void rebuildStaticGrid(std::vector<Entry>& statics);
  // This step's overlaps into found_, sorted by pair key.
  void findOverlaps();
  // Sorts the pairs found from `from` on and merges them into the carried ones before them.
  void sortFound(std::size_t from = 0);
  void sortByKey(std::size_t from);
  std::vector<Pair> pairsFound() const;

  std::vector<Contact> contacts_;
  std::vector<Overlap> ended_, began_;
  std::vector<RigidBody*> bodies_;
  std::vector<Record> colliders_;  // a removed one leaves a gap (no collider) until closeGaps
  std::size_t removedRecords_ = 0;
  std::vector<Track> tracks_;         // one per record
  std::vector<std::uint8_t> status_;  // one per record: this search's Status
  std::vector<std::uint32_t> remap_;
  std::vector<Entry> entries_;  // when tracking, those with a body only
  std::vector<Overlap> found_, sorted_;
  std::vector<Overlap> previous_;  // overlapping pairs of the last step, sorted by key
  // The pairs the last two searches found (by the parity of the search), carried over from the
  // one before last where both sides are as they were then.
  std::vector<Overlap> foundAt_[2];
  // Searches so far; from 2, so no search is two after a shape never seen (step 0).
  std::uint32_t step_ = 2;
  std::vector<std::size_t> stillLarger_;  // the large and medium bodies that did not
  // Object -> its first rigid body, for the bodies of this step (open addressing).
  std::vector<std::pair<const SceneObject*, const RigidBody*>> bodyTable_;
  bool bodiesChanged_ = true;       // the body table is rebuilt only when the bodies changed
  std::size_t ownBodiesKnown_ = 0;  // records whose ownBody is looked up in the current table
  // Bodies by size (moved or still), and the large colliders without a body.
  std::vector<std::size_t> smallBodies_, mediumBodies_, largeBodies_, largeStatic_;
  std::vector<float> extents_;
  // The grid's colliders without a body, and this search's when they changed.
  std::vector<Entry> gridStatics_, changedStatics_;
  std::size_t staticCount_ = 0;  // in this search
  bool staticsChanged_ = true;
  bool staticsStill_ = false;       // as the grid has them since before the last search
  std::uint32_t staticsBuilt_ = 0;  // the search that last rebuilt their grid
  // The small bodies, in cells fit for them and in coarse cells for the larger bodies' queries.
  CentreGrid bodyGrid_, coarseGrid_, staticGrid_;
  std::vector<glm::vec4> spheres_;
  std::vector<std::int32_t> ids_;
};
