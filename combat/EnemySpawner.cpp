/*
 * Brings in planes by timed sessions and chooses where they appear. EnemySpawnerAndroid waits for
 * gameManager->start, then runs one countdown between sessions and, within a session, another
 * between planes. With the defaults, planes come about 12, 14 and 16 s after the start, and the
 * next session's first at about 28 s. SpawnPoint moves the transform those planes are copied at to
 * a random place on a sphere round the origin.
 */
#include "combat/EnemySpawner.h"

#include <algorithm>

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
  // currentSessionTime stays at or below zero throughout a session, so the frame after the last
  // plane lands here and starts the long wait again.
  if (spawnedSessionCount <= 0) {
    currentSessionTime = timeBetweenSessions;
    currentT = spawnRate;
    spawnedSessionCount = maxEnemiesPerSession;
    return;
  }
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
  // Dividing makes it a unit quaternion again: (0.5, 0.5, 0.5, 0.5) loses x, has length 0.866 and
  // becomes about (0.577, 0, 0.577, 0.577).
  return withoutX / length;
}

// ---- SpawnPoint

void SpawnPoint::sceneFields(FieldTable& fields) {
  // The lower bound keeps the division by keepAway in moveAway's score clear of zero.
  fields.value("keepAway", keepAway, ValueRange{0.01, std::numeric_limits<double>::infinity()});
}

void SpawnPoint::onStart() {
  craft_ = world().findWithTag(tags::Player);
  moveAway(craft_ ? craft_->transform().position() : glm::vec3(0.0f));
}

void SpawnPoint::onFrame() {
  if (!craft_ || craft_->destroyed()) return;
  const glm::vec3 craft = craft_->transform().position();
  if (glm::distance(craft, transform().position()) < keepAway) moveAway(craft);
}

void SpawnPoint::moveAway(glm::vec3 craft) {
  Random& random = world().random();
  const glm::vec3 ahead = craft_ ? craft_->transform().forward() : glm::vec3(0.0f);
  // Somewhere the player is flying toward and far enough off: a few draws find one almost
  // always; otherwise the best one drawn.
  auto score = [&](glm::vec3 at) {
    // Distance gives at most 1 and being ahead adds 1, so only a place that meets both reaches 2.
    // With keepAway at 40, 20 units off and ahead scores 1.5, 60 off and behind scores 1. Without
    // a craft no place counts as ahead, and all 16 redraws run.
    const float far = std::min(glm::distance(at, craft), keepAway) / keepAway;
    return far + (glm::dot(at - craft, ahead) > 0.0f ? 1.0f : 0.0f);
  };
  glm::vec3 place = random.onUnitSphere() * altitude;
  for (int tries = 0; tries < 16 && score(place) < 2.0f; ++tries) {
    const glm::vec3 other = random.onUnitSphere() * altitude;
    if (score(other) > score(place)) place = other;
  }
  const glm::vec3 outward = math::normalizeSafe(place);
  // The cross product lies along the surface; a draw parallel to outward gives zero, hence the
  // fixed axis below.
  glm::vec3 heading = math::normalizeSafe(glm::cross(outward, random.onUnitSphere()));
  if (heading == glm::vec3(0.0f)) heading = math::normalizeSafe(glm::cross(outward, math::kRight));
  transform().setPosition(place);
  transform().setRotation(math::lookRotation(heading, outward, transform().rotation()));
}

void EnemySpawnerAndroid::sceneFields(FieldTable& fields) {
  fields.value("spawnRate", spawnRate, kNotNegative)
      .value("maxEnemiesPerSession", maxEnemiesPerSession, kNotNegative)
      .value("timeBetweenSessions", timeBetweenSessions, kNotNegative)
      .required("enemy", enemy);
}
