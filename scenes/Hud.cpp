#include "scenes/Hud.h"

#include <algorithm>
#include <cmath>

#include "combat/Shot.h"
#include "engine/Fields.h"
#include "engine/PortableMath.h"
#include "menu/PauseManager.h"
#include "names/GameNames.h"
#include "scenes/Common.h"
#include "scenes/Templates.h"

namespace scenes {

namespace {

constexpr float kPopUpRise = 110.0f;  // canvas units over a pop-up's life
constexpr float kHurtAlpha = 0.85f;

// Wherever the parent's frame lies (a point anchor on a canvas is in the safe area's frame).
// Held from the middle of the frame's top edge, so a HUD laid out again for a wider screen, or
// above a replay's bar (a replay watched), keeps it over the same point of the world.
void setCentre(SceneObject& widget, glm::vec2 canvasPoint) {
  auto rect = widget.getComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
  rect->anchoredPosition = {0.0f, 0.0f};
  const Rect unmoved = rect->canvasRect();
  rect->anchoredPosition = canvasPoint - unmoved.centre();
}

void show(SceneObject& widget, bool shown) {
  if (widget.activeSelf() != shown) widget.setActive(shown);
}

// The canvas of the screen the widgets are on: the safe area's frame is not theirs, they follow
// the world over the whole screen.
glm::vec2 canvasSize(World& world) { return world.ui().canvasSize(); }

}  // namespace

CameraView::CameraView(const Transform& camera, float fieldOfView)
    : toView(glm::inverse(camera.rotation())),
      position(camera.position()),
      tanHalf(portable::tan(glm::radians(fieldOfView) * 0.5f)) {}

Projection project(const Transform& camera, float fieldOfView, glm::vec3 point, glm::vec2 size) {
  return project(CameraView(camera, fieldOfView), point, size);
}

Projection project(const CameraView& camera, glm::vec3 point, glm::vec2 size) {
  Projection result;
  result.view = camera.toView * (point - camera.position);
  const float tanHalf = camera.tanHalf;
  const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
  if (result.view.z <= 0.01f) return result;
  glm::vec2 ndc{result.view.x / (result.view.z * tanHalf * aspect),
                result.view.y / (result.view.z * tanHalf)};
  result.canvas = (ndc * 0.5f + 0.5f) * size;
  result.onScreen = std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f;
  return result;
}

glm::vec2 edgePoint(glm::vec3 view, const Rect& ring) { return edgePointToward(pointerWay(view), ring); }

glm::vec2 turnWay(const Transform& camera, glm::vec3 point, glm::vec3 planetCentre) {
  glm::vec3 outward = math::normalizeSafe(camera.position() - planetCentre);
  if (outward == glm::vec3(0.0f)) outward = camera.up();
  auto along = [&](glm::vec3 v) { return math::normalizeSafe(v - glm::dot(v, outward) * outward); };
  const glm::vec3 ahead = along(camera.forward()), right = along(camera.right());
  const glm::vec3 to = point - camera.position();
  glm::vec2 way{glm::dot(to, right), glm::dot(to, ahead)};
  if (glm::length(way) < 1e-4f) way = {0.0f, -1.0f};
  return glm::normalize(way);
}

glm::vec2 edgePointToward(glm::vec2 way, const Rect& ring) {
  const glm::vec2 half = glm::max(glm::vec2(ring.width, ring.height) * 0.5f, glm::vec2(1.0f));
  const float reach = 1.0f / std::max(std::abs(way.x) / half.x, std::abs(way.y) / half.y);
  return ring.centre() + way * reach;
}

glm::vec2 pointerWay(glm::vec3 view) {
  glm::vec2 way{view.x, view.y};
  // Behind the camera: out to the side it is nearer, the way to turn to it.
  if (view.z < 0.0f && std::abs(view.x) > 1e-3f)
    way.x = (view.x < 0.0f ? -1.0f : 1.0f) * (std::abs(view.x) - view.z);
  // Straight behind: point down, the way a turn round would look first.
  if (glm::length(way) < 1e-4f) way = {0.0f, -1.0f};
  return glm::normalize(way);
}

Rect pointerRing(const Rect& safe, float inset) {
  return {safe.x + inset, safe.y + inset, std::max(safe.width - 2.0f * inset, 1.0f),
          std::max(safe.height - 2.0f * inset, 1.0f)};
}

Rect ringAbove(const Rect& ring, const Rect& bar, float inset) {
  const float foot = bar.y + bar.height + inset, top = ring.y + ring.height;
  if (foot <= ring.y) return ring;
  return {ring.x, std::min(foot, top - 1.0f), ring.width, std::max(top - foot, 1.0f)};
}

namespace {

// The ring's border as one line: from the bottom left corner along the bottom, up the right,
// back along the top and down the left.
float perimeter(const Rect& ring) { return 2.0f * (ring.width + ring.height); }

glm::vec2 alongRing(const Rect& ring, float s) {
  s = std::fmod(std::fmod(s, perimeter(ring)) + perimeter(ring), perimeter(ring));
  const float w = ring.width, h = ring.height;
  if (s < w) return {ring.x + s, ring.y};
  if ((s -= w) < h) return {ring.x + w, ring.y + s};
  if ((s -= h) < w) return {ring.x + w - s, ring.y + h};
  return {ring.x, ring.y + h - (s - w)};
}

// The distance along the border to a point on it.
float ringDistance(const Rect& ring, glm::vec2 p) {
  const float w = ring.width, h = ring.height;
  const float left = p.x - ring.x, bottom = p.y - ring.y;
  const float toSide[] = {bottom, w - left, h - bottom, left};  // bottom, right, top, left
  const int side = static_cast<int>(std::min_element(std::begin(toSide), std::end(toSide)) - toSide);
  switch (side) {
    case 0:
      return std::clamp(left, 0.0f, w);
    case 1:
      return w + std::clamp(bottom, 0.0f, h);
    case 2:
      return w + h + std::clamp(w - left, 0.0f, w);
    default:
      return 2.0f * w + h + std::clamp(h - bottom, 0.0f, h);
  }
}

std::string edgeOf(const Rect& ring, glm::vec2 p) {
  const float s = ringDistance(ring, p), w = ring.width, h = ring.height;
  // A corner goes to the side that reaches it first along the ring.
  if (s < w) return "bottom";
  if (s < w + h) return "right";
  if (s < 2.0f * w + h) return "top";
  return "left";
}

// How many steps on from `at` along the ring the way `sign` goes (1 ahead, -1 back) the box of
// `size` surely stays on the same side and on `blocker`: short by half a unit of either's end,
// none from a corner.
int stepsStillBlocked(const Rect& ring, glm::vec2 at, float sign, const Rect& blocker, glm::vec2 size,
                      float step) {
  const float right = ring.x + ring.width, top = ring.y + ring.height;
  const bool alongX = at.x > ring.x && at.x < right;
  const bool alongY = at.y > ring.y && at.y < top;
  int axis = 0;
  float way = sign;
  if (alongX && (at.y == ring.y || at.y == top)) {
    if (at.y == top) way = -way;  // the ring runs back along the top
  } else if (alongY && (at.x == right || at.x == ring.x)) {
    axis = 1;
    if (at.x == ring.x) way = -way;  // and down the left
  } else {
    return 0;
  }
  const float low[] = {ring.x, ring.y}, high[] = {right, top};
  const float blockLow[] = {blocker.x, blocker.y},
              blockHigh[] = {blocker.x + blocker.width, blocker.y + blocker.height};
  const float half = size[axis] * 0.5f;
  const float limit =
      way > 0.0f ? std::min(high[axis], blockHigh[axis] + half) : std::max(low[axis], blockLow[axis] - half);
  const float room = way * (limit - at[axis]) - 0.5f;
  return room > 0.0f ? static_cast<int>(room / step) : 0;
}

}  // namespace

std::optional<glm::vec2> clearPlace(const Rect& ring, glm::vec2 ideal, glm::vec2 size,
                                    const std::vector<Rect>& keepClear) {
  // Only what reaches the band a pointer on the ring can cover, a unit wider either side.
  const glm::vec2 reach = size * 0.5f + 1.0f;
  const Rect outer{ring.x - reach.x, ring.y - reach.y, ring.width + 2.0f * reach.x,
                   ring.height + 2.0f * reach.y};
  const Rect inner{ring.x + reach.x, ring.y + reach.y, ring.width - 2.0f * reach.x,
                   ring.height - 2.0f * reach.y};
  auto withinInner = [&](const Rect& r) {
    return r.x > inner.x && r.y > inner.y && r.x + r.width < inner.x + inner.width &&
           r.y + r.height < inner.y + inner.height;
  };
  std::vector<const Rect*> near;
  for (const Rect& r : keepClear)
    if (overlaps(r, outer) && !withinInner(r)) near.push_back(&r);
  // A widget on the ring blocks step after step: each way asks the one that blocked it last first.
  auto clear = [&](glm::vec2 at, const Rect*& blocker) {
    const Rect box{at.x - size.x * 0.5f, at.y - size.y * 0.5f, size.x, size.y};
    if (blocker && overlaps(box, *blocker)) return false;
    auto found = std::find_if(near.begin(), near.end(), [&](const Rect* r) { return overlaps(box, *r); });
    if (found == near.end()) return true;
    blocker = *found;
    return false;
  };
  // Small steps against the smallest widgets; half the ring each way reaches all of it, ahead
  // first at each step. Steps known to be blocked still are not tried.
  constexpr float kStep = 8.0f;
  const float start = ringDistance(ring, ideal);
  const int last = static_cast<int>(std::floor(perimeter(ring) * 0.5f / kStep));
  struct Way {
    float sign;
    int next = 0;  // the first step not known to be blocked
    const Rect* blocker = nullptr;
  };
  Way ways[] = {{1.0f}, {-1.0f}};
  for (int step = 0; step <= last; step = std::min(ways[0].next, ways[1].next))
    for (Way& way : ways) {
      if (way.next != step) continue;
      const glm::vec2 at = alongRing(ring, start + way.sign * (kStep * static_cast<float>(step)));
      if (clear(at, way.blocker)) return at;
      way.next = step + 1 + stepsStillBlocked(ring, at, way.sign, *way.blocker, size, kStep);
    }
  return std::nullopt;
}

// ---------------------------------------------------------------- markers and pointers

namespace {

bool nearer(const Seen& a, const Seen& b) { return a.distance < b.distance; }

void seeAll(const CameraView& view, const std::vector<glm::vec3>& points, glm::vec2 size,
            std::vector<Seen>* inView, std::vector<Seen>& outOfView) {
  for (glm::vec3 point : points) {
    Projection where = project(view, point, size);
    float distance = glm::length(where.view);
    if (!where.onScreen)
      outOfView.push_back({where, distance, point});
    else if (inView)
      inView->push_back({where, distance, point});
  }
}

// The nearest `few` out of view in order and the next one's distance, as sorting them all would
// find them, looking closer only at the points within `reach` of the camera (a squared distance).
// False when that cannot tell (distances that tie, not enough of those points out of view, or a
// nearer one that could lie beyond the reach).
bool nearestWithin(const CameraView& view, const std::vector<glm::vec3>& points, glm::vec2 size,
                   std::size_t few, const std::vector<float>& squares, float reach,
                   std::vector<Seen>& nearest) {
  // The distance from the camera without its turn, which differs from the seen distance by a few
  // roundings: a point this much farther than the reach cannot be nearer.
  constexpr float kRoundings = 1e-3f;
  nearest.clear();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (squares[i] > reach) continue;
    Projection where = project(view, points[i], size);
    if (!where.onScreen) nearest.push_back({where, glm::length(where.view), points[i]});
  }
  if (nearest.size() <= few) return false;
  std::partial_sort(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(few) + 1, nearest.end(),
                    nearer);
  // Each of the first few nearer than the next, and the last of them nearer than any not looked at.
  for (std::size_t i = 0; i < few; ++i)
    if (!(nearest[i].distance < nearest[i + 1].distance)) return false;
  if (!(nearest[few].distance < std::sqrt(reach) * (1.0f - kRoundings) - kRoundings)) return false;
  nearest.resize(few + 1);
  return true;
}

// The same answer from the nearest out of view, looking closer only at the points nearest the
// camera: first within last frame's reach (the camera moves little in a frame), else within the
// 64 nearest. `reach` is kept for the next frame: a little past this frame's last one found, so
// the next frame's nearest are still inside it.
bool nearestOutOfView(const CameraView& view, const std::vector<glm::vec3>& points, glm::vec2 size,
                      std::size_t few, std::vector<Seen>& nearest, std::vector<float>& squares,
                      std::vector<float>& bound, float& reach) {
  constexpr std::size_t kLookedAt = 64;
  if (points.size() <= 2 * kLookedAt) return false;
  squares.clear();
  for (glm::vec3 point : points) {
    const glm::vec3 away = point - view.position;
    const float square = glm::dot(away, away);
    if (!std::isfinite(square)) return false;
    squares.push_back(square);
  }
  bool found = reach > 0.0f && nearestWithin(view, points, size, few, squares, reach, nearest);
  if (!found) {
    bound = squares;
    const auto kth = bound.begin() + static_cast<std::ptrdiff_t>(kLookedAt - 1);
    std::nth_element(bound.begin(), kth, bound.end());
    found = nearestWithin(view, points, size, few, squares, *kth, nearest);
  }
  // A fifth and two units more than the last one's distance leaves room for a frame's flight.
  const float next = nearest.empty() ? 0.0f : nearest.back().distance * 1.2f + 2.0f;
  reach = found ? next * next : 0.0f;
  return found;
}

}  // namespace

