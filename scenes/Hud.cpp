#include "scenes/Hud.h"

#include <algorithm>
#include <cmath>

#include "menu/PauseManager.h"
#include "names/GameNames.h"

namespace scenes {

namespace {

constexpr float kPopUpRise = 110.0f;  // canvas units over a pop-up's life
constexpr float kHurtAlpha = 0.85f;

void setCentre(SceneObject& widget, glm::vec2 canvasPoint) {
  auto rect = widget.getComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
  rect->anchoredPosition = canvasPoint;
}

void show(SceneObject& widget, bool shown) {
  if (widget.activeSelf() != shown) widget.setActive(shown);
}

// The canvas of the screen the widgets are on: the safe area's frame is not theirs, they follow
// the world over the whole screen.
glm::vec2 canvasSize(World& world) { return world.ui().canvasSize(); }

}  // namespace

Projection project(const Transform& camera, float fieldOfView, glm::vec3 point, glm::vec2 size) {
  Projection result;
  result.view = glm::inverse(camera.rotation()) * (point - camera.position());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
  if (result.view.z <= 0.01f) return result;
  glm::vec2 ndc{result.view.x / (result.view.z * tanHalf * aspect),
                result.view.y / (result.view.z * tanHalf)};
  result.canvas = (ndc * 0.5f + 0.5f) * size;
  result.onScreen = std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f;
  return result;
}

glm::vec2 edgePoint(glm::vec3 view, const Rect& ring, std::string* edge) {
  glm::vec2 way{view.x, view.y};
  // Straight behind: point down, the way a turn round would look first.
  if (glm::length(way) < 1e-4f) way = {0.0f, -1.0f};
  const glm::vec2 half = glm::max(glm::vec2(ring.width, ring.height) * 0.5f, glm::vec2(1.0f));
  const float across = std::abs(way.x) / half.x, upDown = std::abs(way.y) / half.y;
  const float reach = 1.0f / std::max(across, upDown);
  if (edge) *edge = across >= upDown ? (way.x > 0.0f ? "right" : "left") : (way.y > 0.0f ? "top" : "bottom");
  return ring.centre() + way * reach;
}

// ---------------------------------------------------------------- markers and pointers

void EdgeIndicators::onLateFrame() {
  edges_.clear();
  Ref<Camera> camera = world().mainCamera();
  std::vector<glm::vec3> points = targets ? targets() : std::vector<glm::vec3>{};
  if (!camera) points.clear();
  const glm::vec2 size = canvasSize(world());
  struct Seen {
    Projection where;
    float distance;
  };
  std::vector<Seen> inView, outOfView;
  for (glm::vec3 point : points) {
    Projection where = project(camera->transform(), camera->fieldOfView, point, size);
    float distance = glm::length(where.view);
    (where.onScreen ? inView : outOfView).push_back({where, distance});
  }
  auto nearest = [](const Seen& a, const Seen& b) { return a.distance < b.distance; };
  std::sort(inView.begin(), inView.end(), nearest);
  std::sort(outOfView.begin(), outOfView.end(), nearest);

  for (std::size_t i = 0; i < markers.size(); ++i) {
    SceneObject& marker = *markers[i];
    show(marker, i < inView.size());
    if (i < inView.size()) setCentre(marker, inView[i].where.canvas);
  }
  const Rect ring{sideInset, bottomInset, size.x - 2.0f * sideInset, size.y - bottomInset - topInset};
  // Nearest first; one that would sit on a nearer one's pointer leaves it that place.
  std::vector<glm::vec2> placed;
  std::size_t next = 0;
  for (Ref<SceneObject>& pointer : pointers) {
    bool shown = false;
    while (!shown && next < outOfView.size()) {
      const Seen& seen = outOfView[next++];
      std::string edge;
      glm::vec2 at = edgePoint(seen.where.view, ring, &edge);
      const float room = pointer->getComponent<RectTransform>()->sizeDelta.x;
      bool crowded = false;
      for (glm::vec2 other : placed) crowded = crowded || glm::distance(other, at) < room;
      if (crowded) continue;
      placed.push_back(at);
      setCentre(*pointer, at);
      edges_.push_back(edge);
      if (auto distance = pointer->getComponentInChildren<TextLabel>())
        distance->text = std::to_string(static_cast<int>(seen.distance)) + "m";
      shown = true;
    }
    show(*pointer, shown);
  }
}

// ---------------------------------------------------------------- count

void PlanesAliveCount::onLateFrame() {
  label->text = "Enemy planes: " + std::to_string(world().findAllWithTag(tags::Enemy).size());
}

// ---------------------------------------------------------------- hit feedback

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

void ResultScreen::onStart() {
  bestAtStart_ = world().settings().getInt(bestKey, 0);
  show(*newBest, false);
}

void ResultScreen::onLateFrame() {
  if (shown_ || !pause->gameOver) return;
  shown_ = true;
  for (Ref<SceneObject>& widget : hideAtGameOver)
    if (widget) show(*widget, false);
  show(*newBest, score && score() > bestAtStart_);
}

}  // namespace scenes
