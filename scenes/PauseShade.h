#pragma once
// The dim layer behind the pause screen: shown while the game is paused or over, so the play
// screen's labels stay readable under the pause buttons but do not compete with them.

#include <vector>

#include "engine/World.h"

class PauseManager;

namespace scenes {

class PauseShade : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<PauseManager> pause;
  Ref<SceneObject> shade;
  // Widgets of the same canvas drawn over the shade (the pause message and buttons), in order.
  std::vector<Ref<SceneObject>> overShade;
  // Play-screen panels that would sit against the pause buttons: away while the shade shows.
  std::vector<Ref<SceneObject>> awayWhileShown;

  void onCreate() override;
  void onLateFrame() override;
};

}  // namespace scenes
