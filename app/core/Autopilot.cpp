/*
 * Turns the scene into one axis value per call: beforeFrame finds the craft, objective picks where
 * to go, and steering converts the bearing into a turn from -1 to 1.
 */
#include "app/core/Autopilot.h"

#include <cmath>
#include <limits>

Ref<SceneObject> Autopilot::objective(glm::vec3 from) const {
  Ref<SceneObject> nearest;
  float best = std::numeric_limits<float>::max();
  for (const Ref<SceneObject>& enemy : world_.findAllWithTag("Enemy")) {
    if (!enemy || !enemy->activeInHierarchy()) continue;
    float distance = glm::distance(from, enemy->transform().position());
    if (distance < best) {
      best = distance;
      nearest = enemy;
    }
  }
  if (nearest) return nearest;
  return world_.findWithTag("target");
}

float Autopilot::steering(const Transform& craft, glm::vec3 point) {
  glm::vec3 toPoint = point - craft.position();
  float ahead = glm::dot(toPoint, craft.forward());
  float aside = glm::dot(toPoint, craft.right());
  if (ahead == 0.0f && aside == 0.0f) return 0.0f;
  // Zero is dead ahead and positive is to the right: 22.5 degrees right gives 0.5, and 90 degrees
  // is clamped to 1.
  float degrees = glm::degrees(std::atan2(aside, ahead));
  return std::fmax(-1.0f, std::fmin(1.0f, degrees / kFullTurnDegrees));
}

void Autopilot::beforeFrame() {
  Ref<SceneObject> player = craft();
  if (!player) {
    // Centres the axis once, then leaves it to other input until a craft appears.
    if (steering_) world_.input().setAnalogAxis("Horizontal", 0.0f);
    steering_ = false;
    return;
  }
  Ref<SceneObject> target = objective(player->transform().position());
  float turn = target ? steering(player->transform(), target->transform().position()) : 0.0f;
  world_.input().setAnalogAxis("Horizontal", turn);
  steering_ = true;
}
