#pragma once
// The touch flight controller, and the flight law it shares with the keyboard controllers:
// the craft always moves along its nose, turns about its own up axis, can flip half round,
// and its night light follows the planet's night side.

#include "engine/World.h"
#include "flight/Joystick.h"

// Every flight controller: each physics step the craft moves along its nose at `speed` and eases
// round its own up axis; its night light is on while it is inside a "darkSide" volume.
class SteeredCraft : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float speed = 0.0f;
  // Degrees a second per unit of steering input.
  float rotationSpeed = 50.0f;
  Ref<Light> nightLight;

  // The plain law: `rotation` x `rotationSpeed` degrees a second, never suspended.
  void onPhysicsStep() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 protected:
  void flyForward(float dt);
  // Eases toward a turn of `yawDegrees` about the craft's own up axis at factor dt * 50.
  void steer(float yawDegrees, float dt);

  // The steering input read by the last frame step.
  float rotation = 0.0f;
  Ref<RigidBody> rb;
};

// The controllers with a boost tank: boost, a pushed throttle, or idle.
class BoostedCraft : public SteeredCraft {
 public:
  void sceneFields(FieldTable& fields) override;
  float idleSpeed = 5.0f;
  float moveSpeed = 10.0f;
  float boostSpeed = 15.0f;
  // 100 is full.
  float boostFuel = 100.0f;
  float boostFuelRate = 5.0f;

  void onStart() override;

 protected:
  // Boosts while asked and the tank is above 0; otherwise flies at moveSpeed x `push` while the
  // throttle is pushed (above 0), else at idleSpeed. Sets the field of view to aim for.
  void throttle(bool boost, float push);

  float m_FieldOfView = 60.0f;
};

// Shared by the touch, keyboard and split-screen controllers: the flip, the fuel cap, the eased
// field of view and a turn rate that follows moveSpeed.
class CraftFlight : public BoostedCraft {
 public:
  void sceneFields(FieldTable& fields) override;
  float smoothSpeed = 5.0f;
  // The camera whose field of view follows this craft's speed: the main camera unless the scene
  // gives the craft its own (each split-screen player has one).
  Ref<Camera> chaseCamera;
  // Seconds into the current flip, and the cooldown accumulator.
  float t = 0.0f;
  float tCool = 0.0f;
  bool turning = false;

  void onStart() override;
  // No steering during a flip.
  void onPhysicsStep() override;

  // No cap here: the next frame step caps the tank at 100.
  void AddBoost(float amount);
  // One frame of the flip or of its cooldown.
  void turnPlane();

 protected:
  // A flip asked for while the game is paused or over is dropped, not kept for the moment play
  // goes on (the pause screen takes no flip).
  void askFlip();
  void capFuel();
  void easeFieldOfView();
};

class PlayerControllerAndroid : public CraftFlight {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<Joystick> androidJoystick;
  // The boost toggle of the boost button; the race director clears it on an empty tank.
  bool boosting = false;

  void onStart() override;
  void onFrame() override;

  // Buttons of the touch interface.
  void Boost();
  void flip();
};
