#pragma once
// Brings enemy planes in timed sessions once the combat director has opened the game.

#include "engine/World.h"

class GameManagerAndroid;

class EnemySpawnerAndroid : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) const override;
  Template enemy;
  float spawnRate = 2.0f;
  int maxEnemiesPerSession = 3;
  float timeBetweenSessions = 10.0f;
  Ref<GameManagerAndroid> gameManager;

  void onStart() override;
  void onFrame() override;

  // The rotation given to a new enemy: the spawner's without its x component.
  glm::quat spawnRotation() const;

 private:
  void SpawnAlgorithm();

  float currentSessionTime = 0.0f;
  float currentT = 0.0f;
  int spawnedSessionCount = 0;
};
