#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace {
std::uint32_t nextColliderId = 1;

std::uint64_t pairKey(const Collider& a, const Collider& b) {
  std::uint64_t x = a.colliderId(), y = b.colliderId();
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

std::uint64_t cellKey(int x, int y, int z) {
  auto bits = [](int v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
  return (bits(x) << 42) | (bits(y) << 21) | bits(z);
}

std::uint64_t mix(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

constexpr std::uint64_t kEmptyCell = ~0ULL;
// Moving colliders larger than this are tested against everything directly.
constexpr float kLargeMoving = 8.0f;
}  // namespace

Collider::Collider() : id_(nextColliderId++) {}

glm::vec3 SphereCollider::worldCentre() const { return object().transform().transformPoint(center); }

float SphereCollider::worldRadius() const {
  glm::vec3 s = glm::abs(object().transform().lossyScale());
  return radius * std::max(s.x, std::max(s.y, s.z));
}

bool Physics::participates(const Component& component) {
  const SceneObject& object = component.object();
  return component.enabled && !object.destroyed() && object.activeInHierarchy();
}

const RigidBody* Physics::bodyOf(const Collider& collider) {
  for (const Transform* at = &collider.object().transform(); at; at = at->parent()) {
    if (auto body = at->object().getComponent<RigidBody>()) return body.get();
  }
  return nullptr;
}

void Physics::forget(const SceneObject& object) {
  auto owned = [&](const auto* component) { return &component->object() == &object; };
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), owned), bodies_.end());
  colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), owned), colliders_.end());
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [&](const Overlap& o) { return owned(o.a) || owned(o.b); }),
                  previous_.end());
}

void Physics::purgeDestroyed() {
  auto gone = [](const auto* component) { return component->object().destroyed(); };
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), gone), bodies_.end());
  colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), gone), colliders_.end());
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [&](const Overlap& o) { return gone(o.a) || gone(o.b); }),
                  previous_.end());
}

void Physics::clear() {
  bodies_.clear();
  colliders_.clear();
  previous_.clear();
  entries_.clear();
}

void Physics::gather() {
  entries_.clear();
  moving_.clear();
  large_.clear();
  for (Collider* collider : colliders_) {
    if (!participates(*collider)) continue;
    const RigidBody* body = bodyOf(*collider);
    if (body && !body->enabled) body = nullptr;
    entries_.push_back({collider, body, collider->worldCentre(), collider->worldRadius()});
  }
  // Cell size from the small moving colliders, so each of them spans few cells.
  float largest = 0.5f;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].body) continue;
    if (entries_[i].radius > kLargeMoving) {
      large_.push_back(i);
    } else {
      moving_.push_back(i);
      largest = std::max(largest, entries_[i].radius);
    }
  }
  cellSize_ = 2.0f * largest;

  std::size_t cells = 0;
  for (std::size_t i : moving_) visitCells(entries_[i], [&](std::uint64_t) { ++cells; });
  std::size_t capacity = 16;
  while (capacity < cells * 2) capacity *= 2;
  cellKeys_.assign(capacity, kEmptyCell);
  cellHeads_.assign(capacity, -1);
  nodes_.clear();
  for (std::size_t i : moving_) insertIntoGrid(i);
}

template <class Visit>
void Physics::visitCells(const Entry& entry, Visit visit) const {
  glm::vec3 low = (entry.centre - glm::vec3(entry.radius)) / cellSize_;
  glm::vec3 high = (entry.centre + glm::vec3(entry.radius)) / cellSize_;
  int x0 = static_cast<int>(std::floor(low.x)), x1 = static_cast<int>(std::floor(high.x));
  int y0 = static_cast<int>(std::floor(low.y)), y1 = static_cast<int>(std::floor(high.y));
  int z0 = static_cast<int>(std::floor(low.z)), z1 = static_cast<int>(std::floor(high.z));
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) visit(cellKey(x, y, z));
}

std::int32_t* Physics::findCell(std::uint64_t key) const {
  std::size_t mask = cellKeys_.size() - 1;
  for (std::size_t slot = mix(key) & mask;; slot = (slot + 1) & mask) {
    if (cellKeys_[slot] == key) return &cellHeads_[slot];
    if (cellKeys_[slot] == kEmptyCell) return nullptr;
  }
}

void Physics::insertIntoGrid(std::size_t entry) {
  visitCells(entries_[entry], [&](std::uint64_t key) {
    std::size_t mask = cellKeys_.size() - 1;
    std::size_t slot = mix(key) & mask;
    while (cellKeys_[slot] != kEmptyCell && cellKeys_[slot] != key) slot = (slot + 1) & mask;
    if (cellKeys_[slot] == kEmptyCell) {
      cellKeys_[slot] = key;
      cellHeads_[slot] = -1;
    }
    nodes_.push_back({static_cast<std::int32_t>(entry), cellHeads_[slot]});
    cellHeads_[slot] = static_cast<std::int32_t>(nodes_.size() - 1);
  });
}

