#include "flight/PlayerControllerAndroid.h"

namespace {

// Fraction of the way to the new heading per second of physics step.
constexpr float kSteerRate = 50.0f;
constexpr float kFullTank = 100.0f;
constexpr float kFlipDegrees = 180.0f;
constexpr float kFlipSeconds = 1.0f;
constexpr float kCooldownSeconds = 2.0f;

}  // namespace

namespace flight {

void flyForward(RigidBody& rb, const Transform& craft, float speed, float dt) {
  rb.movePosition(rb.position() + craft.forward() * (speed * dt));
}

void yawTowards(RigidBody& rb, float yawDegrees, float dt) {
  glm::quat current = rb.rotation();
  glm::quat target = current * math::euler(0.0f, yawDegrees, 0.0f);
  rb.moveRotation(math::slerp(current, target, dt * kSteerRate));
}

void easeFieldOfView(World& world, float target, float smoothSpeed, float dt) {
  Ref<Camera> camera = world.mainCamera();
  camera->fieldOfView = math::lerp(camera->fieldOfView, target, dt * smoothSpeed);
}

void followNightSide(const Ref<Light>& nightLight, const Collider& other, bool entering) {
  if (other.object().compareTag("darkSide")) nightLight->object().setActive(entering);
}

}  // namespace flight

// ---- CraftFlight

void CraftFlight::onStart() {
  rb = getComponent<RigidBody>();
  boostFuel = kFullTank;
  m_FieldOfView = 60.0f;
  turning = false;
  speed = idleSpeed;
  t = 0.0f;
  tCool = 0.0f;
}

void CraftFlight::onPhysicsStep() {
  float dt = world().clock().fixedDeltaTime;
  flight::flyForward(*rb, transform(), speed, dt);
  // No steering during a flip.
  if (turning) return;
  float yaw = dt * (rotation * (rotationSpeed * (moveSpeed / 10.0f)));
  flight::yawTowards(*rb, yaw, dt);
}

void CraftFlight::onTriggerEnter(Collider& other) { flight::followNightSide(nightLight, other, true); }

void CraftFlight::onTriggerExit(Collider& other) { flight::followNightSide(nightLight, other, false); }

void CraftFlight::AddBoost(float amount) { boostFuel += amount; }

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

void CraftFlight::capFuel() {
  if (boostFuel > kFullTank) boostFuel = kFullTank;
}

void CraftFlight::easeFieldOfView() {
  flight::easeFieldOfView(world(), m_FieldOfView, smoothSpeed, world().clock().deltaTime());
}

// ---- PlayerControllerAndroid

void PlayerControllerAndroid::onStart() {
  CraftFlight::onStart();
  boosting = false;
}

void PlayerControllerAndroid::onFrame() {
  rotation = androidJoystick->Horizontal();
  turnPlane();
  capFuel();
  if (boosting && boostFuel > 0.0f) {
    m_FieldOfView = 70.0f;
    speed = boostSpeed;
    boostFuel = boostFuel - boostFuelRate * world().clock().deltaTime();
  } else if (androidJoystick->Vertical() > 0.0f) {
    m_FieldOfView = 65.0f;
    speed = moveSpeed * androidJoystick->Vertical();
  } else {
    m_FieldOfView = 60.0f;
    speed = idleSpeed;
  }
  easeFieldOfView();
}

void PlayerControllerAndroid::Boost() { boosting = !boosting; }

void PlayerControllerAndroid::flip() { turning = true; }
