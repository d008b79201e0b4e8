#pragma once
// One objective at a time at a random point of the planet (capture zones in combat, targets in
// the race), the capture zone itself, and the bobbing objective marker.

#include "engine/World.h"

class GameManagerAndroid;

class SpawnTarget : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  int wave = 0;
  bool inProgress = false;
  bool started = false;
  Ref<TextLabel> centerText;
  Template target;
  float planetRadius = 0.0f;
  Ref<Transform> planet;

  void onStart() override;
  void onFrame() override;
  // Places the next objective unless one is still in progress.
  void spawnTarget();

 private:
  Sequence startGame();
  Sequence newWave();
};

class ZoneObjective : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float captureTime = 5.0f;

  void onStart() override;
  void onFrame() override;
  // The share of the capture done so far (kept at a half once half is done), 0 to 1.
  float captured() const { return captureTime > 0.0f ? 1.0f - currentTimeing / captureTime : 0.0f; }
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  void Finished();

  Ref<SpawnTarget> sMan;
  Ref<GameManagerAndroid> gMan;
  bool inZone = false;
  float currentTimeing = 0.0f;
  float checkpoint = 0.0f;
};

class objectiveIndicatorFunction : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float floatStrength = 1.0f;

  void onStart() override;
  void onFrame() override;

 private:
  float originalY = 0.0f;
};
