#include "flight/ShipTilt.h"

#include "engine/Fields.h"
#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "names/GameNames.h"

namespace {

constexpr float kFlipFactor = -50.0f;  // right is negative

}  // namespace

void CraftBanking::onStart() { currentScene = world().activeSceneName(); }

void CraftBanking::onLateFrame() {
  float bank;
  if (menu) {
    bank = steering() * steeringFactor_;
  } else if (controller().turning) {
    // A flip leans harder; with no steering it still leans right.
    const float input = steering();
    bank = input == 0.0f ? kFlipFactor : input * kFlipFactor;
  } else {
    // In a play scene the body holds its bank while the game is paused or over. The menu scene
    // has no pause screen worth asking, so it is not read there.
    if (currentScene != scene_names::Home && (pauseManager->paused || pauseManager->gameOver)) return;
    bank = steering() * steeringFactor_;
  }
  tmp = glm::vec3(bank, 0.0f, 0.0f);
  transform().setLocalEulerAngles(tmp);
}

float ShipTiltAndroid::steering() const { return androidJoystick->Horizontal(); }

const CraftFlight& ShipTiltAndroid::controller() const { return *playerControllerAndroid; }

float ShipTilt::steering() const { return world().input().getAxisRaw("Horizontal"); }

const CraftFlight& ShipTilt::controller() const { return *playerController; }

// Chosen afresh at every read: the controller says which player this body belongs to.
float SplitShipTilt::steering() const {
  return world().input().getAxisRaw(splitPlayerController->playerOne ? "Horizontal1" : "Horizontal2");
}

const CraftFlight& SplitShipTilt::controller() const { return *splitPlayerController; }

void CraftBanking::sceneFields(FieldTable& fields) { fields.required("pauseManager", pauseManager, !menu); }

void ShipTiltAndroid::sceneFields(FieldTable& fields) {
  CraftBanking::sceneFields(fields);
  fields.required("playerControllerAndroid", playerControllerAndroid, !menu)
      .required("androidJoystick", androidJoystick);
}

void ShipTilt::sceneFields(FieldTable& fields) {
  CraftBanking::sceneFields(fields);
  fields.required("playerController", playerController, !menu);
}

void SplitShipTilt::sceneFields(FieldTable& fields) {
  CraftBanking::sceneFields(fields);
  fields.required("splitPlayerController", splitPlayerController);
}
