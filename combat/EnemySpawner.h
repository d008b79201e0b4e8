#pragma once
// Brings enemy planes in timed sessions once the combat director has opened the game.

#include "engine/World.h"

class GameManagerAndroid;

class EnemySpawnerAndroid : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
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

// Keeps the spawner it sits on out of the craft's way: at the start step and whenever the craft
// comes within `keepAway`, it moves to a point of the game's random draw at its altitude that is
// at least that far from the craft, facing a random way along the planet. So planes never appear
// on top of the craft, and each seed brings them from its own places.
class SpawnPoint : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float altitude = 51.5f;  // distance from the planet's centre
  float keepAway = 40.0f;  // world units from the craft

  void onStart() override;
  void onFrame() override;

 private:
  void moveAway(glm::vec3 craft);
  Ref<SceneObject> craft_;
};
