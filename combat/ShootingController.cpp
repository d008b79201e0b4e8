#include "combat/ShootingController.h"

namespace {

// Copies a projectile at the launch point and sends it along the launch point's forward axis at
// exactly `speed`, whatever the craft itself is doing.
void launch(World& world, const Template& projectile, const Ref<SceneObject>& launchLoc, float speed) {
  Transform& from = launchLoc->transform();
  SceneObject& copy = world.instantiate(projectile, from.position(), from.rotation());
  copy.getComponent<RigidBody>()->velocity = from.forward() * speed;
}

// The missile-sound object dropped at the craft, then the missile itself.
void fireMissile(Behaviour& weapon, const Template& missleSound, const Template& shootObject,
                 const Ref<SceneObject>& launchLoc, float speed) {
  World& world = weapon.world();
  world.instantiate(missleSound, weapon.transform().position(), weapon.transform().rotation());
  launch(world, shootObject, launchLoc, speed);
}

}  // namespace

// ---- touch

void ShootingControllerAndroid::onStart() {
  isMiniGun = false;
  shootingMini = false;
  currentLaunchForce = minLaunchForce;
}

void ShootingControllerAndroid::onFrame() {
  float delta = world().clock().deltaTime();
  timeLeft -= delta;

  if (isMiniGun) {
    miniGunTimeLeft -= delta;
    if (miniGunTimeLeft <= 0.0f) {
      world().log().write("over");
      // A stream already running goes on until the button is released.
      isMiniGun = false;
    }
  }

  if (shootingMini) launch(world(), miniGunBullet, launchLoc, currentLaunchForce);
}

void ShootingControllerAndroid::PlayerShoot() {
  if (timeLeft > 0.0f) return;
  fireMissile(*this, missleSound, shootObject, launchLoc, currentLaunchForce);
  timeLeft = fireRate;
}

void ShootingControllerAndroid::MiniGun() {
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

void ShootingController::onStart() { currentLaunchForce = minLaunchForce; }

void ShootingController::onFrame() {
  timeLeft -= world().clock().deltaTime();
  Input& input = world().input();
  // Only a fresh press fires: one made while the timer runs is lost.
  if (timeLeft <= 0.0f && (input.getMouseButtonDown(0) || input.getKeyDown(Key::Space))) PlayerShoot();
}

void ShootingController::PlayerShoot() {
  fireMissile(*this, missleSound, shootObject, launchLoc, currentLaunchForce);
  timeLeft = fireRate;
}

// ---- split screen

void SplitShootingController::onStart() { currentLaunchForce = minLaunchForce; }

void SplitShootingController::onFrame() {
  timeLeft -= world().clock().deltaTime();
  Key fireKey = playerOne ? Key::Space : Key::Comma;
  if (timeLeft <= 0.0f && world().input().getKey(fireKey)) PlayerShoot();
}

void SplitShootingController::PlayerShoot() {
  fireMissile(*this, missleSound, shootObject, launchLoc, currentLaunchForce);
  timeLeft = fireRate;
}

// ---- mini-gun beam

void MiniGunGrowth::onStart() { transform().localScale = {5.0f, 3.77f, 7.0f}; }

void MiniGunGrowth::onFrame() {
  // Per frame, not per second: the first frame pulls it past 70 and later ones leave it.
  float y = transform().localScale.y;
  if (y < 70.0f) transform().localScale = {5.0f, y + 100.0f, 7.0f};
}
