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

namespace {
// The pose of a sphere whose object is at the top of the scene, read without walking any parents.
glm::vec3 rootCentre(const Transform& t, glm::vec3 center) {
  return t.localPosition + t.localRotation * (t.localScale * center);
}
float scaledRadius(float radius, glm::vec3 scale) {
  glm::vec3 s = glm::abs(scale);
  return radius * std::max(s.x, std::max(s.y, s.z));
}
}  // namespace

glm::vec3 SphereCollider::worldCentre() const {
  const Transform& t = object().transform();
  if (!t.parent()) return rootCentre(t, center);
  return t.transformPoint(center);
}

float SphereCollider::worldRadius() const {
  const Transform& t = object().transform();
  return scaledRadius(radius, t.parent() ? t.lossyScale() : t.localScale);
}

Physics::Record Physics::recordOf(Collider& collider) {
  return {&collider, &collider.object(), dynamic_cast<const SphereCollider*>(&collider)};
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
  if (!bodiesChanged_) return;
  bodiesChanged_ = false;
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

const RigidBody* Physics::ownBody(const SceneObject* object) const {
  std::size_t mask = bodyTable_.size() - 1;
  for (std::size_t slot = mix(reinterpret_cast<std::uintptr_t>(object)) & mask; bodyTable_[slot].first;
       slot = (slot + 1) & mask)
    if (bodyTable_[slot].first == object) return bodyTable_[slot].second;
  return nullptr;
}

const RigidBody* Physics::bodyOf(const Collider& collider) const {
  for (const Transform* at = &collider.object().transform(); at; at = at->parent())
    if (const RigidBody* body = ownBody(&at->object())) return body;
  return nullptr;
}

void Physics::forget(const SceneObject& object) {
  auto owned = [&](const auto* component) { return &component->object() == &object; };
  std::size_t bodies = bodies_.size();
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), owned), bodies_.end());
  bodiesChanged_ = bodiesChanged_ || bodies_.size() != bodies;
  colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(),
                                  [&](const Record& r) { return r.object == &object; }),
                   colliders_.end());
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [&](const Overlap& o) { return owned(o.a) || owned(o.b); }),
                  previous_.end());
}

void Physics::purgeDestroyed() {
  auto gone = [](const auto* component) { return component->object().destroyed(); };
  std::size_t bodies = bodies_.size();
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), gone), bodies_.end());
  bodiesChanged_ = bodiesChanged_ || bodies_.size() != bodies;
  colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(),
                                  [](const Record& r) { return r.object->destroyed(); }),
                   colliders_.end());
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [&](const Overlap& o) { return gone(o.a) || gone(o.b); }),
                  previous_.end());
}

void Physics::clear() {
  bodies_.clear();
  bodiesChanged_ = true;
  colliders_.clear();
  previous_.clear();
  entries_.clear();
  gridStatics_.clear();
  staticsChanged_ = true;
}

