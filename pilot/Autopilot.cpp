#include "pilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/CollisionWarning.h"
#include "combat/ShootingController.h"
#include "engine/PortableMath.h"
#include "flight/PlayerControllerAndroid.h"
#include "names/Actions.h"
#include "names/GameNames.h"

namespace {

// Inside this distance of a capture zone's centre the pilot slows down and circles it, keeping
// the centre on its right at about the orbit radius: the bearing it wants for the centre is 90
// degrees, less this much for every unit it is too far out.
constexpr float kZoneCircleDistance = 12.0f;
constexpr float kOrbitRadius = 4.0f;
constexpr float kOrbitCorrection = 12.0f;
// While a zone waits, only planes this close are fought first (a zone is worth ten of them, but
// circling it slowly lets a plane ram the craft); farther ones are shot at only as they cross the
// nose.
constexpr float kZoneEngageRange = 35.0f;
// A race target this far off the nose and this close is flown round at idle speed, where the turn
// is tightest.
constexpr float kTightTurnBearing = 35.0f;
constexpr float kTightTurnDistance = 30.0f;
// Boost toward a race target roughly ahead and not close: from this much fuel on, and on down
// to the reserve (an empty tank, or one still boosting, gets no refill).
constexpr float kBoostBearing = 25.0f;
constexpr float kBoostDistance = 30.0f;
constexpr float kBoostStart = 40.0f;
constexpr float kBoostReserve = 15.0f;
// A plane this far off the nose is turned to with a flip.
constexpr float kFaceWithFlipBearing = 30.0f;
// A race target this far behind is turned to with a flip (half round in a second).
constexpr float kFlipBearing = 150.0f;
constexpr float kFlipDistance = 20.0f;
// Bang-bang steering with a small dead band: the touch stick never turns by less than half.
constexpr float kDeadBandDegrees = 2.0f;
constexpr float kMiniGunRange = 30.0f;
// A plane this close and this far round toward the nose is about to ram: turn away from it.
constexpr float kBreakAwayDistance = 6.0f;
constexpr float kBreakAwayBearing = 120.0f;
// Not a full turn: the touch stick pushed fully sideways gives no throttle.
constexpr float kBreakAwayTurn = 0.7f;
constexpr double kButtonPause = 0.5;

bool usable(const Ref<SceneObject>& object) {
  return object && object->activeInHierarchy() && !object->destroyed();
}

glm::vec2 centreOf(const SceneObject& widget) {
  auto rect = widget.getComponent<RectTransform>();
  return rect ? rect->canvasRect().centre() : glm::vec2(0.0f);
}

}  // namespace

Ref<SceneObject> Autopilot::nearestEnemy(glm::vec3 from) const {
  Ref<SceneObject> nearest;
  float best = std::numeric_limits<float>::max();
  for (const Ref<SceneObject>& enemy : world_.findAllWithTag(tags::Enemy)) {
    if (!usable(enemy)) continue;
    float distance = glm::distance(from, enemy->transform().position());
    if (distance < best) {
      best = distance;
      nearest = enemy;
    }
  }
  return nearest;
}

Ref<SceneObject> Autopilot::objective(glm::vec3 from) const {
  if (Ref<SceneObject> enemy = nearestEnemy(from)) return enemy;
  return world_.findWithTag(tags::target);
}

float Autopilot::bearing(const Transform& craft, glm::vec3 point) {
  glm::vec3 toPoint = point - craft.position();
  float ahead = glm::dot(toPoint, craft.forward());
  float aside = glm::dot(toPoint, craft.right());
  if (ahead == 0.0f && aside == 0.0f) return 0.0f;
  return glm::degrees(portable::atan2(aside, ahead));
}

float Autopilot::steering(const Transform& craft, glm::vec3 point) {
  return std::fmax(-1.0f, std::fmin(1.0f, bearing(craft, point) / kFullTurnDegrees));
}

bool Autopilot::boosting(const SceneObject& craft) const {
  if (Ref<PlayerControllerAndroid> touch = craft.getComponent<PlayerControllerAndroid>())
    return touch->boosting;
  return keyHeld_[static_cast<std::size_t>(controlInfo(Control::Boost).key)];
}

