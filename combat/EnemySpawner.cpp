/*
 * Releases enemies in sessions, counting time only while the game manager's start flag is set.
 * Each session waits out a pause, then spawns one enemy per interval until its quota is used up;
 * the next frame resets the counters for another round.
 */
#include "combat/EnemySpawner.h"

#include "engine/Fields.h"
#include "modes/GameManager.h"
#include "names/GameNames.h"

void EnemySpawnerAndroid::onStart() {
  world().log().write("Initalized");
  currentSessionTime = timeBetweenSessions;
  currentT = spawnRate;
  spawnedSessionCount = maxEnemiesPerSession;
  gameManager = world().findWithTag(tags::GameManager)->getComponent<GameManagerAndroid>();
}

void EnemySpawnerAndroid::onFrame() {
  if (!gameManager->start) return;
  currentSessionTime -= world().clock().deltaTime();
  if (currentSessionTime > 0.0f) return;
  SpawnAlgorithm();
}

void EnemySpawnerAndroid::SpawnAlgorithm() {
  if (spawnedSessionCount <= 0) {
    currentSessionTime = timeBetweenSessions;
    currentT = spawnRate;
    spawnedSessionCount = maxEnemiesPerSession;
    return;
  }
  // This interval starts only after the pause, so with the defaults the first session's enemies
  // come about 12, 14 and 16 seconds in.
  currentT -= world().clock().deltaTime();
  if (currentT > 0.0f) return;
  world().instantiate(enemy, transform().position(), spawnRotation());
  currentT = spawnRate;
  spawnedSessionCount -= 1;
}

glm::quat EnemySpawnerAndroid::spawnRotation() const {
  glm::quat q = transform().rotation();
  glm::quat withoutX(q.w, 0.0f, q.y, q.z);
  float length = glm::length(withoutX);
  // A spawner turned by a half turn about x alone leaves nothing to keep; like every smaller
  // turn about x, that gives the plain rotation.
  if (!(length > 0.00001f)) return math::kIdentity;
  // Dropping x shortens the quaternion, so it is scaled back to unit length.
  return withoutX / length;
}

void EnemySpawnerAndroid::sceneFields(FieldTable& fields) const { fields.required("enemy", enemy); }
