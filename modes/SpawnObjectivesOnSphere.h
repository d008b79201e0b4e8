#pragma once
// Disasters breaking out over the planet in waves that come faster and grow larger.

#include <string>

#include "engine/World.h"

class SpawnObjectivesOnSphere : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  int maxObjectives = 0;
  int maxMaxObjectives = 0;
  int minObjectives = 0;
  float spawnRate = 0.0f;
  float minSpawnRate = 0.0f;
  Template objectiveHigh;
  int currentHigh = 0;
  Template objectiveMid;
  int currentMid = 0;
  Template objectiveLow;
  int currentLow = 0;
  int currentTotal = 0;
  float planetRadius = 0.0f;

 private:
  int currentWave = 0;

 public:
  int waveCount = 0;
  float timeSinceLastWave = 0.0f;
  Ref<Transform> parentObject;
  Ref<Transform> planet;
  Ref<SceneObject> warningIcons;
  Ref<TextLabel> Warnings;

  void onStart() override;
  void onFrame() override;

  // Places one objective at a random point of the planet, facing its centre.
  Sequence spawnObjectives(Template objective);

  // Objectives drawn for the latest wave.
  int lastWaveSize() const { return currentWave; }

 private:
  void runWave();
  int drawWaveSize();
  void placeRandomTier();
  void updateWarnings();
};
