/*
 * Flies each enemy plane round the world origin at the distance it started from, fires while the
 * craft is in sight, and settles what a hit brings. The frame step counts down the timers, fires
 * and turns the plane toward the craft; the physics step moves it along its forward axis; the late
 * step puts it back at its altitude. FieldOfView sits on fieldOfViewObject and reports sight
 * through inSight, which its trigger events set and clear. onStart needs the main camera, the
 * player and the game manager to be in the scene already.
 */
#include "combat/EnemyMovement.h"

#include <string>

#include "combat/CameraShake.h"
#include "engine/Fields.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "modes/GameManager.h"
#include "names/GameNames.h"

namespace {
constexpr glm::vec3 kOrigin{0.0f};

bool touchScene(const World& world) { return isTouchScene(world.activeSceneName()); }
}  // namespace

// ---- EnemyMovement

void EnemyMovement::onStart() {
  cameraShake = world().findWithTag(tags::MainCamera)->getComponent<CameraShake>();
  fieldOfView = fieldOfViewObject->getComponent<FieldOfView>();
  amAndroid = touchScene(world());
  rb = getComponent<RigidBody>();
  timeLeft = fireRate;
  target = world().findWithTag(tags::Player);
  currentLaunchForce = minLaunchForce;
  // The starting distance becomes the altitude held from then on, so a plane must be at its height
  // before this step.
  keepDistance = glm::length(transform().position() - kOrigin);
  speed = 7.0f;
  manager = world().findWithTag(tags::GameManager)->getComponent<GameManagerAndroid>();
  // A plane that has just arrived gives the player a few seconds before it opens fire.
  initalStartWait = holdFireSeconds;
  currentInitalStartWait = initalStartWait;
  startNow = initalStartWait <= 0.0f;
  heading_ = transform().forward();
}

void EnemyMovement::onFrame() {
  const float dt = world().clock().deltaTime();
  if (!startNow) {
    currentInitalStartWait -= dt;
    if (currentInitalStartWait <= 0.0f) startNow = true;
  }
  timeLeft -= dt;
  // timeLeft runs on below zero while fire is held or the craft is out of sight, so the first
  // frame that allows a shot takes it at once.
  if (startNow && timeLeft <= 0.0f && fieldOfView->inSight) shoot();

  turnToward(target->transform().position(), dt);
}

void EnemyMovement::turnToward(glm::vec3 point, float dt) {
  // Up is away from the planet wherever the plane is.
  const glm::vec3 up = transform().position();
  if (turnRate <= 0.0f) {
    transform().lookAt(point, up);
    return;
  }
  const glm::vec3 wanted = math::normalizeSafe(point - transform().position());
  const glm::vec3 outward = math::normalizeSafe(up);
  // The swing is along the planet (the heading's turn about the outward axis); the climb or dip
  // toward the craft follows at once, as the plain look-at gives it.
  auto along = [&](glm::vec3 v) { return v - glm::dot(v, outward) * outward; };
  // Last frame's heading, carried along the planet's curve to where the plane is now.
  glm::vec3 from = math::normalizeSafe(along(heading_));
  // After a chase straight up or down, heading_ has no part along the planet; the plane's own
  // forward stands in.
  if (from == glm::vec3(0.0f)) from = math::normalizeSafe(along(transform().forward()));
  const glm::vec3 toward = math::normalizeSafe(along(wanted));
  glm::vec3 flat = toward;
  // At a turnRate of 90 and a frame of 0.02 s the swing is at most 1.8 degrees; a smaller gap
  // closes in full.
  const float most = turnRate * dt;
  if (toward != glm::vec3(0.0f) && from != glm::vec3(0.0f) && math::angle(from, toward) > most) {
    // Round the side the craft is on; straight behind, round by the right.
    const float side = glm::dot(glm::cross(from, toward), outward) < 0.0f ? -1.0f : 1.0f;
    flat = math::angleAxis(side * most, outward) * from;
  }
  // Scaling flat by wanted's share along the planet keeps the heading a unit vector: shares of 0.8
  // along and 0.6 down stay so whichever way flat points. With the craft straight above or below,
  // flat is zero and wanted is used as it is.
  const glm::vec3 heading = flat == glm::vec3(0.0f)
                                ? wanted
                                : glm::length(along(wanted)) * flat + glm::dot(wanted, outward) * outward;
  transform().setRotation(math::lookRotation(heading, up, transform().rotation()));
  heading_ = heading;
}

