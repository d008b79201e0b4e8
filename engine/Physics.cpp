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

std::size_t capacityFor(std::size_t items) {
  std::size_t capacity = 16;
  while (capacity < items * 2) capacity *= 2;
  return capacity;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr std::uint64_t kEmptyCell = ~0ULL;
// Moving colliders larger than this are tested against everything directly.
constexpr float kLargeMoving = 8.0f;
// Cell coordinates are clamped here, so far-off colliders share edge cells instead of overflowing.
constexpr float kCellLimit = 1.0e9f;
}  // namespace

Collider::Collider() : id_(nextColliderId++) {}

// Objects at the top of the scene (most colliders) are read without walking any parents.
glm::vec3 SphereCollider::worldCentre() const {
  const Transform& t = object().transform();
  if (!t.parent()) return t.localPosition + t.localRotation * (t.localScale * center);
  return t.transformPoint(center);
}

float SphereCollider::worldRadius() const {
  const Transform& t = object().transform();
  glm::vec3 s = glm::abs(t.parent() ? t.lossyScale() : t.localScale);
  return radius * std::max(s.x, std::max(s.y, s.z));
}

bool Physics::participates(const Component& component) {
  const SceneObject& object = component.object();
  if (!component.enabled || object.destroyed()) return false;
  for (const Transform* at = &object.transform(); at; at = at->parent())
    if (!at->object().activeSelf()) return false;
  return true;
}

// ---------------------------------------------------------------- bodies

void Physics::buildBodyTable() {
  bodyTable_.assign(capacityFor(bodies_.size()), {nullptr, nullptr});
  std::size_t mask = bodyTable_.size() - 1;
  for (const RigidBody* body : bodies_) {
    const SceneObject* owner = &body->object();
    std::size_t slot = mix(reinterpret_cast<std::uintptr_t>(owner)) & mask;
    while (bodyTable_[slot].first && bodyTable_[slot].first != owner) slot = (slot + 1) & mask;
    // The object's first body wins, as getComponent would find it.
    if (!bodyTable_[slot].first) bodyTable_[slot] = {owner, body};
  }
}

const RigidBody* Physics::bodyOf(const Collider& collider) const {
  std::size_t mask = bodyTable_.size() - 1;
  for (const Transform* at = &collider.object().transform(); at; at = at->parent()) {
    const SceneObject* object = &at->object();
    for (std::size_t slot = mix(reinterpret_cast<std::uintptr_t>(object)) & mask; bodyTable_[slot].first;
         slot = (slot + 1) & mask)
      if (bodyTable_[slot].first == object) return bodyTable_[slot].second;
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
  gridStatics_.clear();
  staticsChanged_ = true;
}

void Physics::gather() {
  buildBodyTable();
  entries_.clear();
  entries_.reserve(colliders_.size());
  const std::size_t count = colliders_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The colliders and their objects lie all over the heap: ask for them a little ahead.
    if (i + 16 < count) __builtin_prefetch(colliders_[i + 16]);
    if (i + 8 < count) {
      const char* ahead = reinterpret_cast<const char*>(&colliders_[i + 8]->object().transform());
      __builtin_prefetch(ahead - 32);
      __builtin_prefetch(ahead + 32);
      __builtin_prefetch(ahead + 80);
    }
    Collider* collider = colliders_[i];
    if (!participates(*collider)) continue;
    const RigidBody* body = bodyOf(*collider);
    if (body && !body->enabled) body = nullptr;
    entries_.push_back(
        {collider, body, collider->worldCentre(), collider->worldRadius(), collider->isTrigger});
  }
}

// ---------------------------------------------------------------- cell grids

int Physics::cellOf(float v, float cellSize) {
  // Clamped, so far-off colliders share edge cells instead of overflowing.
  float scaled = std::clamp(v / cellSize, -kCellLimit, kCellLimit);
  int cell = static_cast<int>(scaled);
  return cell - (scaled < static_cast<float>(cell) ? 1 : 0);
}

