#pragma once
// The player's weapons: missiles at a fixed fire rate from a launch point, each with a sound
// object dropped at the craft, and (touch only) a mini-gun that streams one bullet per frame
// while the fire button is held.

#include "engine/World.h"

// What every weapon member shares: the launch point, the missile and its sound, and the timer
// that each missile sets to `fireRate`.
class MissileWeapon : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float fireRate = 0.0f;
  Template shootObject;
  Ref<SceneObject> launchLoc;
  float minLaunchForce = 0.0f;
  Template missleSound;

  void onStart() override;

  float missileTimeLeft() const { return timeLeft; }

 protected:
  // One missile: its sound object at the craft, the missile at the launch point, and the timer
  // set to `fireRate`. No timer test of its own.
  void fireMissile();
  // Copies a projectile at the launch point, sent along its forward axis at exactly
  // `currentLaunchForce`, whatever the craft itself is doing.
  SceneObject& launch(const Template& projectile);
  // Every frame step: the missile timer runs down by the frame delta.
  void runTimer();
  // The next missile may go: the timer is at or below 0 and the game clock runs.
  bool ready() const { return timeLeft <= 0.0f && clockRuns(); }
  // Paused or over (time scale 0): nothing is launched, since it would hang in front of the craft
  // until the game goes on, and a held mini-gun would pile up a bullet every frame meanwhile.
  bool clockRuns() const { return world().clock().timeScale > 0.0f; }

  // Starts at 0, so the first missile can go at once; may run below 0.
  float timeLeft = 0.0f;
  float currentLaunchForce = 0.0f;
};

// Touch member, driven by on-screen buttons.
class ShootingControllerAndroid : public MissileWeapon {
 public:
  void sceneFields(FieldTable& fields) override;
  float miniGunFireRate = 0.0f;
  // One budget per scene: counts down while the mini-gun is on, never raised again.
  float miniGunTimeLeft = 0.0f;
  bool isMiniGun = false;
  Template miniGunBullet;
  bool shootingMini = false;

  void onStart() override;
  void onFrame() override;

  void PlayerShoot();
  void MiniGun();
  void PressedFireButton();
  void ReleasedFireButton();
};

// Desktop member: the left mouse button or space fires when the timer has run out.
class ShootingController : public MissileWeapon {
 public:
  void onFrame() override;
  void PlayerShoot();
};

// Split-screen member: space (first player) or comma (second player), held, fires every
// `fireRate` seconds.
class SplitShootingController : public MissileWeapon {
 public:
  bool playerOne = false;

  void onFrame() override;
  void PlayerShoot();
};

// Stretches the mini-gun's beam object once: set at the start, pulled long at the first frame.
class MiniGunGrowth : public Behaviour {
 public:
  void onStart() override;
  void onFrame() override;
};
