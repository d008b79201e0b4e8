#pragma once
// The player's weapons: missiles at a fixed fire rate from a launch point, each with a sound
// object dropped at the craft, and (touch only) a mini-gun that streams one bullet per frame
// while the fire button is held.

#include "engine/World.h"

// Touch member, driven by on-screen buttons.
class ShootingControllerAndroid : public Behaviour {
 public:
  float fireRate = 0.0f;
  Template shootObject;
  Ref<SceneObject> launchLoc;
  float minLaunchForce = 0.0f;
  Template missleSound;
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

  float missileTimeLeft() const { return timeLeft; }

 private:
  float timeLeft = 0.0f;
  float currentLaunchForce = 0.0f;
};

// Desktop member: the left mouse button or space fires when the timer has run out.
class ShootingController : public Behaviour {
 public:
  float fireRate = 0.0f;
  Template shootObject;
  Ref<SceneObject> launchLoc;
  float minLaunchForce = 0.0f;
  Template missleSound;

  void onStart() override;
  void onFrame() override;
  void PlayerShoot();

 private:
  float timeLeft = 0.0f;
  float currentLaunchForce = 0.0f;
};

// Split-screen member: space (first player) or comma (second player), held, fires every
// `fireRate` seconds.
class SplitShootingController : public Behaviour {
 public:
  float fireRate = 0.0f;
  Template shootObject;
  Ref<SceneObject> launchLoc;
  float minLaunchForce = 0.0f;
  Template missleSound;
  bool playerOne = true;

  void onStart() override;
  void onFrame() override;
  void PlayerShoot();

 private:
  float timeLeft = 0.0f;
  float currentLaunchForce = 0.0f;
};

// Stretches the mini-gun's beam object once: set at the start, pulled long at the first frame.
class MiniGunGrowth : public Behaviour {
 public:
  void onStart() override;
  void onFrame() override;
};