bool Physics::meets(const Entry& a, const Entry& b) {
  if (a.collider == b.collider) return false;
  if (!a.collider->isTrigger && !b.collider->isTrigger) return false;
  if (!a.body && !b.body) return false;
  if (a.body && a.body == b.body) return false;  // parts of one body never meet
  glm::vec3 d = a.centre - b.centre;
  float reach = a.radius + b.radius;
  return glm::dot(d, d) < reach * reach;
}

void Physics::testPair(std::size_t i, std::size_t j) {
  const Entry& a = entries_[i];
  const Entry& b = entries_[j];
  if (meets(a, b)) found_.push_back({pairKey(*a.collider, *b.collider), a.collider, b.collider});
}

std::vector<Physics::Pair> Physics::sortedPairs() {
  std::sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end(),
                           [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
               found_.end());
  std::vector<Pair> pairs;
  pairs.reserve(found_.size());
  for (const Overlap& o : found_) pairs.push_back({o.a, o.b});
  return pairs;
}

std::vector<Physics::Pair> Physics::findPairs() {
  gather();
  found_.clear();
  // Large moving colliders against everything.
  for (std::size_t i : large_)
    for (std::size_t j = 0; j < entries_.size(); ++j)
      if (j != i) testPair(i, j);
  // Everything else against the small moving colliders in the grid.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.body && entry.radius > kLargeMoving) continue;
    if (!entry.body && entry.radius > 4.0f * cellSize_) {
      for (std::size_t j : moving_) testPair(i, j);
      continue;
    }
    visitCells(entry, [&](std::uint64_t key) {
      const std::int32_t* head = findCell(key);
      if (!head) return;
      for (std::int32_t n = *head; n >= 0; n = nodes_[n].next) {
        std::size_t j = static_cast<std::size_t>(nodes_[n].entry);
        // Pairs of two moving colliders are found from the lower index only.
        if (entry.body && j <= i) continue;
        testPair(i, j);
      }
    });
  }
  return sortedPairs();
}

std::vector<Physics::Pair> Physics::findPairsBruteForce() {
  gather();
  found_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    for (std::size_t j = i + 1; j < entries_.size(); ++j) testPair(i, j);
  return sortedPairs();
}

void Physics::simulate(float dt) {
  for (RigidBody* body : bodies_) {
    if (!participates(*body)) continue;
    if (!body->isKinematic) {
      float mass = body->mass > 0.0f ? body->mass : 1.0f;
      body->velocity += body->accumulatedForce_ / mass * dt;
      body->velocity *= 1.0f / (1.0f + body->drag * dt);
      Transform& t = body->object().transform();
      t.setPosition(t.position() + body->velocity * dt);
    }
    body->accumulatedForce_ = glm::vec3(0.0f);
  }

  findPairs();
  std::vector<Overlap> current = found_;
  // Colliders that left physics take their pairs with them, without exit events.
  auto stillThere = [](const Overlap& o) { return participates(*o.a) && participates(*o.b); };
  std::vector<Overlap> exits, entries;
  std::set_difference(previous_.begin(), previous_.end(), current.begin(), current.end(),
                      std::back_inserter(exits));
  std::set_difference(current.begin(), current.end(), previous_.begin(), previous_.end(),
                      std::back_inserter(entries));
  previous_ = std::move(current);
  for (const Overlap& o : exits) {
    if (!stillThere(o)) continue;
    deliver(*o.a, *o.b, false);
    if (!o.b->object().destroyed()) deliver(*o.b, *o.a, false);
  }
  for (const Overlap& o : entries) {
    if (!stillThere(o)) continue;
    // Both sides hear of one contact, even when the first side's handler destroys the other:
    // two missiles that meet each leave their own explosion. Later pairs of a destroyed
    // object are skipped above.
    deliver(*o.a, *o.b, true);
    deliver(*o.b, *o.a, true);
  }
}

void Physics::deliver(Collider& self, Collider& other, bool enter) {
  SceneObject& object = self.object();
  std::vector<Behaviour*> receivers;
  for (auto& component : object.components())
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()); behaviour && behaviour->created())
      receivers.push_back(behaviour);
  for (Behaviour* behaviour : receivers) {
    if (enter) {
      if (world_)
        world_->guarded(behaviour, "onTriggerEnter", [&] { behaviour->onTriggerEnter(other); });
      else
        behaviour->onTriggerEnter(other);
    } else {
      if (world_)
        world_->guarded(behaviour, "onTriggerExit", [&] { behaviour->onTriggerExit(other); });
      else
        behaviour->onTriggerExit(other);
    }
  }
}