void EdgeIndicators::mark(SceneObject& widget, bool urgent, bool grow) {
  auto found = std::find_if(looks_.begin(), looks_.end(),
                            [&](const auto& entry) { return entry.first == Ref<SceneObject>(widget); });
  Ref<Image> picture = widget.getComponent<Image>();
  Ref<RectTransform> rect = widget.getComponent<RectTransform>();
  if (!picture || !rect) return;
  if (found == looks_.end()) {
    looks_.push_back({Ref<SceneObject>(widget), {picture->colour, rect->sizeDelta}});
    found = looks_.end() - 1;
  }
  const Look& plain = found->second;
  if (!urgent) {
    picture->colour = plain.colour;
    rect->sizeDelta = plain.size;
    return;
  }
  // Unscaled, so the pulse shows whatever the clock does.
  const double t = world().clock().unscaledTime();
  const float beat = 0.5f + 0.5f * static_cast<float>(portable::sin(t * 2.0 * portable::kPi * 4.0));
  picture->colour = {urgentColour.r, urgentColour.g, urgentColour.b, 0.65f + 0.35f * beat};
  if (grow) rect->sizeDelta = plain.size * (1.15f + 0.3f * beat);
}

void EdgeIndicators::sceneFields(FieldTable& fields) {
  fields.required("markers", markers, !markers.empty())
      .required("pointers", pointers, !pointers.empty())
      .optional("keepClearOf", keepClearOf)
      .value("ringInset", ringInset, kNotNegative);
}