// One tight pass over the colliders. Most are spheres at the top of the scene: their pose, flags
// and body are read straight from the collider and its object, the rest take the general path.
void Physics::gather(bool sorting) {
  buildBodyTable();
  entries_.clear();
  entries_.reserve(colliders_.size());
  moving_.clear();
  largeMoving_.clear();
  staticEntries_.clear();
  bool changed = staticsChanged_;
  if (changed) changedStatics_.clear();
  const std::size_t count = colliders_.size();
  constexpr std::size_t kAhead = 32;
  for (std::size_t i = 0; i < count; ++i) {
    // The colliders and their objects lie all over the heap: ask for them a little ahead.
    if (i + kAhead < count) {
      const Record& ahead = colliders_[i + kAhead];
      // A hint only: the object's flags lie just before its transform, the parent just after.
      const char* pose = reinterpret_cast<const char*>(&ahead.object->transform());
      __builtin_prefetch(ahead.collider);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead.collider) + 40);
      __builtin_prefetch(pose - 24);
      __builtin_prefetch(pose + 16);
      __builtin_prefetch(pose + 56);
    }
    const Record& record = colliders_[i];
    Collider* collider = record.collider;
    const SceneObject& object = *record.object;
    const Transform& t = object.transform();
    if (!collider->enabled || object.destroyed()) continue;
    const RigidBody* body;
    glm::vec3 centre;
    float radius;
    if (!t.parent() && record.sphere) {
      if (!object.activeSelf()) continue;
      body = ownBody(&object);
      centre = rootCentre(t, record.sphere->center);
      radius = scaledRadius(record.sphere->radius, t.localScale);
    } else {
      if (!participates(*collider)) continue;
      body = bodyOf(*collider);
      centre = collider->worldCentre();
      radius = collider->worldRadius();
    }
    if (body && !body->enabled) body = nullptr;
    entries_.push_back({collider, body, centre, radius, collider->isTrigger});
    if (sorting) classify(entries_.size() - 1, changed);
  }
  if (!sorting) return;
  if (!changed && staticEntries_.size() != gridStatics_.size()) {
    changed = true;
    changedStatics_.assign(gridStatics_.begin(),
                           gridStatics_.begin() + static_cast<std::ptrdiff_t>(staticEntries_.size()));
  }
  staticsChanged_ = changed;
}

// ---------------------------------------------------------------- cell grids

int Physics::cellOf(float v, float perCell) {
  // Clamped, so far-off colliders share edge cells instead of overflowing.
  float scaled = std::clamp(v * perCell, -kCellLimit, kCellLimit);
  int cell = static_cast<int>(scaled);
  return cell - (scaled < static_cast<float>(cell) ? 1 : 0);
}

