#include "gravity/FauxGravity.h"

namespace {

constexpr float kPushForce = 10.0f;
// Fraction of the way upright per second of physics step; 0.02 s steps right a body at once.
constexpr float kUprightRate = 50.0f;

}  // namespace

Ref<FauxGravityAttractor> FauxGravityAttractor::instance;
Ref<FauxGravityAttractorTest> FauxGravityAttractorTest::instance;

// ---- PlanetAttractor

void PlanetAttractor::onCreate() { col = getComponent<SphereCollider>(); }

glm::vec3 PlanetAttractor::outwardOf(const RigidBody& body) const {
  return math::normalizeSafe(body.position() - transform().position());
}

glm::vec3 PlanetAttractor::surfacePointOf(const RigidBody& body) const {
  // Only the x scale counts, and the planet's centre is the world origin.
  float radius = transform().localScale.x * col->radius;
  return outwardOf(body) * radius;
}

void PlanetAttractor::RotateBody(RigidBody& body) {
  glm::vec3 outward = outwardOf(body);
  glm::vec3 up = body.object().transform().up();
  glm::quat current = body.rotation();
  // Corrected about world axes, after the current rotation.
  glm::quat target = math::fromToRotation(up, outward) * current;
  body.moveRotation(math::slerp(current, target, world().clock().fixedDeltaTime * kUprightRate));
}

// ---- FauxGravityAttractor

void FauxGravityAttractor::onCreate() {
  instance = *this;
  PlanetAttractor::onCreate();
}

void FauxGravityAttractor::pushOutward(RigidBody& body, glm::vec3 outward) {
  body.addForce(outward * kPushForce);
  world().log().write("Gravity if");
}

void FauxGravityAttractor::Attract(RigidBody& body) {
  glm::vec3 outward = outwardOf(body);
  body.addForce(outward * gravity);
  if (push) pushOutward(body, outward);
  world().log().write(push ? "True" : "False");
  RotateBody(body);
}

void FauxGravityAttractor::PlaceOnSurface(RigidBody& body) {
  body.movePosition(surfacePointOf(body));
  // Outward from where the body now is.
  if (push) pushOutward(body, outwardOf(body));
  RotateBody(body);
}

// ---- FauxGravityAttractorTest

void FauxGravityAttractorTest::onCreate() {
  instance = *this;
  PlanetAttractor::onCreate();
}

void FauxGravityAttractorTest::Attract(RigidBody& body) {
  body.addForce(outwardOf(body) * gravity);
  RotateBody(body);
}

void FauxGravityAttractorTest::PlaceOnSurface(RigidBody& body) {
  body.movePosition(surfacePointOf(body));
  RotateBody(body);
}
