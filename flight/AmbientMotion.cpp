#include "flight/AmbientMotion.h"

#include "engine/Fields.h"
#include "gravity/FauxGravity.h"
#include "names/GameNames.h"

namespace {

constexpr float kPlanetSpinRate = 2.0f;    // degrees a second
constexpr float kPropellerRate = 1000.0f;  // degrees a second
constexpr float kGrowthRate = 0.5f;        // y scale a second
constexpr float kGrownHeight = 3.5f;

}  // namespace

void Planetspin::onPhysicsStep() {
  transform().rotate(math::kRight, kPlanetSpinRate * world().clock().fixedDeltaTime);
}

void PropRotation::onPhysicsStep() {
  transform().rotate(math::kRight, kPropellerRate * world().clock().fixedDeltaTime);
}

void UpDetection::onStart() { grown = false; }

void UpDetection::onFrame() {
  if (!grown) transform().localScale.y += kGrowthRate * world().clock().deltaTime();
  if (transform().localScale.y >= kGrownHeight) grown = true;
  // Grown once and for all: later frames have nothing to do (a planet of disasters has thousands).
  if (grown) stopFrames();
}

void PlayerElevationScript::onTriggerEnter(Collider& other) {
  bool onPlanet = other.object().compareTag(tags::PlanetGeometry);
  // Assigned on entry only, so leaving a volume keeps the last value.
  planet->getComponent<FauxGravityAttractor>()->push = onPlanet;
}

void PlayerElevationScript::sceneFields(FieldTable& fields) { fields.required("planet", planet); }
