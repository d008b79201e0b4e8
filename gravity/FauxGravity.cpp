#include "gravity/FauxGravity.h"

namespace {

constexpr float kPushForce = 10.0f;
// Fraction of the way upright per second of physics step; 0.02 s steps right a body at once.
constexpr float kUprightRate = 50.0f;

glm::vec3 outwardFrom(const Transform& planet, const RigidBody& body) {
  return math::normalizeSafe(body.position() - planet.position());
}

float surfaceRadius(const Transform& planet, const SphereCollider& collider) {
  return planet.localScale.x * collider.radius;
}

// Swings the body's up axis toward the outward direction, keeping its heading.
void turnUpright(const Transform& planet, RigidBody& body, float physicsDelta) {
  glm::vec3 outward = outwardFrom(planet, body);
  glm::vec3 up = body.object().transform().up();
  glm::quat current = body.rotation();
  glm::quat target = math::fromToRotation(up, outward) * current;
  body.moveRotation(math::slerp(current, target, physicsDelta * kUprightRate));
}

}  // namespace

Ref<FauxGravityAttractor> FauxGravityAttractor::instance;
Ref<FauxGravityAttractorTest> FauxGravityAttractorTest::instance;

// ---- FauxGravityAttractor

void FauxGravityAttractor::onCreate() {
  instance = *this;
  col = getComponent<SphereCollider>();
}

glm::vec3 FauxGravityAttractor::outwardOf(const RigidBody& body) const {
  return outwardFrom(transform(), body);
}

void FauxGravityAttractor::Attract(RigidBody& body) {
  glm::vec3 outward = outwardOf(body);
  body.addForce(outward * gravity);
  if (push) {
    body.addForce(outward * kPushForce);
    world().log().write("Gravity if");
  }
  world().log().write(push ? "True" : "False");
  RotateBody(body);
}

void FauxGravityAttractor::PlaceOnSurface(RigidBody& body) {
  // Measured from the world origin: the planet's centre.
  body.movePosition(outwardOf(body) * surfaceRadius(transform(), *col));
  if (push) {
    body.addForce(outwardOf(body) * kPushForce);
    world().log().write("Gravity if");
  }
  RotateBody(body);
}

void FauxGravityAttractor::RotateBody(RigidBody& body) {
  turnUpright(transform(), body, world().clock().fixedDeltaTime);
}

// ---- FauxGravityBody

void FauxGravityBody::onStart() {
  rb = getComponent<RigidBody>();
  attractor = FauxGravityAttractor::instance;
}

void FauxGravityBody::onPhysicsStep() {
  if (placeOnSurface)
    attractor->PlaceOnSurface(*rb);
  else
    attractor->Attract(*rb);
}

// ---- FauxGravityAttractorTest

void FauxGravityAttractorTest::onCreate() {
  instance = *this;
  col = getComponent<SphereCollider>();
}

glm::vec3 FauxGravityAttractorTest::outwardOf(const RigidBody& body) const {
  return outwardFrom(transform(), body);
}

void FauxGravityAttractorTest::Attract(RigidBody& body) {
  body.addForce(outwardOf(body) * gravity);
  RotateBody(body);
}

void FauxGravityAttractorTest::PlaceOnSurface(RigidBody& body) {
  body.movePosition(outwardOf(body) * surfaceRadius(transform(), *col));
  RotateBody(body);
}

void FauxGravityAttractorTest::RotateBody(RigidBody& body) {
  turnUpright(transform(), body, world().clock().fixedDeltaTime);
}

// ---- FauxGravityBodyTest

void FauxGravityBodyTest::onStart() {
  rb = getComponent<RigidBody>();
  attractor = FauxGravityAttractorTest::instance;
}

void FauxGravityBodyTest::onPhysicsStep() {
  if (placeOnSurface)
    attractor->PlaceOnSurface(*rb);
  else
    attractor->Attract(*rb);
}
