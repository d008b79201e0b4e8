#pragma once
// Craft banking: the visible body (a child of the flying craft) leans into turns and harder in a
// flip. The flying craft itself only yaws; the bank is purely the body's local rotation.

#include <string>

#include "engine/World.h"

class Joystick;
class PauseManager;
class PlayerControllerAndroid;
class PlayerController;
class SplitPlayerController;

// Touch member: banks with the on-screen stick.
class ShipTiltAndroid : public Behaviour {
 public:
  glm::vec3 tmp{0.0f};  // the bank last applied, as local Euler angles (bank, 0, 0)
  Ref<PauseManager> pauseManager;
  Ref<PlayerControllerAndroid> playerControllerAndroid;
  Ref<Joystick> androidJoystick;
  bool menu = false;  // a display craft: follows the stick and reads nothing else

  void onStart() override;
  void onLateFrame() override;

 private:
  std::string currentScene;
};

// Keyboard member: banks with the raw "Horizontal" axis.
class ShipTilt : public Behaviour {
 public:
  glm::vec3 tmp{0.0f};
  Ref<PauseManager> pauseManager;
  Ref<PlayerController> playerController;
  bool menu = false;

  void onStart() override;
  void onLateFrame() override;

 private:
  std::string currentScene;
};

// Split-screen member: banks with "Horizontal1" for player one, "Horizontal2" for player two.
class SplitShipTilt : public Behaviour {
 public:
  glm::vec3 tmp{0.0f};
  Ref<PauseManager> pauseManager;
  Ref<SplitPlayerController> splitPlayerController;
  bool menu = false;

  void onStart() override;
  void onLateFrame() override;

 private:
  float input() const;
  std::string currentScene;
};
