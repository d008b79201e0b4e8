/*
 * Keeps the craft's health and applies what touches it: PlayerManager takes damage in its trigger
 * step, healthItem writes playerHealth directly, and boostItem refuels whichever flight controller
 * the scene uses.
 */
#pragma once
// The craft's health, and the two pick-ups that destroyed enemies drop.

#include "engine/World.h"

class GameManager;
class PauseManager;
class CameraShake;
class PlayerController;
class PlayerControllerAndroid;

class PlayerManager : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  // The health bar and the health pick-up treat this as full.
  static constexpr float kFullHealth = 25.0f;

  float playerHealth = kFullHealth;
  Ref<GameManager> gameManager;
  Ref<PauseManager> pauseManager;
  Ref<Image> playerHealthBar;
  Template smallPlayerExplosion;
  Template largePlayerExplosion;
  Ref<SceneObject> planeBody;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;

  // At zero or below this raises pauseManager's gameOver; calling gameManager->GameOver() is left
  // to the shot handling in onTriggerEnter.
  void LoseHealth(float amount);

 private:
  Ref<CameraShake> cameraShake;
};

class boostItem : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float rotSpeed = 90.0f;
  Ref<PlayerController> playerController;
  float boostRefuel = 20.0f;
  Ref<PlayerControllerAndroid> playerControllerAndroid;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;

 private:
  // Set in onStart together with the matching controller reference; the trigger step reads only
  // that one.
  bool amAndroid = false;
};

class healthItem : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float rotSpeed = 90.0f;
  Ref<PlayerManager> playerManager;
  // Added only below 15 health, so 14 becomes 24; from 15 up the item fills to 25.
  float healAmount = 10.0f;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
};