Autopilot::Intent Autopilot::decide(const SceneObject& craftObject) const {
  const Transform& craft = craftObject.transform();
  const glm::vec3 here = craft.position();
  Intent intent;
  auto steerTo = [&](glm::vec3 point) {
    float off = bearing(craft, point);
    intent.turn = std::fabs(off) < kDeadBandDegrees ? 0.0f : steering(craft, point);
    return off;
  };

  // Every enemy as the player sees it: how far, how far off the nose, and whether one is about to
  // fly into the craft.
  Ref<SceneObject> nearest;
  float nearestDistance = std::numeric_limits<float>::max();
  float ramBearing = 0.0f;
  bool ramming = false;
  for (const Ref<SceneObject>& enemy : world_.findAllWithTag(tags::Enemy)) {
    if (!usable(enemy)) continue;
    float distance = glm::distance(here, enemy->transform().position());
    float signedOff = bearing(craft, enemy->transform().position());
    float off = std::fabs(signedOff);
    const bool inSights = off < 90.0f && distance * portable::sin(glm::radians(off)) < kAimTolerance;
    if (inSights && distance < kFireRangeMax) {
      intent.fire = true;
      intent.miniGun = intent.miniGun || distance < kMiniGunRange;
    }
    if (distance < kBreakAwayDistance && off < kBreakAwayBearing &&
        (!ramming || distance < nearestDistance)) {
      ramming = true;
      ramBearing = signedOff;
    }
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = enemy;
    }
  }
  // A plane on a collision course now (its mark pulses): away from the nearest one, boosting from
  // one behind.
  bool behind = false;
  if (Ref<SceneObject> watch = world_.find(object_names::CollisionWarning))
    if (Ref<CollisionWarning> warning = watch->getComponent<CollisionWarning>()) {
      float nearestThreat = std::numeric_limits<float>::max();
      for (const Ref<SceneObject>& threat : warning->onCourse()) {
        if (!usable(threat)) continue;
        const float distance = glm::distance(here, threat->transform().position());
        if (distance >= nearestThreat) continue;
        nearestThreat = distance;
        ramming = true;
        ramBearing = bearing(craft, threat->transform().position());
        behind = std::fabs(ramBearing) > kBreakAwayBearing;
      }
    }
  Ref<SceneObject> zone = world_.find(object_names::Zone);
  Ref<SceneObject> target = world_.findWithTag(tags::target);

  const float engageRange = usable(zone) ? kZoneEngageRange : kEngageRange;
  const bool threatened = nearest && nearestDistance < engageRange;
  const bool atZone = usable(zone) && glm::distance(here, zone->transform().position()) < kZoneCircleDistance;
  Ref<CraftFlight> flight = craftObject.getComponent<CraftFlight>();
  // A flip turns the craft as far as the stick is held over (half round when centred) in a
  // second, far quicker than steering: the pilot keeps the stick on what it turns to.
  if (ramming) {
    // Away from it, keeping up speed (the craft outruns the planes), and come round again.
    intent.turn = ramBearing > 0.0f ? -kBreakAwayTurn : kBreakAwayTurn;
    intent.boost = behind && flight && flight->boostFuel > kBoostReserve;
  } else if (atZone && !threatened) {
    // Circle the zone at idle speed until it is captured, firing at whatever crosses the nose.
    glm::vec3 centre = zone->transform().position();
    float wanted =
        std::clamp(90.0f - kOrbitCorrection * (glm::distance(here, centre) - kOrbitRadius), 0.0f, 180.0f);
    intent.turn = std::clamp((bearing(craft, centre) - wanted) / kFullTurnDegrees, -1.0f, 1.0f);
    intent.throttle = 0.0f;
  } else if (nearest && (threatened || (!usable(zone) && !usable(target)))) {
    // A plane off the nose is faced with a flip, the quickest way round.
    float off = std::fabs(steerTo(nearest->transform().position()));
    intent.flip = off > kFaceWithFlipBearing;
  } else if (usable(zone)) {
    steerTo(zone->transform().position());
  } else if (usable(target)) {
    float off = std::fabs(steerTo(target->transform().position()));
    float distance = glm::distance(here, target->transform().position());
    if (off > kTightTurnBearing && distance < kTightTurnDistance) intent.throttle = 0.0f;
    intent.boost = off < kBoostBearing && distance > kBoostDistance && flight &&
                   flight->boostFuel > (boosting(craftObject) ? kBoostReserve : kBoostStart);
    intent.flip = off > kFlipBearing && distance > kFlipDistance;
  }
  return intent;
}

void Autopilot::holdKey(Key key, bool down) {
  bool& held = keyHeld_[static_cast<std::size_t>(key)];
  if (held == down) return;
  world_.input().setKey(key, down);
  held = down;
}

