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
  // Seconds of game time a plane stays on the list after it last met the test: a course at the
  // edge of it (a weave, a turn away and back) is one steady warning with one sound, not a mark
  // and a sound flickering on and off frame by frame.
  float holdSeconds = 0.5f;
  // Copied at the plane when a plane first comes on a collision course (optional).
  Template warningSound;

  void onStart() override;
  void onFrame() override;

  // The planes the player is warned of (marks pulsing): on a collision course as of the last
  // frame step, or on one within holdSeconds before it.
  const std::vector<Ref<SceneObject>>& threats() const { return threats_; }
  // The planes on a collision course as of the last frame step alone (the pilots steer by these).
  const std::vector<Ref<SceneObject>>& onCourse() const { return onCourse_; }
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
  struct Sighting {
    Ref<SceneObject> plane;
    double lastMet = 0.0;  // game time it last met the test
  };

  Ref<SceneObject> craft_;
  std::vector<Ref<SceneObject>> threats_;
  std::vector<Ref<SceneObject>> onCourse_;
  std::vector<Sighting> sightings_;
};
