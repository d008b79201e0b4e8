#include "modes/SpawnObjectivesOnSphere.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/PortableMath.h"

Sequence SpawnObjectivesOnSphere::spawnObjectives(Template objective) {
  // Measured from the origin, not the planet object: the planet's centre is the world origin.
  glm::vec3 place = world().random().onUnitSphere() * planetRadius;
  SceneObject& placed = world().instantiate(objective, place, math::kIdentity, &*parentObject);
  placed.transform().lookAt(planet->position(), math::kUp);
  co_await nextFrame();
}

void SpawnObjectivesOnSphere::onStart() {
  minObjectives = 1;
  maxObjectives = 1;
  // The opening disaster counts as the first wave.
  startSequence(spawnObjectives(objectiveLow));
  waveCount = waveCount + 1;
  currentLow = currentLow + 1;
  currentTotal = currentLow + currentMid + currentHigh;
}

void SpawnObjectivesOnSphere::onFrame() {
  timeSinceLastWave = timeSinceLastWave + world().clock().deltaTime();
  if (spawnRate < minSpawnRate) spawnRate = minSpawnRate;
  // At most one wave a frame: a long frame drops the time beyond the interval.
  if (timeSinceLastWave / spawnRate >= 1.0f) runWave();
  currentTotal = currentMid + currentLow + currentHigh;
  updateWarnings();
}

void SpawnObjectivesOnSphere::runWave() {
  currentWave = drawWaveSize();
  timeSinceLastWave = 0.0f;
  for (int i = 0; i < currentWave; ++i) placeRandomTier();
  waveCount = waveCount + 1;
  // May overshoot the floor (or go negative); the next frame raises it back.
  spawnRate = spawnRate - portable::pow(1.2f, static_cast<float>(waveCount));
  // The cap is tested before the increase, so the bound swings above the cap every other wave.
  if (maxObjectives > maxMaxObjectives)
    maxObjectives = maxMaxObjectives;
  else
    maxObjectives = maxObjectives + static_cast<int>(static_cast<float>(waveCount) / 2.5f);
  if (waveCount >= 10) minObjectives = 2;
}

int SpawnObjectivesOnSphere::drawWaveSize() {
  // A cap below the minimum must not shrink a wave under the minimum.
  if (minObjectives >= maxObjectives) return minObjectives;
  return world().random().rangeInt(minObjectives, maxObjectives);
}

void SpawnObjectivesOnSphere::placeRandomTier() {
  // Odds of 48, 36 and 11 in 95.
  int b = world().random().rangeInt(1, 96);
  if (b <= 48) {
    startSequence(spawnObjectives(objectiveLow));
    currentLow = currentLow + 1;
  } else if (b <= 84) {
    startSequence(spawnObjectives(objectiveMid));
    currentMid = currentMid + 1;
  } else {
    startSequence(spawnObjectives(objectiveHigh));
    currentHigh = currentHigh + 1;
  }
}

void SpawnObjectivesOnSphere::updateWarnings() {
  if (currentTotal >= 1) {
    warningIcons->setActive(true);
    Warnings->text = "WARNING: Disasters Emerge! \n Disasters: \n\t- " + std::to_string(currentLow) +
                     " Low Tier. \n \t- " + std::to_string(currentMid) + " Mid Tier. \n \t- " +
                     std::to_string(currentHigh) +
                     " High Tier. \n Total Diasters: " + std::to_string(currentTotal) + ".";
  } else if (currentTotal == 0) {
    warningIcons->setActive(false);
    int secondsLeft = static_cast<int>(std::trunc(spawnRate - timeSinceLastWave));
    Warnings->text =
        "CONGRATS: No Diasasters Present! \n Disasters Imminent: \n\t T-: " + std::to_string(secondsLeft) +
        " Seconds. \n Be Alert! ";
  }
}

void SpawnObjectivesOnSphere::sceneFields(FieldTable& fields) {
  fields.value("maxObjectives", maxObjectives, kNotNegative)
      .value("maxMaxObjectives", maxMaxObjectives, kNotNegative)
      .value("minObjectives", minObjectives, kNotNegative)
      .value("spawnRate", spawnRate, kNotNegative)
      .value("minSpawnRate", minSpawnRate, kNotNegative)
      .required("objectiveHigh", objectiveHigh)
      .required("objectiveMid", objectiveMid)
      .required("objectiveLow", objectiveLow)
      .required("parentObject", parentObject)
      .required("planet", planet)
      .required("warningIcons", warningIcons)
      .required("Warnings", Warnings);
}
