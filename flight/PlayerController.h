#pragma once
// Keyboard flight controllers: the desktop craft, the two split-screen crafts, a reduced
// controller without flip, and the main menu's display craft.

#include "flight/PlayerControllerAndroid.h"

// F flips, left Shift boosts while held, W flies at moveSpeed; steering on raw "Horizontal".
class PlayerController : public CraftFlight {
 public:
  void onFrame() override;
};

// One of two split-screen crafts; the flip key repeats while held.
class SplitPlayerController : public CraftFlight {
 public:
  bool playerOne = false;

  void onFrame() override;

 private:
  const char* steeringAxis() const;
  Key flipKey() const;
  Key boostKey() const;
  Key speedKey() const;
};

// No flip, no field-of-view easing, and a turn law without the moveSpeed factor.
class PlayerControllerSimplify : public Behaviour {
 public:
  float speed = 0.0f;
  float idleSpeed = 5.0f;
  float moveSpeed = 10.0f;
  float boostSpeed = 15.0f;
  float boostFuel = 100.0f;
  float boostFuelRate = 5.0f;
  float rotationSpeed = 10.0f;
  Ref<Light> nightLight;

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  float m_FieldOfView = 60.0f;
  float rotation = 0.0f;
  Ref<RigidBody> rb;
};

// The menu's display craft: constant speed, steering only.
class PlayerControllerMenu : public Behaviour {
 public:
  float rotationSpeed = 50.0f;
  float speed = 0.0f;
  Ref<Light> nightLight;

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  Ref<RigidBody> rb;
  float rotation = 0.0f;
};