SceneObject& EnemyMovement::copyHere(const Template& source) {
  return world().instantiate(source, transform().position(), transform().rotation());
}

void EnemyMovement::shoot() {
  copyHere(missleSound);
  Transform& launch = launchLoc->transform();
  SceneObject& missile = world().instantiate(shootObject, launch.position(), launch.rotation());
  missile.getComponent<RigidBody>()->velocity = launch.forward() * currentLaunchForce;
  timeLeft = fireRate;
}

void EnemyMovement::onLateFrame() {
  glm::vec3 position = transform().position();
  // A step along forward leaves the shell, both by the planet's curve and by the dip toward the
  // craft. Held at 51.5 and now at 51.7, the plane is pulled in by 0.2.
  currentDistance = glm::distance(position, kOrigin);
  if (currentDistance == keepDistance) return;
  // Positive steps pull the plane in, negative ones push it out, onto its own radial line.
  transform().setPosition(math::moveTowards(position, kOrigin, currentDistance - keepDistance));
}

void EnemyMovement::onPhysicsStep() {
  const float dt = world().clock().fixedDeltaTime;
  // CollisionWarning predicts the plane's path from this same forward and speed, so a change to
  // the motion here must be matched there.
  rb->movePosition(rb->position() + transform().forward() * speed * dt);
  // With the defaults this is 50 degrees a second about the plane's own y axis. The slerp share
  // below reaches 1 at a step of 0.02 s; a shorter step turns by less than the full spin.
  glm::quat spin = math::euler(0.0f, rotationSpeed * (moveSpeed / 10.0f) * dt, 0.0f);
  glm::quat wanted = rb->rotation() * spin;
  rb->moveRotation(math::slerp(rb->rotation(), wanted, dt * 50.0f));
}

void EnemyMovement::onTriggerEnter(Collider& other) {
  SceneObject& hit = other.object();
  if (hit.compareTag(tags::Shot)) {
    spawnItem();
    world().destroy(hit);
    manager->IncreaseScore(1);
    cameraShake->shake = true;
    if (amAndroid)
      target->getComponent<PlayerControllerAndroid>()->AddBoost(10.0f);
    else
      target->getComponent<PlayerController>()->AddBoost(10.0f);
    copyHere(explosionSound);
    copyHere(explosionEffect);
    world().destroy(object());
  }
  if (hit.compareTag(tags::darkSide)) nightLight->setActive(true);
}

void EnemyMovement::onTriggerExit(Collider& other) {
  if (other.object().compareTag(tags::darkSide)) nightLight->setActive(false);
}

void EnemyMovement::spawnItem() {
  // 1 drops boost, 2 drops health, and any other draw drops nothing.
  const int n = world().random().rangeInt(1, 4);
  world().log().write(std::to_string(n));
  if (n == 1)
    copyHere(boostItem);
  else if (n == 2)
    copyHere(healthItem);
}

// ---- FieldOfView

void FieldOfView::onStart() { inSight = false; }

void FieldOfView::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(tags::Player)) inSight = true;
}

void FieldOfView::onTriggerExit(Collider& other) {
  if (other.object().compareTag(tags::Player)) inSight = false;
}

// ---- LookAtPlayer

void LookAtPlayer::onStart() { target = world().findWithTag(tags::Player); }

void LookAtPlayer::onFrame() {
  // A missing or destroyed target leaves the last pose as it is; up here is the world's, not away
  // from the planet.
  if (target && !target->destroyed()) transform().lookAt(target->transform().position(), math::kUp);
}

void EnemyMovement::sceneFields(FieldTable& fields) {
  fields.value("fireRate", fireRate, kNotNegative)
      .value("minLaunchForce", minLaunchForce)
      .value("rotationSpeed", rotationSpeed)
      .value("moveSpeed", moveSpeed)
      .value("turnRate", turnRate, kNotNegative)
      .value("holdFireSeconds", holdFireSeconds, kNotNegative)
      .required("shootObject", shootObject)
      .required("launchLoc", launchLoc)
      .required("nightLight", nightLight)
      .required("explosionEffect", explosionEffect)
      .required("boostItem", boostItem)
      .required("healthItem", healthItem)
      .required("fieldOfViewObject", fieldOfViewObject)
      .required("missleSound", missleSound)
      .required("explosionSound", explosionSound);
}