void EdgeIndicators::onLateFrame() {
  edges_.clear();
  urgentNow_.clear();
  if (urgent) urgent(urgentNow_);
  auto isUrgent = [&](glm::vec3 at) {
    return std::any_of(urgentNow_.begin(), urgentNow_.end(),
                       [&](glm::vec3 u) { return glm::distance(u, at) < 0.01f; });
  };
  Ref<Camera> camera = world().mainCamera();
  std::vector<glm::vec3>& points = points_;
  points.clear();
  if (targets && camera) targets(points);
  const glm::vec2 size = canvasSize(world());
  // The lists are kept from frame to frame: a frame of thousands of targets makes none anew.
  std::vector<Seen>& inView = inView_;
  std::vector<Seen>& outOfView = outOfView_;
  std::vector<Seen>& unsorted = unsorted_;
  inView.clear();
  outOfView.clear();
  unsorted.clear();
  std::optional<CameraView> view;
  if (!points.empty()) view.emplace(camera->transform(), camera->fieldOfView);
  // Out of view, nearest first as the full sort orders them, which is made only when the pointers
  // reach past the first few or distances tie among those (a planet of disasters is thousands).
  const std::size_t few = 2 * pointers.size() + 2;
  std::size_t ordered = 0;
  auto orderAll = [&] {
    if (unsorted.empty()) seeAll(*view, points, size, nullptr, unsorted);
    outOfView.swap(unsorted);
    std::sort(outOfView.begin(), outOfView.end(), nearer);
    ordered = outOfView.size();
  };
  // With no rings to place, only the nearest few out of view are looked at closer.
  if (view && markers.empty() &&
      nearestOutOfView(*view, points, size, few, outOfView, squares_, bound_, reach_)) {
    ordered = few;
  } else {
    outOfView.clear();
    if (view) seeAll(*view, points, size, &inView, outOfView);
    // Only as many in view as there are markers are shown (none: no order needed).
    if (!markers.empty()) std::sort(inView.begin(), inView.end(), nearer);
    ordered = outOfView.size();
    if (few < outOfView.size()) {
      unsorted.assign(outOfView.begin(), outOfView.end());
      std::partial_sort(outOfView.begin(), outOfView.begin() + static_cast<std::ptrdiff_t>(few) + 1,
                        outOfView.end(), nearer);
      ordered = few;
      for (std::size_t i = 0; i < few; ++i)
        if (!(outOfView[i].distance < outOfView[i + 1].distance)) ordered = 0;
    } else {
      std::sort(outOfView.begin(), outOfView.end(), nearer);
    }
    if (ordered == 0) orderAll();
  }

  for (std::size_t i = 0; i < markers.size(); ++i) {
    SceneObject& marker = *markers[i];
    show(marker, i < inView.size());
    if (i < inView.size()) {
      mark(marker, isUrgent(inView[i].at), true);
      setCentre(marker, inView[i].where.canvas);
    }
  }
  if (outOfView.empty() || pointers.empty()) {
    for (Ref<SceneObject>& pointer : pointers) show(*pointer, false);
    return;
  }
  // Inside the device's insets (a notch, a home bar) like the rest of the HUD.
  Rect ring = pointerRing(world().ui().safeArea(), ringInset);
  if (below && below->activeInHierarchy())
    if (auto bar = below->getComponent<RectTransform>()) ring = ringAbove(ring, bar->canvasRect(), ringInset);
  std::vector<Rect>& taken = taken_;
  taken.clear();
  keptClear_.resize(keepClearOf.size());
  for (std::size_t i = 0; i < keepClearOf.size(); ++i)
    if (keepClearOf[i]) {
      const std::vector<Rect>& shown = keptClear_[i].of(*keepClearOf[i]);
      taken.insert(taken.end(), shown.begin(), shown.end());
    }
  // Nearest first; one with no clear place left gives it up to the next.
  std::size_t next = 0;
  for (Ref<SceneObject>& pointer : pointers) {
    const glm::vec2 room = pointer->getComponent<RectTransform>()->sizeDelta;
    bool shown = false;
    while (!shown && next < outOfView.size()) {
      if (next == ordered) orderAll();
      const Seen& seen = outOfView[next++];
      const glm::vec2 way =
          planetCentre ? turnWay(camera->transform(), seen.at, *planetCentre) : pointerWay(seen.where.view);
      std::optional<glm::vec2> at = clearPlace(ring, edgePointToward(way, ring), room, taken);
      if (!at) continue;
      taken.push_back({at->x - room.x * 0.5f, at->y - room.y * 0.5f, room.x, room.y});
      mark(*pointer, isUrgent(seen.at), false);
      setCentre(*pointer, *at);
      // The chevron turns the way the player turns to the target.
      if (Ref<Image> picture = pointer->getComponent<Image>())
        picture->turn = glm::degrees(static_cast<float>(portable::atan2(way.y, way.x)));
      edges_.push_back(edgeOf(ring, *at));
      if (auto distance = pointer->getComponentInChildren<TextLabel>())
        distance->text = std::to_string(static_cast<int>(seen.distance)) + "m";
      shown = true;
    }
    show(*pointer, shown);
  }
}

