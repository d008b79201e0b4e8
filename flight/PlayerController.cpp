#include "flight/PlayerController.h"

namespace {

// A held speed key pushes the throttle by exactly one: moveSpeed, unscaled.
float keyPush(bool held) { return held ? 1.0f : 0.0f; }

}  // namespace

// ---- PlayerController

void PlayerController::onFrame() {
  Input& input = world().input();
  rotation = input.getAxisRaw("Horizontal");
  capFuel();
  if (input.getKeyDown(Key::F)) askFlip();
  turnPlane();
  // The boost lasts only while the key is held; there is no toggle.
  throttle(input.getKey(Key::LeftShift), keyPush(input.getKey(Key::W)));
  easeFieldOfView();
}

// ---- SplitPlayerController

const char* SplitPlayerController::steeringAxis() const { return playerOne ? "Horizontal1" : "Horizontal2"; }
Key SplitPlayerController::flipKey() const { return playerOne ? Key::F : Key::Period; }
Key SplitPlayerController::boostKey() const { return playerOne ? Key::LeftShift : Key::Slash; }
Key SplitPlayerController::speedKey() const { return playerOne ? Key::W : Key::Up; }

void SplitPlayerController::onFrame() {
  Input& input = world().input();
  rotation = input.getAxisRaw(steeringAxis());
  capFuel();
  // Held, not pressed: a held key starts a new flip as soon as each cooldown ends.
  if (input.getKey(flipKey())) askFlip();
  turnPlane();
  throttle(input.getKey(boostKey()), keyPush(input.getKey(speedKey())));
  easeFieldOfView();
}

// ---- PlayerControllerSimplify

void PlayerControllerSimplify::onFrame() {
  Input& input = world().input();
  rotation = input.getAxisRaw("Horizontal");
  throttle(input.getKey(Key::LeftShift), keyPush(input.getKey(Key::W)));
  // No easing here: the camera takes the new angle at once.
  world().mainCamera()->fieldOfView = m_FieldOfView;
}

// ---- PlayerControllerMenu

void PlayerControllerMenu::onStart() {
  rb = getComponent<RigidBody>();
  // The menu comes in with the clock stopped by the leave transition of a play scene.
  world().clock().timeScale = 1.0f;
}

void PlayerControllerMenu::onFrame() { rotation = world().input().getAxisRaw("Horizontal"); }
