#include "combat/Shot.h"

#include "combat/CameraShake.h"
#include "engine/Fields.h"
#include "menu/StoredSettings.h"
#include "names/GameNames.h"

// ---- Shot

bool Shot::isMiniGunCollider() const { return object().name() == kMiniGunColliderName; }

bool Shot::sameStream(const Ref<Shot>& other) const {
  return firedFrom && other && other->firedFrom == firedFrom;
}

void Shot::onStart() {
  rb = getComponent<RigidBody>();
  cameraShake = world().findWithTag(tags::MainCamera)->getComponent<CameraShake>();
  if (isMiniGunCollider()) return;
  // The shooter set the launch velocity right after the copy, before this step.
  startVelocity = rb->velocity;
  currentTime = timeToDeath;
}

void Shot::onFrame() {
  if (isMiniGunCollider()) return;
  currentTime -= world().clock().deltaTime();
  // Forces never bend or slow the flight for longer than a frame.
  rb->velocity = startVelocity;
  if (currentTime <= 0.0f) world().destroy(object());
}

void Shot::onTriggerEnter(Collider& other) {
  SceneObject& otherObject = other.object();
  if (sameStream(otherObject.getComponent<Shot>())) return;
  bool metShot = otherObject.compareTag(tags::Shot);
  if (metShot) {
    Transform& here = transform();
    world().instantiate(smallExplosionEffect, here.position(), here.rotation());
    world().instantiate(boomShotAudio, here.position(), here.rotation());
    cameraShake->shake = true;
    world().destroy(otherObject);
    world().destroy(object());
  }
  if (metShot || otherObject.compareTag(tags::Enemy)) {
    // Read anew at every contact, so the settings page needs no cached copy.
    if (settings_keys::ExplosionVibrate.read(world().settings(), 0) == 0) {
      world().device().vibrate();
      world().log().write("Vibrating");
    }
  }
}

// ---- timers

namespace {

// One frame of a removal timer: removes the object at the first frame step at or past 0.
void countDownToRemoval(Behaviour& timer, float& secondsLeft) {
  secondsLeft -= timer.world().clock().deltaTime();
  if (secondsLeft <= 0.0f) timer.world().destroy(timer.object());
}

}  // namespace

void ExplosionKiller::onStart() { current = count; }

void ExplosionKiller::onFrame() { countDownToRemoval(*this, current); }

void DestroyMe::onStart() { currentTime = totalTime; }

void DestroyMe::onFrame() { countDownToRemoval(*this, currentTime); }

void ShotManager::onFrame() {
  timeUntilDeath -= world().clock().deltaTime();
  // Strictly below zero: a frame that stands still never removes it.
  if (timeUntilDeath < 0.0f) world().destroy(object());
}

void Shot::sceneFields(FieldTable& fields) {
  fields.value("timeToDeath", timeToDeath, kNotNegative)
      .required("smallExplosionEffect", smallExplosionEffect)
      .required("boomShotAudio", boomShotAudio);
}

void ExplosionKiller::sceneFields(FieldTable& fields) { fields.value("count", count, kNotNegative); }

void DestroyMe::sceneFields(FieldTable& fields) { fields.value("totalTime", totalTime, kNotNegative); }

void ShotManager::sceneFields(FieldTable& fields) {
  fields.value("timeUntilDeath", timeUntilDeath, kNotNegative);
}