// ---------------------------------------------------------------- count

void PlanesAliveCount::sceneFields(FieldTable& fields) { fields.required("label", label); }

void PlanesAliveCount::onLateFrame() {
  label->text = "Enemy planes: " + std::to_string(world().findAllWithTag(tags::Enemy).size());
}

// ---------------------------------------------------------------- hit feedback

void HitFeedback::sceneFields(FieldTable& fields) {
  fields.required("popUps", popUps).required("flash", flash).required("hurt", hurt);
}

void HitFeedback::onStart() {
  lastScore_ = score ? score() : 0;
  lastHealth_ = health ? health() : 0.0f;
  shownPopUps_.assign(popUps.size(), Shown{});
  for (Ref<TextLabel>& popUp : popUps) show(popUp->object(), false);
  show(*flash, false);
  show(hurt->object(), false);
}

std::optional<glm::vec3> HitFeedback::downedPlane(glm::vec3 craft) const {
  std::optional<glm::vec3> best;
  for (const Plane& plane : planes_) {
    const bool gone = !plane.object || plane.object->destroyed();
    if (gone && (!best || glm::distance(plane.at, craft) < glm::distance(*best, craft))) best = plane.at;
  }
  return best;
}

void HitFeedback::place(SceneObject& widget, glm::vec3 at, float rise) {
  Ref<Camera> camera = world().mainCamera();
  Projection where =
      camera ? project(camera->transform(), camera->fieldOfView, at, canvasSize(world())) : Projection{};
  show(widget, where.onScreen);
  if (where.onScreen) setCentre(widget, where.canvas + glm::vec2(0.0f, rise));
}

