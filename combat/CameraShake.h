#pragma once
// Jitters the main camera for a moment whenever another behaviour raises `shake`.

#include "engine/World.h"

class CameraShake : public Behaviour {
 public:
  static constexpr float kDuration = 0.15f;
  static constexpr float kMagnitude = 0.4f;

  // A request to shake; the shake clears it as it begins.
  bool shake = false;

  void onFrame() override;
  // Moves the camera to a random point of the square [-magnitude, magnitude] in its parent's x
  // and y every frame until `duration` seconds of game time have passed, then puts it back where
  // this shake found it.
  Sequence Shake(float duration, float magnitude);
};
