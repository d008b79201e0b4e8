#pragma once
// Craft banking: the visible body (a child of the flying craft) leans into turns and harder in a
// flip. The flying craft itself only yaws; the bank is purely the body's local rotation.

#include <string>

#include "engine/World.h"
#include "flight/PauseState.h"

class CraftFlight;
class Joystick;
class PlayerControllerAndroid;
class PlayerController;
class SplitPlayerController;

// The bank rule every member follows; the members differ in their steering input, its factor in
// normal flight, and the controller whose flip they watch.
class CraftBanking : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  glm::vec3 tmp{0.0f};           // the bank last applied, as local Euler angles (bank, 0, 0)
  Ref<PauseState> pauseManager;  // the pause screen
  bool menu = false;             // a display craft: follows the input and reads nothing else

  void onStart() override;
  void onLateFrame() override;

 protected:
  explicit CraftBanking(float steeringFactor) : steeringFactor_(steeringFactor) {}

  virtual float steering() const = 0;
  virtual const CraftFlight& controller() const = 0;

 private:
  float steeringFactor_;
  std::string currentScene;
};

// Touch member: banks with the on-screen stick.
class ShipTiltAndroid : public CraftBanking {
 public:
  void sceneFields(FieldTable& fields) override;
  ShipTiltAndroid() : CraftBanking(-30.0f) {}

  Ref<PlayerControllerAndroid> playerControllerAndroid;
  Ref<Joystick> androidJoystick;

 protected:
  float steering() const override;
  const CraftFlight& controller() const override;
};

// Keyboard member: banks with the raw "Horizontal" axis.
class ShipTilt : public CraftBanking {
 public:
  void sceneFields(FieldTable& fields) override;
  ShipTilt() : CraftBanking(-25.0f) {}

  Ref<PlayerController> playerController;

 protected:
  float steering() const override;
  const CraftFlight& controller() const override;
};

// Split-screen member: banks with "Horizontal1" for player one, "Horizontal2" for player two.
class SplitShipTilt : public CraftBanking {
 public:
  void sceneFields(FieldTable& fields) override;
  SplitShipTilt() : CraftBanking(-25.0f) {}

  Ref<SplitPlayerController> splitPlayerController;

 protected:
  float steering() const override;
  const CraftFlight& controller() const override;
};