void HitFeedback::onLateFrame() {
  // Unscaled, so what was shown at game over fades out under the result.
  const float dt = world().clock().unscaledDeltaTime();
  Ref<SceneObject> craft = world().findWithTag(tags::Player);
  const glm::vec3 craftAt = craft ? craft->transform().position() : glm::vec3(0.0f);

  const int now = score ? score() : 0;
  if (now > lastScore_ && !popUps.empty()) {
    glm::vec3 at = downedPlane(craftAt).value_or(craftAt);
    popUps[nextPopUp_]->text = std::string("+").append(std::to_string(now - lastScore_));
    shownPopUps_[nextPopUp_] = {at, 0.0f};
    nextPopUp_ = (nextPopUp_ + 1) % popUps.size();
    if (downedPlane(craftAt)) shownFlash_ = {at, 0.0f};
  }
  lastScore_ = now;

  planes_.clear();
  for (const Ref<SceneObject>& plane : world().findAllWithTag(tags::Enemy))
    if (!plane->destroyed()) planes_.push_back({plane, plane->transform().position()});

  for (std::size_t i = 0; i < popUps.size(); ++i) {
    Shown& shown = shownPopUps_[i];
    shown.age += dt;
    const float life = shown.age / kPopUpSeconds;
    if (life >= 1.0f) {
      show(popUps[i]->object(), false);
      continue;
    }
    place(popUps[i]->object(), shown.at, kPopUpRise * life);
    popUps[i]->colour.a = 1.0f - life * life;
  }
  shownFlash_.age += dt;
  if (shownFlash_.age < kFlashSeconds) {
    place(*flash, shownFlash_.at, 0.0f);
    if (auto picture = flash->getComponent<Image>())
      picture->colour.a = 1.0f - shownFlash_.age / kFlashSeconds;
  } else {
    show(*flash, false);
  }

  const float healthNow = health ? health() : 0.0f;
  if (healthNow < lastHealth_) hurtAge_ = 0.0f;
  lastHealth_ = healthNow;
  hurtAge_ += dt;
  const bool hurting = hurtAge_ < kHurtSeconds;
  show(hurt->object(), hurting);
  if (hurting) hurt->colour.a = kHurtAlpha * (1.0f - hurtAge_ / kHurtSeconds);
}