void Autopilot::letGo() {
  if (stickHeld_) {
    if (Ref<SceneObject> stick = world_.ui().findBound(UiAction::Steer))
      world_.ui().pointerUp(kStickPointer, centreOf(*stick));
    else
      world_.ui().pointerUp(kStickPointer, glm::vec2(0.0f));
    stickHeld_ = false;
  }
  if (fireHeld_) {
    world_.ui().pointerUp(kFirePointer, glm::vec2(0.0f));
    fireHeld_ = false;
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k)
    if (keyHeld_[k]) holdKey(static_cast<Key>(k), false);
  if (steering_) world_.input().setAnalogAxis("Horizontal", 0.0f);
  steering_ = false;
}

void Autopilot::flyTouch(SceneObject& craft, const Intent& intent) {
  EventSystem& ui = world_.ui();
  const double now = world_.clock().unscaledTime();

  // The stick: sideways for the turn, up for the throttle, inside its circle.
  if (Ref<SceneObject> stick = world_.ui().findBound(UiAction::Steer)) {
    Rect area = stick->getComponent<RectTransform>()->canvasRect();
    float x = std::fmax(-1.0f, std::fmin(1.0f, intent.turn));
    float z = intent.throttle > 0.0f ? std::sqrt(std::fmax(0.0f, 1.0f - x * x)) * intent.throttle : 0.0f;
    glm::vec2 point{area.x + (x + 1.0f) * 0.5f * area.width, area.y + (z + 1.0f) * 0.5f * area.height};
    if (!stickHeld_)
      ui.pointerDown(kStickPointer, point);
    else
      ui.pointerMove(kStickPointer, point);
    stickHeld_ = true;
  }

  // Fire: a tap whenever a missile is ready; held while the mini-gun streams.
  Ref<ShootingControllerAndroid> gun = craft.getComponent<ShootingControllerAndroid>();
  Ref<SceneObject> fireButton = world_.ui().findBound(UiAction::Fire);
  bool stream = gun && gun->isMiniGun && intent.fire;
  // A press held from before the mini-gun came on starts no stream: let go, and press again.
  if (fireHeld_ && !(stream && gun->shootingMini)) {
    ui.pointerUp(kFirePointer, fireButton ? centreOf(*fireButton) : glm::vec2(0.0f));
    fireHeld_ = false;
  } else if (!fireHeld_ && intent.fire && fireButton && gun &&
             (gun->isMiniGun || gun->missileTimeLeft() <= 0.0f)) {
    ui.pointerDown(kFirePointer, centreOf(*fireButton));
    fireHeld_ = true;
  }

  if (now < nextButtonClick_) return;
  Ref<SceneObject> miniGunButton = world_.ui().findBound(UiAction::MiniGun);
  if (intent.miniGun && gun && !gun->isMiniGun && gun->miniGunTimeLeft > 0.0f && miniGunButton) {
    ui.click(*miniGunButton);
    nextButtonClick_ = now + kButtonPause;
    return;
  }
  Ref<PlayerControllerAndroid> flight = craft.getComponent<PlayerControllerAndroid>();
  Ref<SceneObject> flipButton = world_.ui().findBound(UiAction::Flip);
  if (intent.flip && flight && !flight->turning && flipButton) {
    ui.click(*flipButton);
    nextButtonClick_ = now + kButtonPause;
    return;
  }
  Ref<SceneObject> boostButton = world_.ui().findBound(UiAction::Boost);
  if (flight && boostButton) {
    if (intent.boost != flight->boosting) {
      ui.click(*boostButton);
      nextButtonClick_ = now + kButtonPause;
    }
  }
}

void Autopilot::flyKeys(const Intent& intent) {
  world_.input().setAnalogAxis("Horizontal", intent.turn);
  steering_ = true;
  // The keys the behaviours read for each action (the player's choices are the front end's).
  const Key speed = controlInfo(Control::Speed).key, boost = controlInfo(Control::Boost).key,
            fire = controlInfo(Control::Fire).key, flip = controlInfo(Control::Flip).key;
  holdKey(speed, intent.throttle > 0.5f);
  holdKey(boost, intent.boost);
  // Fire and flip go down on one frame and up on the next: each press is one shot, or one flip.
  holdKey(fire, intent.fire && !keyHeld_[static_cast<std::size_t>(fire)]);
  holdKey(flip, intent.flip && !keyHeld_[static_cast<std::size_t>(flip)]);
}

void Autopilot::beforeFrame() {
  Ref<SceneObject> player = craft();
  if (!player || world_.clock().timeScale == 0.0f) {
    letGo();
    return;
  }
  Intent intent = decide(*player);
  if (world_.ui().findBound(UiAction::Steer))
    flyTouch(*player, intent);
  else
    flyKeys(intent);
}
