/*
 * Predicts which enemy planes will pass within touching distance plus a margin, by flying the
 * craft and each plane straight on at their present heading and speed. Every running frame the
 * test refills onCourse_, while sightings_ carries over between frames with the time each plane
 * last met the test. threats_ is then copied from the sightings that are still recent, so it can
 * hold planes that onCourse_ no longer does.
 */
#include "combat/CollisionWarning.h"

#include <algorithm>

#include "combat/EnemyMovement.h"
#include "engine/Fields.h"
#include "flight/PlayerControllerAndroid.h"
#include "names/GameNames.h"

namespace {

// The largest axis scale decides, made positive so a mirrored object still has a size. Without a
// sphere collider the reach is 0, leaving the other body's reach and the margin.
float reach(const SceneObject& object) {
  Ref<SphereCollider> collider = object.getComponent<SphereCollider>();
  if (!collider) return 0.0f;
  const glm::vec3 scale = glm::abs(object.transform().lossyScale());
  return collider->radius * std::max({scale.x, scale.y, scale.z});
}

}  // namespace

CollisionWarning::Pass CollisionWarning::nearestPass(glm::vec3 craftAt, glm::vec3 craftVelocity,
                                                     glm::vec3 planeAt, glm::vec3 planeVelocity,
                                                     float horizon) {
  const glm::vec3 apart = planeAt - craftAt;
  const glm::vec3 closing = planeVelocity - craftVelocity;
  const float speed = glm::dot(closing, closing);
  // speed is the squared closing speed, so this gives the time of least distance. 20 units apart
  // and closing head-on at 14 gives 280 / 196, about 1.43 s, and a distance of 0. A plane flying
  // away comes out negative and is clamped to now; near-equal velocities skip the division.
  const float t = speed > 1e-6f ? std::clamp(-glm::dot(apart, closing) / speed, 0.0f, horizon) : 0.0f;
  return {t, glm::length(apart + closing * t)};
}

void CollisionWarning::onStart() { craft_ = world().findWithTag(tags::Player); }

void CollisionWarning::onFrame() {
  // While paused the threats stand as they were, so a resume does not warn of them afresh.
  if (world().clock().timeScale == 0.0f) return;
  threats_.clear();
  onCourse_.clear();
  if (!craft_ || craft_->destroyed()) {
    sightings_.clear();
    return;
  }
  const double now = world().clock().timeSinceSceneLoad();
  const Transform& craft = craft_->transform();
  Ref<SteeredCraft> flight = craft_->getComponent<SteeredCraft>();
  const glm::vec3 craftVelocity = craft.forward() * (flight ? flight->speed : 0.0f);
  const float craftReach = reach(*craft_);
  Ref<SceneObject> fresh;
  for (const Ref<SceneObject>& plane : world().findAllWithTag(tags::Enemy)) {
    if (plane->destroyed()) continue;
    Ref<EnemyMovement> movement = plane->getComponent<EnemyMovement>();
    const glm::vec3 planeVelocity = plane->transform().forward() * (movement ? movement->speed : 0.0f);
    const Pass pass = nearestPass(craft.position(), craftVelocity, plane->transform().position(),
                                  planeVelocity, warningSeconds);
    if (pass.distance >= craftReach + reach(*plane) + margin) continue;
    onCourse_.push_back(plane);
    auto seen = std::find_if(sightings_.begin(), sightings_.end(),
                             [&](const Sighting& sighting) { return sighting.plane == plane; });
    if (seen != sightings_.end()) {
      seen->lastMet = now;
    } else {
      sightings_.push_back({plane, now});
      // Several planes new in one frame share one sound, from the first found.
      if (!fresh) fresh = plane;
    }
  }
  // Runs after the loop, so a plane met this frame has lastMet equal to now and stays even with
  // holdSeconds at 0.
  std::erase_if(sightings_, [&](const Sighting& sighting) {
    return !sighting.plane || sighting.plane->destroyed() || now - sighting.lastMet > holdSeconds;
  });
  for (const Sighting& sighting : sightings_) threats_.push_back(sighting.plane);
  // Heard from the plane's side, so the player knows where to look.
  if (fresh && warningSound)
    world().instantiate(warningSound, fresh->transform().position(), craft.rotation());
}

bool CollisionWarning::threatens(const SceneObject& plane) const {
  return std::any_of(threats_.begin(), threats_.end(),
                     [&](const Ref<SceneObject>& threat) { return threat && &*threat == &plane; });
}

void CollisionWarning::sceneFields(FieldTable& fields) {
  fields.value("warningSeconds", warningSeconds, kNotNegative)
      .value("margin", margin, kNotNegative)
      .value("holdSeconds", holdSeconds, kNotNegative)
      .optional("warningSound", warningSound);
}