Physics::CellBox Physics::cellsOf(glm::vec3 centre, float extent, float perCell) {
  return {cellOf(centre.x - extent, perCell), cellOf(centre.x + extent, perCell),
          cellOf(centre.y - extent, perCell), cellOf(centre.y + extent, perCell),
          cellOf(centre.z - extent, perCell), cellOf(centre.z + extent, perCell)};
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

// Sorts an entry into the small or large moving colliders or the colliders without a body, and
// notes whether one of the latter changed since their grid was built. Entries that can meet
// nothing (a centre off to infinity or not a number, a radius not a number or minus infinity)
// are left out.
void Physics::classify(std::size_t i, bool& changed) {
  const Entry& entry = entries_[i];
  if (!finite(entry.centre) || std::isnan(entry.radius) || entry.radius == -INFINITY) return;
  if (entry.body) {
    (entry.radius > kLargeMoving ? largeMoving_ : moving_).push_back(i);
    return;
  }
  StaticItem item{entry.centre, std::max(entry.radius, 0.0f)};
  std::size_t k = staticEntries_.size();
  staticEntries_.push_back(static_cast<std::uint32_t>(i));
  if (!changed) {
    if (k < gridStatics_.size() && gridStatics_[k] == item) return;
    changed = true;
    changedStatics_.assign(gridStatics_.begin(), gridStatics_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  changedStatics_.push_back(item);
}

// The grid of colliders without a body: cells fit most of them; the few much larger ones
// are tested against every small moving collider instead.
void Physics::rebuildStaticGrid(std::vector<StaticItem>& statics) {
  largeStatic_.clear();
  float typical = 0.5f;
  if (!statics.empty()) {
    extents_.clear();
    for (const StaticItem& item : statics) extents_.push_back(item.extent);
    auto at = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() * 9 / 10);
    std::nth_element(extents_.begin(), at, extents_.end());
    if (std::isfinite(*at)) typical = std::max(typical, *at);
  }
  const float cellSize = 3.0f * typical, large = 2.0f * cellSize;
  spheres_.clear();
  ids_.clear();
  for (std::size_t k = 0; k < statics.size(); ++k) {
    const StaticItem& item = statics[k];
    if (item.extent > large) {
      largeStatic_.push_back(k);
      continue;
    }
    spheres_.emplace_back(item.centre, item.extent);
    ids_.push_back(static_cast<std::int32_t>(k));
  }
  staticGrid_.build(cellSize, spheres_, ids_);
  gridStatics_.swap(statics);
  staticsChanged_ = false;
}

// Each sphere is filed once, in the cell of its centre. The cells are a dense box when it is
// compact, else columns along z over a dense square when that is, else a hash of cells.
void Physics::CentreGrid::build(float size, const std::vector<glm::vec4>& spheres,
                                const std::vector<std::int32_t>& ids) {
  perCell = 1.0f / size;
  reach = 0.0f;
  bounds = CellBox{0, -1, 0, -1, 0, -1};
  cellOfItem.clear();
  for (const glm::vec4& sphere : spheres) {
    bounds.include(cellsOf(glm::vec3(sphere), 0.0f, perCell));
    reach = std::max(reach, sphere.w);
  }
  const std::size_t filed = spheres.size();
  const std::size_t limit = std::max<std::size_t>(4096, 8 * filed);
  const std::size_t box = bounds.empty() ? 0 : bounds.count();
  const std::size_t square = bounds.empty() ? 0 : box / static_cast<std::size_t>(bounds.z1 - bounds.z0 + 1);
  layout = box <= limit && box <= (1u << 22) ? Layout::Dense
           : square <= limit                 ? Layout::Columns
                                             : Layout::Hashed;
  if (layout == Layout::Columns) bounds.z0 = bounds.z1 = 0;

  std::vector<std::int32_t>& cursor = cursor_;
  if (layout != Layout::Hashed) {
    offsets.assign((bounds.empty() ? 0 : bounds.count()) + 1, 0);
    slots.clear();
    for (const glm::vec4& sphere : spheres) {
      CellBox c = cellsOf(glm::vec3(sphere), 0.0f, perCell);
      auto cell = static_cast<std::uint32_t>(denseCell(c.x0, c.y0, layout == Layout::Columns ? 0 : c.z0));
      offsets[cell + 1] += 1;
      cellOfItem.push_back(cell);
    }
    for (std::size_t c = 1; c < offsets.size(); ++c) offsets[c] += offsets[c - 1];
    cursor.assign(offsets.begin(), offsets.end() - 1);
  } else {
    slots.assign(capacityFor(filed), Slot{kEmptyCell, 0, 0});
    offsets.clear();
    const std::size_t mask = slots.size() - 1;
    for (const glm::vec4& sphere : spheres) {
      CellBox c = cellsOf(glm::vec3(sphere), 0.0f, perCell);
      std::uint64_t key = cellKey(c.x0, c.y0, c.z0);
      std::size_t slot = mix(key) & mask;
      while (slots[slot].key != kEmptyCell && slots[slot].key != key) slot = (slot + 1) & mask;
      slots[slot].key = key;
      slots[slot].count += 1;
      cellOfItem.push_back(static_cast<std::uint32_t>(slot));
    }
    cursor.resize(slots.size());
    std::int32_t at = 0;
    for (std::size_t n = 0; n < slots.size(); ++n) {
      slots[n].begin = cursor[n] = at;
      at += slots[n].count;
    }
  }
  // The items of each cell side by side, in the order they were filed.
  items.resize(filed);
  index.resize(filed);
  for (std::size_t f = 0; f < filed; ++f) {
    auto at = static_cast<std::size_t>(cursor[cellOfItem[f]]++);
    items[at] = spheres[f];
    index[at] = ids[f];
  }
}

std::size_t Physics::CentreGrid::denseCell(int x, int y, int z) const {
  const int ny = bounds.y1 - bounds.y0 + 1, nz = bounds.z1 - bounds.z0 + 1;
  return static_cast<std::size_t>(((x - bounds.x0) * ny + (y - bounds.y0)) * nz + (z - bounds.z0));
}

// Calls visit(id) for every filed sphere that comes closer to the given one than the sum of the
// radii: the cells within reach of it, one run of items per row of cells unless hashed.
template <class Visit>
void Physics::CentreGrid::near(glm::vec3 centre, float extent, Visit&& visit) const {
  if (items.empty()) return;
  // A little wider than the reach, so rounding never loses a touching pair.
  const float scale = std::abs(centre.x) + std::abs(centre.y) + std::abs(centre.z);
  const float widened = (extent + reach) * 1.0001f + scale * 1.0e-6f;
  CellBox box = cellsOf(centre, widened, perCell);
  auto test = [&](std::int32_t begin, std::int32_t end) {
    for (std::int32_t n = begin; n < end; ++n) {
      const glm::vec4& item = items[static_cast<std::size_t>(n)];
      glm::vec3 d = glm::vec3(item) - centre;
      float sum = item.w + extent;
      if (glm::dot(d, d) < sum * sum) visit(index[static_cast<std::size_t>(n)]);
    }
  };
  if (layout == Layout::Hashed) {
    if (box.count() > items.size()) return test(0, static_cast<std::int32_t>(items.size()));
    const std::size_t mask = slots.size() - 1;
    for (int x = box.x0; x <= box.x1; ++x)
      for (int y = box.y0; y <= box.y1; ++y)
        for (int z = box.z0; z <= box.z1; ++z) {
          std::uint64_t key = cellKey(x, y, z);
          for (std::size_t slot = mix(key) & mask; slots[slot].key != kEmptyCell; slot = (slot + 1) & mask)
            if (slots[slot].key == key) {
              test(slots[slot].begin, slots[slot].begin + slots[slot].count);
              break;
            }
        }
    return;
  }
  if (layout == Layout::Columns) box.z0 = box.z1 = 0;
  box.x0 = std::max(box.x0, bounds.x0), box.x1 = std::min(box.x1, bounds.x1);
  box.y0 = std::max(box.y0, bounds.y0), box.y1 = std::min(box.y1, bounds.y1);
  box.z0 = std::max(box.z0, bounds.z0), box.z1 = std::min(box.z1, bounds.z1);
  if (box.empty() || box.y1 < box.y0 || box.z1 < box.z0) return;
  const std::size_t rows = box.count() / static_cast<std::size_t>(box.z1 - box.z0 + 1);
  if (rows > items.size()) return test(0, static_cast<std::int32_t>(items.size()));
  for (int x = box.x0; x <= box.x1; ++x)
    for (int y = box.y0; y <= box.y1; ++y)
      test(offsets[denseCell(x, y, box.z0)], offsets[denseCell(x, y, box.z1) + 1]);
}

std::vector<Physics::Pair> Physics::findPairs() {
  findOverlaps();
  return pairsFound();
}

void Physics::findOverlaps() {
  gather(true);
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
  const float medium = 6.0f * typical;
  mediumMoving_.clear();
  moving_.erase(std::remove_if(moving_.begin(), moving_.end(),
                               [&](std::size_t i) {
                                 if (entries_[i].radius <= medium) return false;
                                 mediumMoving_.push_back(i);
                                 return true;
                               }),
                moving_.end());
  spheres_.clear();
  ids_.clear();
  for (std::size_t i : moving_) {
    spheres_.emplace_back(entries_[i].centre, std::max(entries_[i].radius, 0.0f));
    ids_.push_back(static_cast<std::int32_t>(i));
  }
  movingGrid_.build(3.0f * typical, spheres_, ids_);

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

  // In the grid's order, so neighbours in space are asked for one after the other.
  for (std::int32_t id : movingGrid_.index) {
    const auto i = static_cast<std::size_t>(id);
    const Entry& entry = entries_[i];
    const float extent = std::max(entry.radius, 0.0f);
    // Against the colliders without a body within reach, then the other small moving ones
    // (each pair from its lower index).
    staticGrid_.near(entry.centre, extent,
                     [&](std::int32_t k) { testPair(staticEntries_[static_cast<std::size_t>(k)], i); });
    movingGrid_.near(entry.centre, extent, [&](std::int32_t j) {
      if (static_cast<std::size_t>(j) > i) testPair(i, static_cast<std::size_t>(j));
    });
  }
  sortFound();
}

std::vector<Physics::Pair> Physics::findPairsBruteForce() {
  gather(false);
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