Physics::CellBox Physics::cellsOf(glm::vec3 centre, float extent, float cellSize) {
  return {cellOf(centre.x - extent, cellSize), cellOf(centre.x + extent, cellSize),
          cellOf(centre.y - extent, cellSize), cellOf(centre.y + extent, cellSize),
          cellOf(centre.z - extent, cellSize), cellOf(centre.z + extent, cellSize)};
}

void Physics::CellBox::include(const CellBox& other) {
  if (empty()) {
    *this = other;
    return;
  }
  x0 = std::min(x0, other.x0), x1 = std::max(x1, other.x1);
  y0 = std::min(y0, other.y0), y1 = std::max(y1, other.y1);
  z0 = std::min(z0, other.z0), z1 = std::max(z1, other.z1);
}

std::size_t Physics::CellBox::count() const {
  double cells = (double(x1) - x0 + 1) * (double(y1) - y0 + 1) * (double(z1) - z0 + 1);
  return cells > 1e15 ? std::size_t(1e15) : static_cast<std::size_t>(cells);
}

void Physics::CellGrid::start(const CellBox& occupied, std::size_t cells) {
  filed.clear();
  bounds = occupied;
  std::size_t box = occupied.empty() ? 0 : occupied.count();
  dense = box <= std::max<std::size_t>(4096, 4 * cells) && box <= (1u << 22);
  if (dense) {
    offsets.assign(box + 1, 0);
    slots.clear();
  } else {
    slots.assign(capacityFor(cells), Slot{kEmptyCell, 0, 0});
    offsets.clear();
  }
}

void Physics::CellGrid::add(const CellBox& box, const CellItem& item) {
  if (dense) {
    const int ny = bounds.y1 - bounds.y0 + 1, nz = bounds.z1 - bounds.z0 + 1;
    for (int x = box.x0; x <= box.x1; ++x)
      for (int y = box.y0; y <= box.y1; ++y)
        for (int z = box.z0; z <= box.z1; ++z) {
          auto cell =
              static_cast<std::uint32_t>(((x - bounds.x0) * ny + (y - bounds.y0)) * nz + (z - bounds.z0));
          offsets[cell + 1] += 1;
          filed.push_back({cell, item});
        }
    return;
  }
  std::size_t mask = slots.size() - 1;
  for (int x = box.x0; x <= box.x1; ++x)
    for (int y = box.y0; y <= box.y1; ++y)
      for (int z = box.z0; z <= box.z1; ++z) {
        std::uint64_t key = cellKey(x, y, z);
        std::size_t slot = mix(key) & mask;
        while (slots[slot].key != kEmptyCell && slots[slot].key != key) slot = (slot + 1) & mask;
        slots[slot].key = key;
        slots[slot].count += 1;
        filed.push_back({static_cast<std::uint32_t>(slot), item});
      }
}

// Lays the items of each cell side by side, in the order they were filed.
void Physics::CellGrid::finish() {
  if (dense) {
    for (std::size_t c = 1; c < offsets.size(); ++c) offsets[c] += offsets[c - 1];
    items.resize(static_cast<std::size_t>(offsets.back()));
    std::vector<std::int32_t> cursor(offsets.begin(), offsets.end() - 1);
    for (const auto& [cell, item] : filed) items[static_cast<std::size_t>(cursor[cell]++)] = item;
  } else {
    std::int32_t at = 0;
    for (Slot& slot : slots) {
      slot.begin = at;
      at += slot.count;
      slot.count = 0;
    }
    items.resize(static_cast<std::size_t>(at));
    for (const auto& [slot, item] : filed) {
      Slot& s = slots[slot];
      items[static_cast<std::size_t>(s.begin + s.count++)] = item;
    }
  }
  filed.clear();
}

