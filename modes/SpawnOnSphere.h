#pragma once
// Buildings scattered over the planet when the scene starts.

#include "engine/World.h"

class SpawnOnSphere : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<Transform> planet;
  Ref<Transform> parentObject;
  Template tallBuildings;
  Template midBuildings;
  Template shortBuildings;
  int numTallBuildingsMin = 5;
  int numTallBuildingsMax = 15;
  int numMidBuildingsMin = 10;
  int numMidBuildingsMax = 20;
  int numShortBuildingsMin = 15;
  int numShortBuildingsMax = 25;
  float planetRadius = 0.0f;

  void onStart() override;

  // Places between min (included) and max (excluded) copies of a building.
  Sequence spawnObjects(int min, int max, Template structures);
};
