#include "flight/PlayerControllerAndroid.h"

#include "engine/Fields.h"
#include "names/GameNames.h"

namespace {

// Fraction of the way to the new heading per second of physics step.
constexpr float kSteerRate = 50.0f;
constexpr float kFullTank = 100.0f;
constexpr float kFlipDegrees = 180.0f;
constexpr float kFlipSeconds = 1.0f;
constexpr float kCooldownSeconds = 2.0f;

constexpr float kIdleFieldOfView = 60.0f;
constexpr float kPushedFieldOfView = 65.0f;
constexpr float kBoostFieldOfView = 70.0f;

}  // namespace

// ---- SteeredCraft

void SteeredCraft::flyForward(float dt) {
  rb->movePosition(rb->position() + transform().forward() * (speed * dt));
}

void SteeredCraft::steer(float yawDegrees, float dt) {
  glm::quat current = rb->rotation();
  // Multiplying on the right applies the yaw in the craft's own frame, not the world's.
  glm::quat target = current * math::euler(0.0f, yawDegrees, 0.0f);
  // With a step of 0.01 s the factor is 0.5, so half of the asked turn is made.
  rb->moveRotation(math::slerp(current, target, dt * kSteerRate));
}

void SteeredCraft::onPhysicsStep() {
  float dt = world().clock().fixedDeltaTime;
  flyForward(dt);
  steer(rotation * rotationSpeed * dt, dt);
}

void SteeredCraft::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(tags::darkSide)) nightLight->object().setActive(true);
}

void SteeredCraft::onTriggerExit(Collider& other) {
  if (other.object().compareTag(tags::darkSide)) nightLight->object().setActive(false);
}

// ---- BoostedCraft

void BoostedCraft::onStart() {
  rb = getComponent<RigidBody>();
  boostFuel = kFullTank;
  m_FieldOfView = kIdleFieldOfView;
  speed = idleSpeed;
}

void BoostedCraft::throttle(bool boost, float push) {
  // A full tank of 100 at a rate of 5 lasts about 20 seconds; once it is empty, a held boost falls
  // through to the push or idle case.
  if (boost && boostFuel > 0.0f) {
    m_FieldOfView = kBoostFieldOfView;
    speed = boostSpeed;
    // Not clamped: the last boosted frame can leave the tank slightly below 0.
    boostFuel = boostFuel - boostFuelRate * world().clock().deltaTime();
  } else if (push > 0.0f) {
    m_FieldOfView = kPushedFieldOfView;
    // With moveSpeed 10, a push of 0.6 flies at 6 and 1.5 at 15.
    speed = moveSpeed * push;
  } else {
    m_FieldOfView = kIdleFieldOfView;
    speed = idleSpeed;
  }
}

// ---- CraftFlight

void CraftFlight::onStart() {
  BoostedCraft::onStart();
  turning = false;
  t = 0.0f;
  tCool = 0.0f;
}

void CraftFlight::onPhysicsStep() {
  float dt = world().clock().fixedDeltaTime;
  flyForward(dt);
  if (turning) return;
  // At the default moveSpeed of 10 the factor is 1; at 20 the craft is asked to turn twice as
  // fast.
  steer(dt * (rotation * (rotationSpeed * (moveSpeed / 10.0f))), dt);
}

void CraftFlight::AddBoost(float amount) { boostFuel += amount; }

// After a flip, t stays at or above 1 until the cooldown wraps, and a flip requested before then
// is dropped here. The wait depends on where the clock stood: a flip begun at tCool 1.5 is
// followed by about half a second.
void CraftFlight::turnPlane() {
  float dt = world().clock().deltaTime();
  if (t < kFlipSeconds && turning) {
    // Half a turn over the flip, scaled by the stick; to the right with the stick centred.
    float m = rotation == 0.0f ? 1.0f : rotation;
    transform().rotate(math::kUp, kFlipDegrees * dt * m);
    t += dt;
  } else {
    // The cooldown clock also runs between flips and wraps every two seconds.
    turning = false;
    tCool += dt;
    if (tCool > kCooldownSeconds) {
      t = 0.0f;
      tCool = 0.0f;
    }
  }
}

void CraftFlight::askFlip() {
  if (world().clock().timeScale > 0.0f) turning = true;
}

// Called before throttle(), so a refill from 90 to 120 is cut to 100 before boosting drains it.
void CraftFlight::capFuel() {
  if (boostFuel > kFullTank) boostFuel = kFullTank;
}

void CraftFlight::easeFieldOfView() {
  Ref<Camera> camera = chaseCamera ? chaseCamera : world().mainCamera();
  // At 0.02 s a frame and smoothSpeed 5 the factor is 0.1: from 60 toward 70 the first frame gives
  // 61.
  camera->fieldOfView =
      math::lerp(camera->fieldOfView, m_FieldOfView, world().clock().deltaTime() * smoothSpeed);
}

// ---- PlayerControllerAndroid

void PlayerControllerAndroid::onStart() {
  CraftFlight::onStart();
  boosting = false;
}

void PlayerControllerAndroid::onFrame() {
  // Read before turnPlane(), which scales the flip by it.
  rotation = androidJoystick->Horizontal();
  turnPlane();
  capFuel();
  // A downward pull never slows the craft below idle.
  throttle(boosting, androidJoystick->Vertical());
  easeFieldOfView();
}

void PlayerControllerAndroid::Boost() {
  // As with the flip: a press while paused or over would only take effect as play goes on.
  if (world().clock().timeScale > 0.0f) boosting = !boosting;
}

void PlayerControllerAndroid::flip() { askFlip(); }

void SteeredCraft::sceneFields(FieldTable& fields) {
  fields.value("speed", speed).value("rotationSpeed", rotationSpeed).required("nightLight", nightLight);
}

void BoostedCraft::sceneFields(FieldTable& fields) {
  SteeredCraft::sceneFields(fields);
  fields.value("idleSpeed", idleSpeed)
      .value("moveSpeed", moveSpeed)
      .value("boostSpeed", boostSpeed)
      .value("boostFuelRate", boostFuelRate, kNotNegative);
}

void CraftFlight::sceneFields(FieldTable& fields) {
  BoostedCraft::sceneFields(fields);
  fields.value("smoothSpeed", smoothSpeed);
  fields.optional("chaseCamera", chaseCamera);  // else the main camera
}

void PlayerControllerAndroid::sceneFields(FieldTable& fields) {
  CraftFlight::sceneFields(fields);
  fields.required("androidJoystick", androidJoystick);
}