std::pair<const Physics::CellItem*, std::int32_t> Physics::CellGrid::at(int x, int y, int z) const {
  if (dense) {
    if (x < bounds.x0 || x > bounds.x1 || y < bounds.y0 || y > bounds.y1 || z < bounds.z0 || z > bounds.z1)
      return {nullptr, 0};
    const int ny = bounds.y1 - bounds.y0 + 1, nz = bounds.z1 - bounds.z0 + 1;
    auto cell = static_cast<std::size_t>(((x - bounds.x0) * ny + (y - bounds.y0)) * nz + (z - bounds.z0));
    return {items.data() + offsets[cell], offsets[cell + 1] - offsets[cell]};
  }
  std::uint64_t key = cellKey(x, y, z);
  std::size_t mask = slots.size() - 1;
  for (std::size_t slot = mix(key) & mask;; slot = (slot + 1) & mask) {
    if (slots[slot].key == key) return {items.data() + slots[slot].begin, slots[slot].count};
    if (slots[slot].key == kEmptyCell) return {nullptr, 0};
  }
}

// ---------------------------------------------------------------- pairs

bool Physics::meets(const Entry& a, const Entry& b) {
  // Overlap when the centres are closer than the sum of the radii.
  glm::vec3 d = a.centre - b.centre;
  float reach = a.radius + b.radius;
  if (!(reach > 0.0f) || !(glm::dot(d, d) < reach * reach)) return false;
  if (a.collider == b.collider) return false;
  if (!a.trigger && !b.trigger) return false;
  if (!a.body && !b.body) return false;
  if (a.body && a.body == b.body) return false;  // parts of one body never meet
  return true;
}

void Physics::testPair(std::size_t i, std::size_t j) {
  const Entry& a = entries_[i];
  const Entry& b = entries_[j];
  if (meets(a, b)) found_.push_back({pairKey(*a.collider, *b.collider), a.collider, b.collider});
}

void Physics::sortFound() {
  std::sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end(),
                           [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
               found_.end());
}

std::vector<Physics::Pair> Physics::pairsFound() const {
  std::vector<Pair> pairs;
  pairs.reserve(found_.size());
  for (const Overlap& o : found_) pairs.push_back({o.a, o.b});
  return pairs;
}

// Sorts this step's entries into small and large moving colliders and the colliders without a
// body, and notes whether any of the latter changed since their grid was built. Entries that can
// meet nothing (a centre off to infinity or not a number, a radius not a number or minus
// infinity) are left out.
void Physics::classify() {
  moving_.clear();
  largeMoving_.clear();
  staticEntries_.clear();
  bool changed = staticsChanged_;
  if (changed) changedStatics_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (!finite(entry.centre) || std::isnan(entry.radius) || entry.radius == -INFINITY) continue;
    if (entry.body) {
      (entry.radius > kLargeMoving ? largeMoving_ : moving_).push_back(i);
      continue;
    }
    StaticItem item{entry.centre, std::max(entry.radius, 0.0f)};
    std::size_t k = staticEntries_.size();
    staticEntries_.push_back(static_cast<std::uint32_t>(i));
    if (!changed) {
      if (k < gridStatics_.size() && gridStatics_[k] == item) continue;
      changed = true;
      changedStatics_.assign(gridStatics_.begin(), gridStatics_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    changedStatics_.push_back(item);
  }
  if (!changed && staticEntries_.size() != gridStatics_.size()) {
    changed = true;
    changedStatics_.assign(gridStatics_.begin(),
                           gridStatics_.begin() + static_cast<std::ptrdiff_t>(staticEntries_.size()));
  }
  staticsChanged_ = changed;
}

// The grid of colliders without a body: cells fit most of them; the few much larger ones
// are tested against every small moving collider instead.
void Physics::rebuildStaticGrid(std::vector<StaticItem>& statics) {
  largeStatic_.clear();
  float typical = 0.5f;
  if (!statics.empty()) {
    std::vector<float> extents;
    extents.reserve(statics.size());
    for (const StaticItem& item : statics) extents.push_back(item.extent);
    auto at = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() * 9 / 10);
    std::nth_element(extents.begin(), at, extents.end());
    if (std::isfinite(*at)) typical = std::max(typical, *at);
  }
  staticGrid_.cellSize = 3.0f * typical;
  const float large = 2.0f * staticGrid_.cellSize;
  boxes_.clear();
  std::size_t cells = 0;
  CellBox occupied{0, -1, 0, -1, 0, -1};
  for (const StaticItem& item : statics) {
    boxes_.push_back(cellsOf(item.centre, item.extent, staticGrid_.cellSize));
    if (item.extent > large) continue;
    cells += boxes_.back().count();
    occupied.include(boxes_.back());
  }
  staticGrid_.start(occupied, cells);
  for (std::size_t k = 0; k < statics.size(); ++k) {
    const StaticItem& item = statics[k];
    if (item.extent > large)
      largeStatic_.push_back(k);
    else
      staticGrid_.add(boxes_[k], {item.centre, item.extent, static_cast<std::int32_t>(k)});
  }
  staticGrid_.finish();
  gridStatics_.swap(statics);
  staticsChanged_ = false;
}

