#pragma once
// A simple pilot for demos, soak runs and benchmarks (--autopilot). Before each frame it finds the
// craft tagged "Player", picks the nearest active "Enemy" (else the first race "target") and holds
// the "Horizontal" axis to turn toward it. With no craft it touches no input at all.
//
// This is the first cut: it steers only through the "Horizontal" axis, which the keyboard members
// read. Firing, boosting and the touch joystick of the touch build are added with the scenes, which
// know their controls.

#include "engine/World.h"

class Autopilot {
 public:
  explicit Autopilot(World& world) : world_(world) {}

  void beforeFrame();

  Ref<SceneObject> craft() const { return world_.findWithTag("Player"); }
  // Nearest active "Enemy" to this point, else the first active "target"; empty when none.
  Ref<SceneObject> objective(glm::vec3 from) const;
  // Turn toward the point in [-1, 1], positive to the right, measured in the craft's tangent plane:
  // full turn from 45 degrees off the nose (and for points behind).
  static float steering(const Transform& craft, glm::vec3 point);

  static constexpr float kFullTurnDegrees = 45.0f;

 private:
  World& world_;
  bool steering_ = false;  // holds the axis, so it lets go when the craft is gone
};
