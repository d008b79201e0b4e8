#pragma once
// The touch flight controller, and the flight law it shares with the keyboard controllers:
// the craft always moves along its nose, turns about its own up axis, can flip half round,
// and its night light follows the planet's night side.

#include "engine/World.h"
#include "flight/Joystick.h"

namespace flight {
// Physics-step move along the craft's nose and yaw eased in by slerp at factor dt * 50.
void flyForward(RigidBody& rb, const Transform& craft, float speed, float dt);
void yawTowards(RigidBody& rb, float yawDegrees, float dt);
// Lerps the main camera's field of view toward the target at factor dt * smoothSpeed.
void easeFieldOfView(World& world, float target, float smoothSpeed, float dt);
// Switches the night light on (entering) or off (leaving) a "darkSide" volume.
void followNightSide(const Ref<Light>& nightLight, const Collider& other, bool entering);
}  // namespace flight

// Shared by the touch, keyboard and split-screen controllers: fields, flip, move and steer.
class CraftFlight : public Behaviour {
 public:
  float speed = 0.0f;
  float idleSpeed = 5.0f;
  float moveSpeed = 10.0f;
  float boostSpeed = 15.0f;
  float boostFuel = 100.0f;
  float boostFuelRate = 5.0f;
  float rotationSpeed = 50.0f;
  float smoothSpeed = 5.0f;
  Ref<Light> nightLight;
  // Seconds into the current flip, and the cooldown accumulator.
  float t = 0.0f;
  float tCool = 0.0f;
  bool turning = false;

  void onStart() override;
  void onPhysicsStep() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  // No cap here: the next frame step caps the tank at 100.
  void AddBoost(float amount);
  // One frame of the flip or of its cooldown.
  void turnPlane();

 protected:
  void capFuel();
  void easeFieldOfView();

  float m_FieldOfView = 60.0f;
  float rotation = 0.0f;
  Ref<RigidBody> rb;
};

class PlayerControllerAndroid : public CraftFlight {
 public:
  Ref<Joystick> androidJoystick;
  // The boost toggle of the boost button; the race director clears it on an empty tank.
  bool boosting = false;

  void onStart() override;
  void onFrame() override;

  // Buttons of the touch interface.
  void Boost();
  void flip();
};
