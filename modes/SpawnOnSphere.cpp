#include "modes/SpawnOnSphere.h"

#include "engine/Fields.h"
void SpawnOnSphere::onStart() {
  // Each sequence places all of its buildings in its first step, so everything stands by now.
  startSequence(spawnObjects(numShortBuildingsMin, numShortBuildingsMax, shortBuildings));
  startSequence(spawnObjects(numTallBuildingsMin, numTallBuildingsMax, tallBuildings));
  startSequence(spawnObjects(numMidBuildingsMin, numMidBuildingsMax, midBuildings));
}

Sequence SpawnOnSphere::spawnObjects(int min, int max, Template structures) {
  int count = world().random().rangeInt(min, max);
  for (int i = 0; i < count; ++i) {
    // Measured from the origin, not the planet object: the planet's centre is the world origin.
    glm::vec3 place = world().random().onUnitSphere() * planetRadius;
    SceneObject& building = world().instantiate(structures, place, math::kIdentity, &*parentObject);
    Transform& pose = building.transform();
    pose.lookAt(planet->position(), math::kUp);
    // Roll is applied first, so a new z turns the building about the line to the planet's centre.
    glm::vec3 angles = pose.eulerAngles();
    pose.setEulerAngles({angles.x, angles.y, world().random().rangeFloat(0.0f, 360.0f)});
  }
  co_await nextFrame();
}

void SpawnOnSphere::sceneFields(FieldTable& fields) {
  fields.value("numTallBuildingsMin", numTallBuildingsMin, kNotNegative)
      .value("numTallBuildingsMax", numTallBuildingsMax, kNotNegative)
      .value("numMidBuildingsMin", numMidBuildingsMin, kNotNegative)
      .value("numMidBuildingsMax", numMidBuildingsMax, kNotNegative)
      .value("numShortBuildingsMin", numShortBuildingsMin, kNotNegative)
      .value("numShortBuildingsMax", numShortBuildingsMax, kNotNegative)
      .required("planet", planet)
      .required("parentObject", parentObject)
      .required("tallBuildings", tallBuildings)
      .required("midBuildings", midBuildings)
      .required("shortBuildings", shortBuildings);
}
