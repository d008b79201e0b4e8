#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

namespace {
std::uint32_t nextColliderId = 1;

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  std::uint64_t x = a, y = b;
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
  return {&collider, &collider.object(), dynamic_cast<const SphereCollider*>(&collider), nullptr};
}

bool Physics::inPlay(const Component& component) {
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
  ownBodiesKnown_ = 0;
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

template <class Gone>
void Physics::removeWhere(Gone gone) {
  std::size_t bodies = bodies_.size();
  bodies_.erase(
      std::remove_if(bodies_.begin(), bodies_.end(), [&](const RigidBody* b) { return gone(b->object()); }),
      bodies_.end());
  bodiesChanged_ = bodiesChanged_ || bodies_.size() != bodies;
  // A removed collider leaves a gap that searches pass over, so one removal costs no moving of
  // the others; the gaps close up once there are many.
  const std::size_t gaps = removedRecords_;
  for (Record& record : colliders_) {
    if (!record.collider || !gone(*record.object)) continue;
    const auto r = static_cast<std::size_t>(&record - colliders_.data());
    // A collider of the grid removed: the grid is built anew, and never compared with what is gone.
    if (r < status_.size() && status_[r] == kStatic) staticsChanged_ = true;
    record = {nullptr, nullptr, nullptr, nullptr};
    ++removedRecords_;
  }
  if (removedRecords_ != gaps && removedRecords_ * 4 > colliders_.size() + 64) closeGaps();
}

// The records left close up in their order; pairs that name a removed one go.
void Physics::closeGaps() {
  constexpr std::uint32_t kRemoved = ~0u;
  remap_.resize(colliders_.size());
  std::uint32_t kept = 0;
  std::size_t ownBodiesKnown = 0;
  status_.resize(colliders_.size(), kAbsent);
  for (std::size_t r = 0; r < colliders_.size(); ++r) {
    if (!colliders_[r].collider) {
      remap_[r] = kRemoved;
      continue;
    }
    if (r < ownBodiesKnown_) ++ownBodiesKnown;
    colliders_[kept] = colliders_[r];
    tracks_[kept] = tracks_[r];
    status_[kept] = status_[r];
    remap_[r] = kept++;
  }
  removedRecords_ = 0;
  if (kept == colliders_.size()) return;
  ownBodiesKnown_ = ownBodiesKnown;
  colliders_.resize(kept);
  tracks_.resize(kept);
  status_.resize(kept);
  for (Entry& item : gridStatics_) {
    if (item.record != kRemoved) item.record = remap_[item.record];
    if (item.record == kRemoved) staticsChanged_ = true;
  }
  for (auto* pairs : {&previous_, &foundAt_[0], &foundAt_[1]}) {
    pairs->erase(std::remove_if(pairs->begin(), pairs->end(),
                                [&](Overlap& o) {
                                  o.recordA = remap_[o.recordA];
                                  o.recordB = remap_[o.recordB];
                                  return o.recordA == kRemoved || o.recordB == kRemoved;
                                }),
                 pairs->end());
  }
}

void Physics::forget(const SceneObject& object) {
  removeWhere([&](const SceneObject& o) { return &o == &object; });
}

void Physics::purgeDestroyed() {
  removeWhere([](const SceneObject& o) { return o.destroyed(); });
}

void Physics::clear() {
  bodies_.clear();
  bodiesChanged_ = true;
  colliders_.clear();
  removedRecords_ = 0;
  ownBodiesKnown_ = 0;
  tracks_.clear();
  previous_.clear();
  foundAt_[0].clear();
  foundAt_[1].clear();
  entries_.clear();
  gridStatics_.clear();
  staticsChanged_ = true;
}

// One tight pass over the colliders. Most are spheres at the top of the scene: their pose, flags
// and body are read straight from the collider and its object, the rest take the general path.
void Physics::gather(bool tracking) {
  buildBodyTable();
  for (std::size_t r = ownBodiesKnown_; r < colliders_.size(); ++r)
    if (colliders_[r].collider) colliders_[r].ownBody = ownBody(colliders_[r].object);
  ownBodiesKnown_ = colliders_.size();
  entries_.clear();
  smallBodies_.clear();
  largeBodies_.clear();
  staticCount_ = 0;
  bool changed = staticsChanged_;
  if (tracking) {
    ++step_;
    status_.assign(colliders_.size(), kAbsent);
    if (changed) changedStatics_.clear();
  }
  const std::size_t count = colliders_.size();
  constexpr std::size_t kAhead = 32;
  for (std::size_t i = 0; i < count; ++i) {
    // The colliders and their objects lie all over the heap: ask for them a little ahead.
    if (i + kAhead < count) {
      // A sphere, and its object's flags and pose, each fill the first cache line of their block.
      const Record& ahead = colliders_[i + kAhead];
      __builtin_prefetch(ahead.collider, 0, 0);
      __builtin_prefetch(ahead.object, 0, 0);
      if (ahead.ownBody) {
        __builtin_prefetch(ahead.ownBody, 0, 0);
        __builtin_prefetch(&tracks_[i + kAhead], 0, 0);
      }
    }
    Record& record = colliders_[i];
    Collider* collider = record.collider;
    if (!collider) continue;
    const SceneObject& object = *record.object;
    const Transform& t = object.transform();
    if (!collider->enabled || object.destroyed()) continue;
    const RigidBody* body;
    glm::vec3 centre;
    float radius;
    if (!t.parent() && record.sphere) {
      if (!object.activeSelf()) continue;
      body = record.ownBody;
      centre = rootCentre(t, record.sphere->center);
      radius = scaledRadius(record.sphere->radius, t.localScale);
    } else {
      if (!inPlay(*collider)) continue;
      body = bodyOf(*collider);
      centre = collider->worldCentre();
      radius = collider->worldRadius();
    }
    if (body && !body->enabled) body = nullptr;
    const bool trigger = collider->isTrigger;
    const auto r = static_cast<std::uint32_t>(i);
    const std::uint32_t id = collider->colliderId();
    if (!tracking) {
      entries_.push_back({collider, body, centre, radius, id, r, trigger, true});
    } else if (body) {
      // Still: seen without a break since two searches ago, with the same sphere, flags and body.
      Track& track = tracks_[i];
      if (track.lastSeen + 1 != step_) track.seenSince = step_;
      track.lastSeen = step_;
      const Shape now{centre, radius, body, trigger};
      Shape& then = track.seen[step_ & 1];
      const bool moved = track.seenSince + 2 > step_ || !(then == now);
      if (moved) then = now;
      status_[i] = moved ? kChanged : kStill;
      entries_.push_back({collider, body, centre, radius, id, r, trigger, moved});
      classifyBody(entries_.size() - 1);
    } else if (!changed && staticCount_ < gridStatics_.size() &&
               gridStatics_[staticCount_].sameAs(collider, centre, radius, trigger)) {
      // As its grid has it (so it can meet others): the usual case, kept short.
      status_[i] = kStatic;
      ++staticCount_;
    } else {
      classifyStatic({collider, nullptr, centre, radius, id, r, trigger, true}, changed);
    }
  }
  if (!tracking) return;
  if (!changed && staticCount_ != gridStatics_.size()) {
    changed = true;
    changedStatics_.assign(gridStatics_.begin(),
                           gridStatics_.begin() + static_cast<std::ptrdiff_t>(staticCount_));
  }
  staticsChanged_ = changed;
  // Colliders without a body are still together, when their grid was neither rebuilt now nor at
  // the search before.
  staticsStill_ = !changed && staticsBuilt_ + 2 <= step_;
}

// ---------------------------------------------------------------- cell grids

inline int Physics::cellOf(float v, float perCell) {
  // Clamped, so far-off colliders share edge cells instead of overflowing.
  float scaled = std::clamp(v * perCell, -kCellLimit, kCellLimit);
  int cell = static_cast<int>(scaled);
  return cell - (scaled < static_cast<float>(cell) ? 1 : 0);
}

inline Physics::CellBox Physics::cellsOf(glm::vec3 centre, float extent, float perCell) {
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

// Which side hears of a contact first: a large body before anything else, else a collider
// without a body before one with a body, else the collider read first.
void Physics::testPair(const Entry& a, const Entry& b) {
  if (!meets(a, b)) return;
  const bool largeA = a.body && a.radius > kLargeMoving, largeB = b.body && b.radius > kLargeMoving;
  bool aFirst;
  if (largeA != largeB)
    aFirst = largeA;
  else if (!largeA && !a.body != !b.body)
    aFirst = !a.body;
  else
    aFirst = a.record < b.record;
  const Entry& first = aFirst ? a : b;
  const Entry& second = aFirst ? b : a;
  found_.push_back({pairKey(a.id, b.id), first.collider, second.collider, first.record, second.record});
}

void Physics::carryOver() {
  // Still, by status: a table, so a pair costs two looks and no branch on the kind.
  const bool still[] = {false, true, false, staticsStill_};
  static_assert(kAbsent == 0 && kStill == 1 && kChanged == 2 && kStatic == 3);
  for (const Overlap& o : foundAt_[step_ & 1])
    if (still[status_[o.recordA]] & still[status_[o.recordB]]) found_.push_back(o);
}

// A byte of the key at a time from the lowest, leaving out the bytes all keys share: for the
// thousand or so pairs a step finds, quicker than comparing them.
void Physics::sortByKey(std::size_t from) {
  const std::size_t count = found_.size() - from;
  Overlap* pairs = found_.data() + from;
  if (count < 64) return std::sort(pairs, pairs + count);
  std::uint64_t differ = 0;
  for (std::size_t n = 0; n < count; ++n) differ |= pairs[n].key ^ pairs[0].key;
  sorted_.resize(count);
  Overlap *source = pairs, *target = sorted_.data();
  for (int shift = 0; shift < 64; shift += 8) {
    if (((differ >> shift) & 0xFF) == 0) continue;
    std::size_t start[257] = {};
    for (std::size_t n = 0; n < count; ++n) ++start[((source[n].key >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < 257; ++b) start[b] += start[b - 1];
    for (std::size_t n = 0; n < count; ++n) target[start[(source[n].key >> shift) & 0xFF]++] = source[n];
    std::swap(source, target);
  }
  if (source != pairs) std::copy(source, source + count, pairs);
}

void Physics::sortFound(std::size_t from) {
  auto begin = found_.begin() + static_cast<std::ptrdiff_t>(from);
  sortByKey(from);
  auto end =
      std::unique(begin, found_.end(), [](const Overlap& x, const Overlap& y) { return x.key == y.key; });
  found_.erase(end, found_.end());
  std::inplace_merge(found_.begin(), begin, found_.end());
}

std::vector<Physics::Pair> Physics::pairsFound() const {
  std::vector<Pair> pairs;
  pairs.reserve(found_.size());
  for (const Overlap& o : found_) pairs.push_back({o.a, o.b});
  return pairs;
}

namespace {
// A centre off to infinity or not a number, or a radius not a number or minus infinity, can meet
// nothing.
bool canMeet(glm::vec3 centre, float radius) {
  return finite(centre) && !std::isnan(radius) && radius != -INFINITY;
}
}  // namespace

// Sorts an entry with a body into the small or large bodies, unless it can meet nothing.
void Physics::classifyBody(std::size_t i) {
  const Entry& entry = entries_[i];
  if (!canMeet(entry.centre, entry.radius)) return;
  (entry.radius > kLargeMoving ? largeBodies_ : smallBodies_).push_back(i);
}

void Physics::classifyStatic(const Entry& entry, bool& changed) {
  if (!canMeet(entry.centre, entry.radius)) return;
  status_[entry.record] = kStatic;
  const std::size_t k = staticCount_++;
  if (!changed) {
    if (k < gridStatics_.size() &&
        gridStatics_[k].sameAs(entry.collider, entry.centre, entry.radius, entry.trigger))
      return;
    changed = true;
    changedStatics_.assign(gridStatics_.begin(), gridStatics_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  changedStatics_.push_back(entry);
}

// The grid of colliders without a body: cells fit most of them; the few much larger ones
// are tested against every small moving collider instead.
void Physics::rebuildStaticGrid(std::vector<Entry>& statics) {
  largeStatic_.clear();
  float typical = 0.5f;
  if (!statics.empty()) {
    extents_.clear();
    for (const Entry& item : statics) extents_.push_back(item.extent());
    auto at = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() * 9 / 10);
    std::nth_element(extents_.begin(), at, extents_.end());
    if (std::isfinite(*at)) typical = std::max(typical, *at);
  }
  const float cellSize = 3.0f * typical, large = 2.0f * cellSize;
  spheres_.clear();
  ids_.clear();
  for (std::size_t k = 0; k < statics.size(); ++k) {
    const Entry& item = statics[k];
    if (item.extent() > large) {
      largeStatic_.push_back(k);
      continue;
    }
    spheres_.emplace_back(item.centre, item.extent());
    ids_.push_back(static_cast<std::int32_t>(k));
  }
  staticGrid_.build(cellSize, spheres_, ids_);
  gridStatics_.swap(statics);
  staticsChanged_ = false;
  staticsBuilt_ = step_;
}

// Each sphere is filed once, in the cell of its centre. The cells are a dense box when it is
// compact, else columns along z over a dense square when that is, else a hash of cells.
void Physics::CentreGrid::build(float size, const std::vector<glm::vec4>& spheres,
                                const std::vector<std::int32_t>& ids) {
  perCell = 1.0f / size;
  reach = 0.0f;
  bounds = CellBox{0, -1, 0, -1, 0, -1};
  // The cell of each centre, worked out once for the bounds and the filing.
  const std::size_t filed = spheres.size();
  cellAt_.resize(filed);
  cellOfItem.resize(filed);
  for (std::size_t f = 0; f < filed; ++f) {
    const glm::vec4& sphere = spheres[f];
    const glm::ivec3 c{cellOf(sphere.x, perCell), cellOf(sphere.y, perCell), cellOf(sphere.z, perCell)};
    cellAt_[f] = c;
    bounds.include(CellBox{c.x, c.x, c.y, c.y, c.z, c.z});
    reach = std::max(reach, sphere.w);
  }
  // Columns cost a probe less per cell than hashing: worth a sparser square of them.
  const std::size_t limit = std::max<std::size_t>(4096, 8 * filed), columns = 4 * limit;
  const std::size_t box = bounds.empty() ? 0 : bounds.count();
  const std::size_t square = bounds.empty() ? 0 : box / static_cast<std::size_t>(bounds.z1 - bounds.z0 + 1);
  layout = box <= limit && box <= (1u << 22) ? Layout::Dense
           : square <= columns               ? Layout::Columns
                                             : Layout::Hashed;
  if (layout == Layout::Columns) bounds.z0 = bounds.z1 = 0;

  // Where the next item of each cell goes. In a box of cells, each cell is counted two entries on
  // and the counts summed, so the entry after a cell's first is its cursor, and ends as the next
  // cell's first: no copy of the offsets to place by.
  std::int32_t* next;
  std::vector<std::int32_t>& cursor = cursor_;
  if (layout != Layout::Hashed) {
    offsets.assign((bounds.empty() ? 0 : bounds.count()) + 2, 0);
    slots.clear();
    for (std::size_t f = 0; f < filed; ++f) {
      const glm::ivec3 c = cellAt_[f];
      auto cell = static_cast<std::uint32_t>(denseCell(c.x, c.y, layout == Layout::Columns ? 0 : c.z));
      offsets[cell + 2] += 1;
      cellOfItem[f] = cell;
    }
    for (std::size_t c = 1; c < offsets.size(); ++c) offsets[c] += offsets[c - 1];
    next = offsets.data() + 1;
  } else {
    slots.assign(capacityFor(filed), Slot{kEmptyCell, 0, 0});
    offsets.clear();
    const std::size_t mask = slots.size() - 1;
    for (std::size_t f = 0; f < filed; ++f) {
      const glm::ivec3 c = cellAt_[f];
      std::uint64_t key = cellKey(c.x, c.y, c.z);
      std::size_t slot = mix(key) & mask;
      while (slots[slot].key != kEmptyCell && slots[slot].key != key) slot = (slot + 1) & mask;
      slots[slot].key = key;
      slots[slot].count += 1;
      cellOfItem[f] = static_cast<std::uint32_t>(slot);
    }
    cursor.resize(slots.size());
    std::int32_t at = 0;
    for (std::size_t n = 0; n < slots.size(); ++n) {
      slots[n].begin = cursor[n] = at;
      at += slots[n].count;
    }
    next = cursor.data();
  }
  // The items of each cell side by side, in the order they were filed; then a few that meet
  // nothing, so a run can be read four at a time past its end.
  items.assign(filed + kLanes - 1, glm::vec4(NAN));
  index.resize(filed);
  for (std::size_t f = 0; f < filed; ++f) {
    auto at = static_cast<std::size_t>(next[cellOfItem[f]]++);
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
  const auto filed = static_cast<std::int32_t>(index.size());
  if (filed == 0) return;
  // A little wider than the reach, so rounding never loses a touching pair.
  const float scale = std::abs(centre.x) + std::abs(centre.y) + std::abs(centre.z);
  const float widened = (extent + reach) * 1.0001f + scale * 1.0e-6f;
  CellBox box = cellsOf(centre, widened, perCell);
  // Runs are short (a few items a cell): four items at a time, without a branch for each, so
  // the loop turns once for most.
  auto test = [&](std::int32_t begin, std::int32_t end) {
    for (std::int32_t n = begin; n < end; n += kLanes) {
      unsigned hits = 0;
      for (int lane = 0; lane < kLanes; ++lane) {
        const glm::vec4& item = items[static_cast<std::size_t>(n + lane)];
        glm::vec3 d = glm::vec3(item) - centre;
        float sum = item.w + extent;
        hits |= static_cast<unsigned>(glm::dot(d, d) < sum * sum) << lane;
      }
      if (end - n < kLanes) hits &= (1u << (end - n)) - 1;
      for (; hits; hits &= hits - 1) visit(index[static_cast<std::size_t>(n + __builtin_ctz(hits))]);
    }
  };
  if (layout == Layout::Hashed) {
    if (box.count() > index.size()) return test(0, filed);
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
  const auto rows =
      static_cast<std::size_t>(box.x1 - box.x0 + 1) * static_cast<std::size_t>(box.y1 - box.y0 + 1);
  if (rows > index.size()) return test(0, filed);
  // Row by row: the next row along y starts a column of cells further on.
  const std::size_t column = static_cast<std::size_t>(bounds.z1 - bounds.z0 + 1);
  const std::size_t length = static_cast<std::size_t>(box.z1 - box.z0 + 1);
  for (int x = box.x0; x <= box.x1; ++x) {
    std::size_t row = denseCell(x, box.y0, box.z0);
    for (int y = box.y0; y <= box.y1; ++y, row += column) test(offsets[row], offsets[row + length]);
  }
}

std::vector<Physics::Pair> Physics::findPairs() {
  findOverlaps();
  return pairsFound();
}

void Physics::againstStatics(std::size_t i) {
  const Entry& entry = entries_[i];
  staticGrid_.near(entry.centre, entry.extent(),
                   [&](std::int32_t k) { testPair(gridStatics_[static_cast<std::size_t>(k)], entry); });
  for (std::size_t k : largeStatic_) testPair(gridStatics_[k], entry);
}

// Pairs where both sides are as they were two searches ago are carried over from that search.
// Every other pair is looked for once, by a side that changed: a changed collider tests the
// smaller kinds and colliders without a body, the larger kinds that did not change, and of its
// own kind those that did not change or come after it.
void Physics::findOverlaps() {
  gather(true);
  found_.clear();
  carryOver();
  const std::size_t carried = found_.size();

  // Colliders without a body rarely move: their grid is kept while none of them has.
  if (staticsChanged_) rebuildStaticGrid(changedStatics_);

  // The small bodies in a grid of their own, cells sized to most of them. The few much larger
  // ones (planes among bullets) are kept apart, so they do not swell every query.
  float typical = 0.5f;
  if (!smallBodies_.empty()) {
    extents_.clear();
    for (std::size_t i : smallBodies_) extents_.push_back(entries_[i].radius);
    auto at = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() * 9 / 10);
    std::nth_element(extents_.begin(), at, extents_.end());
    typical = std::max(typical, *at);
  }
  const float medium = 6.0f * typical;
  mediumBodies_.clear();
  smallBodies_.erase(std::remove_if(smallBodies_.begin(), smallBodies_.end(),
                                    [&](std::size_t i) {
                                      if (entries_[i].radius <= medium) return false;
                                      mediumBodies_.push_back(i);
                                      return true;
                                    }),
                     smallBodies_.end());
  spheres_.clear();
  ids_.clear();
  for (std::size_t i : smallBodies_) {
    spheres_.emplace_back(entries_[i].centre, std::max(entries_[i].radius, 0.0f));
    ids_.push_back(static_cast<std::int32_t>(i));
  }
  bodyGrid_.build(3.0f * typical, spheres_, ids_);
  stillLarger_.clear();
  bool largerChanged = false;
  for (const auto* kind : {&largeBodies_, &mediumBodies_})
    for (std::size_t i : *kind) {
      if (entries_[i].changed)
        largerChanged = true;
      else
        stillLarger_.push_back(i);
    }
  if (largerChanged) coarseGrid_.build(2.0f * kLargeMoving, spheres_, ids_);

  auto changed = [&](std::size_t j) { return entries_[j].changed; };
  auto ownKind = [&](std::size_t i, const std::vector<std::size_t>& kind) {
    for (std::size_t j : kind)
      if (j != i && !(changed(j) && j < i)) testPair(i, j);
  };
  auto smallOnes = [&](std::size_t i) {
    coarseGrid_.near(entries_[i].centre, std::max(entries_[i].radius, 0.0f),
                     [&](std::int32_t j) { testPair(i, static_cast<std::size_t>(j)); });
  };
  for (std::size_t i : largeBodies_) {
    if (!changed(i)) continue;
    ownKind(i, largeBodies_);
    for (std::size_t j : mediumBodies_) testPair(i, j);
    smallOnes(i);
    againstStatics(i);
  }
  for (std::size_t i : mediumBodies_) {
    if (!changed(i)) continue;
    for (std::size_t j : largeBodies_)
      if (!changed(j)) testPair(i, j);
    ownKind(i, mediumBodies_);
    smallOnes(i);
    againstStatics(i);
  }
  // In the grid's order, so neighbours in space are asked for one after the other.
  for (std::int32_t id : bodyGrid_.index) {
    const auto i = static_cast<std::size_t>(id);
    if (!changed(i)) continue;
    for (std::size_t j : stillLarger_) testPair(i, j);
    bodyGrid_.near(entries_[i].centre, std::max(entries_[i].radius, 0.0f), [&](std::int32_t k) {
      const auto j = static_cast<std::size_t>(k);
      if (j != i && !(changed(j) && j < i)) testPair(i, j);
    });
    againstStatics(i);
  }
  if (!staticsStill_)
    for (const Entry& item : gridStatics_) {
      for (std::size_t j : stillLarger_) testPair(item, entries_[j]);
      bodyGrid_.near(item.centre, item.extent(), [&](std::int32_t k) {
        if (!changed(static_cast<std::size_t>(k))) testPair(item, entries_[static_cast<std::size_t>(k)]);
      });
    }
  sortFound(carried);
  foundAt_[step_ & 1].assign(found_.begin(), found_.end());
}

std::vector<Physics::Pair> Physics::findPairsBruteForce() {
  gather(false);
  found_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    for (std::size_t j = i + 1; j < entries_.size(); ++j) testPair(i, j);
  sortFound();
  return pairsFound();
}

const std::vector<Physics::Contact>& Physics::simulate(float dt) {
  for (RigidBody* body : bodies_) {
    if (!inPlay(*body)) continue;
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
  ended_.clear();
  began_.clear();
  // Both lists sorted by key, each key once: one pass finds the pairs that ended and began.
  auto before = previous_.cbegin(), now = current.cbegin();
  while (before != previous_.cend() && now != current.cend()) {
    if (before->key == now->key) {
      ++before, ++now;
    } else if (before->key < now->key) {
      ended_.push_back(*before++);
    } else {
      began_.push_back(*now++);
    }
  }
  ended_.insert(ended_.end(), before, previous_.cend());
  began_.insert(began_.end(), now, current.cend());
  // Colliders removed since take their pairs with them, without an exit.
  if (removedRecords_ > 0)
    std::erase_if(ended_, [&](const Overlap& o) {
      return !colliders_[o.recordA].collider || !colliders_[o.recordB].collider;
    });
  previous_.swap(found_);
  contacts_.clear();
  for (const Overlap& o : ended_) contacts_.push_back({o.a, o.b, false});
  for (const Overlap& o : began_) contacts_.push_back({o.a, o.b, true});
  return contacts_;
}
