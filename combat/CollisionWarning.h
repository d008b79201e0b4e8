#pragma once
// Watches the enemy planes for any on a collision course with the craft: flying on as they fly
// now, the two would come within touching distance (and a margin) inside the warning time. The
// play screen shows those planes' marks pulsing, and a sound plays when a plane first comes on
// such a course.

#include <vector>

#include "engine/World.h"

class CollisionWarning : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  float warningSeconds = 2.0f;
  // World units beyond touching that still count as a collision course.
  float margin = 1.0f;
  // Copied at the plane when a plane first comes on a collision course (optional).
  Template warningSound;

  void onStart() override;
  void onFrame() override;

  // The planes on a collision course as of the last frame step.
  const std::vector<Ref<SceneObject>>& threats() const { return threats_; }
  bool threatens(const SceneObject& plane) const;
  // Seconds until the nearest pass of a plane flying on at `planeVelocity` from `planeAt`, and how
  // near that pass is, for a craft at `craftAt` flying on at `craftVelocity`; at most `horizon`.
  struct Pass {
    float seconds;
    float distance;
  };
  static Pass nearestPass(glm::vec3 craftAt, glm::vec3 craftVelocity, glm::vec3 planeAt,
                          glm::vec3 planeVelocity, float horizon);

 private:
  Ref<SceneObject> craft_;
  std::vector<Ref<SceneObject>> threats_;
  std::vector<Ref<SceneObject>> last_;
};