std::vector<Physics::Pair> Physics::findPairs() {
  findOverlaps();
  return pairsFound();
}

void Physics::findOverlaps() {
  gather();
  classify();
  found_.clear();

  // Colliders without a body rarely move: their grid is kept while none of them has.
  if (staticsChanged_) rebuildStaticGrid(changedStatics_);

  // The small moving colliders in a grid of their own, cells sized to most of them. The few
  // much larger ones (planes among bullets) are tested against everything instead.
  float typical = 0.5f;
  if (!moving_.empty()) {
    extents_.clear();
    for (std::size_t i : moving_) extents_.push_back(entries_[i].radius);
    auto at = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() * 9 / 10);
    std::nth_element(extents_.begin(), at, extents_.end());
    typical = std::max(typical, *at);
  }
  movingGrid_.cellSize = 3.0f * typical;
  const float medium = 2.0f * movingGrid_.cellSize;
  mediumMoving_.clear();
  moving_.erase(std::remove_if(moving_.begin(), moving_.end(),
                               [&](std::size_t i) {
                                 if (entries_[i].radius <= medium) return false;
                                 mediumMoving_.push_back(i);
                                 return true;
                               }),
                moving_.end());
  boxes_.clear();
  std::size_t cells = 0;
  CellBox occupied{0, -1, 0, -1, 0, -1};
  for (std::size_t i : moving_) {
    boxes_.push_back(cellsOf(entries_[i].centre, std::max(entries_[i].radius, 0.0f), movingGrid_.cellSize));
    cells += boxes_.back().count();
    occupied.include(boxes_.back());
  }
  movingGrid_.start(occupied, cells);
  for (std::size_t m = 0; m < moving_.size(); ++m) {
    const Entry& entry = entries_[moving_[m]];
    movingGrid_.add(boxes_[m],
                    {entry.centre, std::max(entry.radius, 0.0f), static_cast<std::int32_t>(moving_[m])});
  }
  movingGrid_.finish();

  // Large moving colliders against everything (two of them from the lower index only).
  for (std::size_t i : largeMoving_)
    for (std::size_t j = 0; j < entries_.size(); ++j) {
      if (j == i) continue;
      const Entry& other = entries_[j];
      if (other.body && other.radius > kLargeMoving && j < i) continue;
      testPair(i, j);
    }
  // Medium moving colliders against everything but the large ones (found above). Each pair keeps
  // the order the grids give it: a collider without a body first, else the lower index first.
  auto isMedium = [&](const Entry& e) { return e.body && e.radius > medium && e.radius <= kLargeMoving; };
  for (std::size_t i : mediumMoving_)
    for (std::size_t j = 0; j < entries_.size(); ++j) {
      if (j == i) continue;
      const Entry& other = entries_[j];
      if (other.body && other.radius > kLargeMoving) continue;
      if (isMedium(other) && j < i) continue;
      if (!other.body)
        testPair(j, i);
      else
        testPair(std::min(i, j), std::max(i, j));
    }
  // Large colliders without a body against the small moving ones.
  for (std::size_t k : largeStatic_)
    for (std::size_t i : moving_) testPair(staticEntries_[k], i);

  // A pair is taken in one cell only: the one holding the low corner of the two boxes' overlap.
  auto ownsPair = [](const CellItem& a, glm::vec3 centre, float extent, float cellSize, int x, int y, int z) {
    glm::vec3 low = glm::max(a.centre - glm::vec3(a.extent), centre - glm::vec3(extent));
    return cellOf(low.x, cellSize) == x && cellOf(low.y, cellSize) == y && cellOf(low.z, cellSize) == z;
  };
  auto close = [](const CellItem& a, glm::vec3 centre, float extent) {
    glm::vec3 d = a.centre - centre;
    float reach = a.extent + extent;
    return glm::dot(d, d) < reach * reach;
  };

  const std::size_t smallStatics = gridStatics_.size() - largeStatic_.size();
  const float largeStatic = 2.0f * staticGrid_.cellSize;
  for (std::size_t m = 0; m < moving_.size(); ++m) {
    const std::size_t i = moving_[m];
    const Entry& entry = entries_[i];
    const float extent = std::max(entry.radius, 0.0f);

    // Against the colliders without a body: the cells it spans, or all of them when fewer.
    const float cs = staticGrid_.cellSize;
    CellBox box = cellsOf(entry.centre, extent, cs);
    if (box.count() > smallStatics) {
      for (std::size_t k = 0; k < gridStatics_.size(); ++k)
        if (gridStatics_[k].extent <= largeStatic) testPair(staticEntries_[k], i);
    } else {
      for (int x = box.x0; x <= box.x1; ++x)
        for (int y = box.y0; y <= box.y1; ++y)
          for (int z = box.z0; z <= box.z1; ++z) {
            auto [items, count] = staticGrid_.at(x, y, z);
            for (std::int32_t n = 0; n < count; ++n)
              if (close(items[n], entry.centre, extent) &&
                  ownsPair(items[n], entry.centre, extent, cs, x, y, z))
                testPair(staticEntries_[static_cast<std::size_t>(items[n].index)], i);
          }
    }

    // Against the other small moving colliders, each pair from its lower index.
    const float mc = movingGrid_.cellSize;
    const CellBox& own = boxes_[m];
    for (int x = own.x0; x <= own.x1; ++x)
      for (int y = own.y0; y <= own.y1; ++y)
        for (int z = own.z0; z <= own.z1; ++z) {
          auto [items, count] = movingGrid_.at(x, y, z);
          for (std::int32_t n = 0; n < count; ++n) {
            std::size_t j = static_cast<std::size_t>(items[n].index);
            if (j > i && close(items[n], entry.centre, extent) &&
                ownsPair(items[n], entry.centre, extent, mc, x, y, z))
              testPair(i, j);
          }
        }
  }
  sortFound();
}

std::vector<Physics::Pair> Physics::findPairsBruteForce() {
  gather();
  found_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    for (std::size_t j = i + 1; j < entries_.size(); ++j) testPair(i, j);
  sortFound();
  return pairsFound();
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

  findOverlaps();
  const std::vector<Overlap>& current = found_;
  // Colliders that left physics take their pairs with them, without exit events.
  auto stillThere = [](const Overlap& o) { return participates(*o.a) && participates(*o.b); };
  std::vector<Overlap> exits, entries;
  std::set_difference(previous_.begin(), previous_.end(), current.begin(), current.end(),
                      std::back_inserter(exits));
  std::set_difference(current.begin(), current.end(), previous_.begin(), previous_.end(),
                      std::back_inserter(entries));
  previous_.swap(found_);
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