// ---------------------------------------------------------------- result

// ---------------------------------------------------------------- world markers near the camera

void ViewLimit::onStart() {
  scale_ = transform().localScale;
  std::vector<Transform*> open{&transform()};
  while (!open.empty()) {
    Transform* at = open.back();
    open.pop_back();
    for (const Ref<MeshRenderer>& mesh : at->object().getComponents<MeshRenderer>())
      meshes_.emplace_back(mesh, mesh->colour.a);
    for (Transform* child : at->children()) open.push_back(child);
  }
}

void ViewLimit::onLateFrame() {
  Ref<Camera> camera = world().mainCamera();
  if (!camera) return;
  const float distance = glm::distance(camera->transform().position(), transform().position());
  if (mostOfView > 0.0f) {
    // The height the view shows at that distance, and the share of it the marker may take.
    const float shown = 2.0f * distance * portable::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float shrink = std::min(1.0f, mostOfView * shown / std::max(height, 1e-3f));
    transform().localScale = scale_ * shrink;
  }
  if (fadeFrom > fadeTo) {
    const float t = std::clamp((distance - fadeTo) / (fadeFrom - fadeTo), 0.0f, 1.0f);
    for (auto& [mesh, alpha] : meshes_)
      if (mesh) mesh->colour.a = alpha * (nearAlpha + (1.0f - nearAlpha) * t);
  }
}

