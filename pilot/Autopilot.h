#pragma once
// The pilot behind --autopilot: plays the game through the inputs a person uses. Before each frame
// it looks at the scene the way a player looks at the screen (where the craft, the enemies, the
// capture zone or the race target are, whether the gun is ready) and then
//   - in the touch build (a widget marked for steering on screen) drags a pointer on the
//     joystick, presses the on-screen fire button and clicks the boost, flip and mini-gun buttons
//     (it finds them by their marks, see UiBinding);
//   - otherwise holds the "Horizontal" axis, W for speed, left Shift for boost and taps Space and F.
// It never writes game state. While the clock stands still (paused, game over, leaving) or with
// no craft it lets go of everything it holds and touches nothing else.

#include "engine/World.h"
#include "names/GameNames.h"

class Autopilot {
 public:
  explicit Autopilot(World& world) : world_(world) {}

  void beforeFrame();

  // What the pilot wants this frame, before it is turned into inputs.
  struct Intent {
    float turn = 0.0f;      // [-1, 1], positive to the right
    float throttle = 1.0f;  // [0, 1]
    bool fire = false;
    bool boost = false;
    bool miniGun = false;  // switch the mini-gun on
    bool flip = false;     // turn half round (a race target behind)
  };
  Intent decide(const SceneObject& craft) const;

  Ref<SceneObject> craft() const { return world_.findWithTag(tags::Player); }
  // Nearest active "Enemy" to this point, else the first active "target"; empty when none.
  Ref<SceneObject> objective(glm::vec3 from) const;
  // Turn toward the point in [-1, 1], positive to the right, measured in the craft's tangent plane:
  // full turn from 45 degrees off the nose (and for points behind).
  static float steering(const Transform& craft, glm::vec3 point);
  // Degrees off the nose in the craft's tangent plane, positive to the right, in (-180, 180].
  static float bearing(const Transform& craft, glm::vec3 point);

  static constexpr float kFullTurnDegrees = 45.0f;
  // Within this (straight-line) distance an enemy is fought before anything else.
  static constexpr float kEngageRange = 45.0f;
  // Fire at an enemy ahead that a missile along the nose would pass within this distance of,
  // within this range (missiles follow the shell, so near and far planes alike).
  static constexpr float kAimTolerance = 2.0f;
  static constexpr float kFireRangeMax = 45.0f;
  static constexpr int kStickPointer = 7;
  static constexpr int kFirePointer = 8;

 private:
  Ref<SceneObject> nearestEnemy(glm::vec3 from) const;
  // The boost the pilot has switched on (the touch toggle) or holds (left Shift).
  bool boosting(const SceneObject& craft) const;
  void flyTouch(SceneObject& craft, const Intent& intent);
  void flyKeys(const Intent& intent);
  void letGo();
  void holdKey(Key key, bool down);

  World& world_;
  bool steering_ = false;  // holds the axis, so it lets go when the craft is gone
  bool stickHeld_ = false;
  bool fireHeld_ = false;
  bool keyHeld_[static_cast<std::size_t>(Key::Count)] = {};
  double nextButtonClick_ = 0.0;  // unscaled seconds: a click shows on screen a frame later
};
