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
  // A widget laid out one way during play and another while the shade shows (the middle message:
  // low between the thumbs' grown controls in play, over the pause buttons when paused).
  struct Placing {
    glm::vec2 anchor{0.5f}, position{0.0f}, size{0.0f};
  };
  struct TwoPlaces {
    Ref<RectTransform> widget;
    Placing playing, shown;
  };
  std::vector<TwoPlaces> twoPlaces;
  // Widget trees drawn nothing while the shade shows (grown thumb controls would sit under the
  // pause buttons). They stay active, so a thumb lifted meanwhile still lets them go.
  std::vector<Ref<SceneObject>> unseenWhileShown;

  void onCreate() override;
  void onLateFrame() override;
};

}  // namespace scenes
