#include "combat/ShootingController.h"

#include "combat/Shot.h"
#include "engine/Fields.h"

// ---- shared

void MissileWeapon::onStart() { currentLaunchForce = minLaunchForce; }

SceneObject& MissileWeapon::launch(const Template& projectile) {
  Transform& from = launchLoc->transform();
  SceneObject& copy = world().instantiate(projectile, from.position(), from.rotation());
  copy.getComponent<RigidBody>()->velocity = from.forward() * currentLaunchForce;
  return copy;
}

void MissileWeapon::fireMissile() {
  // The sound is dropped at the craft, the missile leaves from the launch point.
  world().instantiate(missleSound, transform().position(), transform().rotation());
  launch(shootObject);
  timeLeft = fireRate;
}

void MissileWeapon::runTimer() { timeLeft -= world().clock().deltaTime(); }

// ---- touch

void ShootingControllerAndroid::onStart() {
  isMiniGun = false;
  shootingMini = false;
  MissileWeapon::onStart();
}

void ShootingControllerAndroid::onFrame() {
  runTimer();

  if (isMiniGun) {
    miniGunTimeLeft -= world().clock().deltaTime();
    if (miniGunTimeLeft <= 0.0f) {
      world().log().write("over");
      // A stream already running goes on until the button is released.
      isMiniGun = false;
    }
  }

  // No sound and no timer: one bullet every rendered frame while the button is held and the game
  // goes on, marked as this gun's so the stream never meets itself.
  if (shootingMini && clockRuns()) {
    SceneObject& bullet = launch(miniGunBullet);
    if (Ref<Shot> shot = bullet.getComponent<Shot>()) shot->firedFrom = Ref<SceneObject>(object());
  }
}

void ShootingControllerAndroid::PlayerShoot() {
  // Exactly 0 fires.
  if (!ready()) return;
  fireMissile();
}

void ShootingControllerAndroid::MiniGun() {
  // Not while paused or over: switched on then, it would spend its one budget once play goes on.
  if (!clockRuns()) return;
  isMiniGun = true;
  timeLeft = miniGunFireRate;
}

void ShootingControllerAndroid::PressedFireButton() {
  if (isMiniGun) shootingMini = true;
}

void ShootingControllerAndroid::ReleasedFireButton() {
  shootingMini = false;
  world().log().write("released");
}

// ---- desktop

void ShootingController::onFrame() {
  runTimer();
  Input& input = world().input();
  // Only a fresh press fires: one made while the timer runs is lost.
  if (ready() && (input.getMouseButtonDown(0) || input.getKeyDown(Key::Space))) PlayerShoot();
}

void ShootingController::PlayerShoot() { fireMissile(); }

// ---- split screen

void SplitShootingController::onFrame() {
  runTimer();
  // Held: a missile every `fireRate` seconds while the key stays down.
  if (ready() && world().input().getKey(playerOne ? Key::Space : Key::Comma)) PlayerShoot();
}

void SplitShootingController::PlayerShoot() { fireMissile(); }

// ---- mini-gun beam

void MiniGunGrowth::onStart() { transform().localScale = {5.0f, 3.77f, 7.0f}; }

void MiniGunGrowth::onFrame() {
  // Per frame, not per second: the first frame pulls it past 70 and later ones leave it.
  float y = transform().localScale.y;
  if (y < 70.0f) transform().localScale = {5.0f, y + 100.0f, 7.0f};
}

void MissileWeapon::sceneFields(FieldTable& fields) {
  fields.value("fireRate", fireRate, kNotNegative)
      .value("minLaunchForce", minLaunchForce)
      .required("shootObject", shootObject)
      .required("launchLoc", launchLoc)
      .required("missleSound", missleSound);
}

void ShootingControllerAndroid::sceneFields(FieldTable& fields) {
  MissileWeapon::sceneFields(fields);
  fields.value("miniGunFireRate", miniGunFireRate, kNotNegative)
      .value("miniGunTimeLeft", miniGunTimeLeft, kNotNegative)
      .required("miniGunBullet", miniGunBullet);
}
