#include "flight/ShipTilt.h"

#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "menu/PauseManager.h"

namespace {

constexpr float kTouchFactor = -30.0f;  // right is negative
constexpr float kKeyFactor = -25.0f;
constexpr float kFlipFactor = -50.0f;
constexpr const char* kMenuScene = "Home";

// A flip leans harder; with the stick centred it still leans right.
float flipBank(float input) { return input == 0.0f ? kFlipFactor : input * kFlipFactor; }

// In a play scene the body holds its bank while the game is paused or over. The menu scene has
// no pause screen worth asking, so it is not read there.
bool frozen(const std::string& currentScene, const Ref<PauseManager>& pauseManager) {
  return currentScene != kMenuScene && (pauseManager->paused || pauseManager->gameOver);
}

void applyBank(Transform& body, glm::vec3& tmp, float bank) {
  tmp = glm::vec3(bank, 0.0f, 0.0f);
  body.setLocalEulerAngles(tmp);
}

}  // namespace

void ShipTiltAndroid::onStart() { currentScene = world().activeSceneName(); }

void ShipTiltAndroid::onLateFrame() {
  float bank;
  if (menu) {
    bank = androidJoystick->Horizontal() * kTouchFactor;
  } else if (playerControllerAndroid->turning) {
    bank = flipBank(androidJoystick->Horizontal());
  } else {
    if (frozen(currentScene, pauseManager)) return;
    bank = androidJoystick->Horizontal() * kTouchFactor;
  }
  applyBank(transform(), tmp, bank);
}

void ShipTilt::onStart() { currentScene = world().activeSceneName(); }

void ShipTilt::onLateFrame() {
  const float input = world().input().getAxisRaw("Horizontal");
  float bank;
  if (menu) {
    bank = input * kKeyFactor;
  } else if (playerController->turning) {
    bank = flipBank(input);
  } else {
    if (frozen(currentScene, pauseManager)) return;
    bank = input * kKeyFactor;
  }
  applyBank(transform(), tmp, bank);
}

void SplitShipTilt::onStart() { currentScene = world().activeSceneName(); }

float SplitShipTilt::input() const {
  return world().input().getAxisRaw(splitPlayerController->playerOne ? "Horizontal1" : "Horizontal2");
}

void SplitShipTilt::onLateFrame() {
  float bank;
  if (menu) {
    bank = input() * kKeyFactor;
  } else if (splitPlayerController->turning) {
    bank = flipBank(input());
  } else {
    if (frozen(currentScene, pauseManager)) return;
    bank = input() * kKeyFactor;
  }
  applyBank(transform(), tmp, bank);
}
