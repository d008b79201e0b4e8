#pragma once
// The screen that covers the game while the screen stands taller than wide: the game is laid out
// for a phone held sideways, and its controls would be too small to tap the other way round.

#include "engine/World.h"

class PauseManager;

namespace scenes {

// While the screen is upright the cover is up and play stays paused: through the pause screen
// where the scene has one (turned back, the player finds it and resumes), else by holding the
// clock until the screen is turned back.
class TurnDeviceScreen : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<SceneObject> cover;
  Ref<PauseManager> pause;  // empty in scenes without a pause screen

  void onLateFrame() override;
  bool covering() const { return covering_; }

 private:
  bool covering_ = false;
  float heldTimeScale_ = 1.0f;
};

// The cover on a canvas over every other, and the behaviour that raises it, pausing through the
// scene's active "PauseManager" if it has one.
void coverWhenUpright(World& world);

}  // namespace scenes