// ---------------------------------------------------------------- disaster board

void DisasterBoard::wear(const Look& look) {
  panel->place(look.anchor, look.place, look.size);
  icon->place(anchor::topLeft, look.iconPlace, look.iconSize);
  if (Ref<RectTransform> text = warnings->object().getComponent<RectTransform>())
    text->place(anchor::middle, look.textPlace, look.textSize);
  warnings->fontSize = look.fontSize;
  if (sign) sign->fontSize = look.signSize;
}

void DisasterBoard::onLateFrame() {
  // Game time, so the board waits while the game is paused.
  shownFor_ += world().clock().deltaTime();
  if (warnings->text != lastText_) {
    lastText_ = warnings->text;
    shownFor_ = 0.0f;
  }
  const int wanted = showingBoard() ? 1 : 0;
  if (wanted == worn_) return;
  worn_ = wanted;
  wear(wanted ? board : card);
}

// ---------------------------------------------------------------- the game's figures

namespace {

Ref<CombatRecord> sceneRecord(World& world) {
  Ref<SceneObject> holder = world.find(object_names::CombatRecord);
  return holder ? holder->getComponent<CombatRecord>() : Ref<CombatRecord>();
}

}  // namespace

void RecordedMissile::onStart() {
  if (Ref<CombatRecord> record = sceneRecord(world())) ++record->missilesFired;
}

void RecordedPlane::onTriggerEnter(Collider& other) {
  SceneObject& shot = other.object();
  if (object().destroyed() || shot.destroyed() || !shot.compareTag(tags::Shot)) return;
  const bool missile = shot.name() == kPlayerMissileName;
  if (!missile && shot.name() != Shot::kMiniGunColliderName) return;
  if (Ref<CombatRecord> record = sceneRecord(world())) {
    ++record->planesDowned;
    record->missileHits += missile ? 1 : 0;
  }
}

std::string clockText(double seconds) {
  const long whole = seconds > 0.0 ? static_cast<long>(seconds) : 0;
  std::string twoDigits = std::to_string(whole % 60);
  if (twoDigits.size() < 2) twoDigits.insert(0, "0");
  return std::to_string(whole / 60) + ":" + twoDigits;
}

// ---------------------------------------------------------------- result

void ResultScreen::sceneFields(FieldTable& fields) {
  fields.required("pause", pause)
      .required("newBest", newBest)
      .optional("hideAtGameOver", hideAtGameOver)
      // The banner and the card are the scene's choice; each needs its label.
      .optional("banner", banner)
      .required("bannerText", bannerText, static_cast<bool>(banner))
      .optional("card", card)
      .required("cardText", cardText, static_cast<bool>(card));
}

void ResultScreen::onStart() {
  bestAtStart_ = world().settings().getInt(bestKey, 0);
  show(*newBest, false);
  if (banner) show(*banner, false);
  if (card) show(*card, false);
}

void ResultScreen::onLateFrame() {
  if (shown_ || !pause->gameOver) return;
  shown_ = true;
  for (Ref<SceneObject>& widget : hideAtGameOver)
    if (widget) show(*widget, false);
  show(*newBest, score && score() > bestAtStart_);
  if (banner && cause) {
    bannerText->text = cause();
    show(*banner, !bannerText->text.empty());
  }
  if (card) {
    const double played = world().clock().timeSinceSceneLoad();
    cardText->text = (figures ? figures(played) : "Time " + clockText(played)) + "\nPrevious best " +
                     std::to_string(bestAtStart_);
    show(*card, true);
  }
}

}  // namespace scenes
