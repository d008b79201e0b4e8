#pragma once
// Jitters the main camera for a moment whenever another behaviour raises `shake`.

#include "engine/World.h"

class CameraShake : public Behaviour {
 public:
  static constexpr float kDuration = 0.15f;
  static constexpr float kMagnitude = 0.4f;
  // The share of the magnitude a player who chose a reduced shake gets.
  static constexpr float kReducedShare = 0.25f;

  // A request to shake; the shake clears it as it begins.
  bool shake = false;

  // A request starts a shake of kDuration at kMagnitude, or at its reduced share when the
  // player chose so on the settings page (read at each shake).
  void onFrame() override;
  // Moves the camera to a random point of the square [-magnitude, magnitude] in its parent's x
  // and y every frame until `duration` seconds of game time have passed, then puts it back at
  // rest. A stopped clock (paused, game over) ends it at once.
  Sequence Shake(float duration, float magnitude);

  bool shaking() const { return running_ > 0; }

 private:
  // Where the camera sits when no shake runs: taken by the first of overlapping shakes and
  // restored by the last, so overlapping shakes never leave the camera displaced.
  glm::vec3 restPos_{0.0f};
  int running_ = 0;
};
