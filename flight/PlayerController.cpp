#include "flight/PlayerController.h"

namespace {

void simpleBoostOrCruise(World& world, bool boostHeld, bool speedHeld, float& boostFuel, float boostFuelRate,
                         float boostSpeed, float moveSpeed, float idleSpeed, float& speed,
                         float& fieldOfView) {
  if (boostHeld && boostFuel > 0.0f) {
    fieldOfView = 70.0f;
    speed = boostSpeed;
    boostFuel -= boostFuelRate * world.clock().deltaTime();
  } else if (speedHeld) {
    fieldOfView = 65.0f;
    speed = moveSpeed;
  } else {
    fieldOfView = 60.0f;
    speed = idleSpeed;
  }
}

// The reduced steering law: rotationSpeed degrees a second per unit of axis, never suspended.
void flySimply(RigidBody& rb, const Transform& craft, float speed, float rotation, float rotationSpeed,
               float dt) {
  flight::flyForward(rb, craft, speed, dt);
  flight::yawTowards(rb, rotation * rotationSpeed * dt, dt);
}

}  // namespace

// ---- PlayerController

void PlayerController::onFrame() {
  Input& input = world().input();
  rotation = input.getAxisRaw("Horizontal");
  capFuel();
  if (input.getKeyDown(Key::F)) turning = true;
  turnPlane();
  simpleBoostOrCruise(world(), input.getKey(Key::LeftShift), input.getKey(Key::W), boostFuel, boostFuelRate,
                      boostSpeed, moveSpeed, idleSpeed, speed, m_FieldOfView);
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
  if (input.getKey(flipKey())) turning = true;
  turnPlane();
  simpleBoostOrCruise(world(), input.getKey(boostKey()), input.getKey(speedKey()), boostFuel, boostFuelRate,
                      boostSpeed, moveSpeed, idleSpeed, speed, m_FieldOfView);
  easeFieldOfView();
}

// ---- PlayerControllerSimplify

void PlayerControllerSimplify::onStart() {
  rb = getComponent<RigidBody>();
  boostFuel = 100.0f;
  m_FieldOfView = 60.0f;
  speed = idleSpeed;
}

void PlayerControllerSimplify::onFrame() {
  Input& input = world().input();
  rotation = input.getAxisRaw("Horizontal");
  simpleBoostOrCruise(world(), input.getKey(Key::LeftShift), input.getKey(Key::W), boostFuel, boostFuelRate,
                      boostSpeed, moveSpeed, idleSpeed, speed, m_FieldOfView);
  // No easing here: the camera takes the new angle at once.
  world().mainCamera()->fieldOfView = m_FieldOfView;
}

void PlayerControllerSimplify::onPhysicsStep() {
  flySimply(*rb, transform(), speed, rotation, rotationSpeed, world().clock().fixedDeltaTime);
}

void PlayerControllerSimplify::onTriggerEnter(Collider& other) {
  flight::followNightSide(nightLight, other, true);
}

void PlayerControllerSimplify::onTriggerExit(Collider& other) {
  flight::followNightSide(nightLight, other, false);
}

// ---- PlayerControllerMenu

void PlayerControllerMenu::onStart() {
  rb = getComponent<RigidBody>();
  world().clock().timeScale = 1.0f;
}

void PlayerControllerMenu::onFrame() { rotation = world().input().getAxisRaw("Horizontal"); }

void PlayerControllerMenu::onPhysicsStep() {
  flySimply(*rb, transform(), speed, rotation, rotationSpeed, world().clock().fixedDeltaTime);
}

void PlayerControllerMenu::onTriggerEnter(Collider& other) {
  flight::followNightSide(nightLight, other, true);
}

void PlayerControllerMenu::onTriggerExit(Collider& other) {
  flight::followNightSide(nightLight, other, false);
}
