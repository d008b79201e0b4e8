#pragma once
// The high-scores board's way to every kept game, where the page beside the game lists them (the
// browser's page): the board grows by a row at its bottom for the button. Elsewhere the button
// stays hidden and the board keeps its size.

#include "engine/World.h"

namespace scenes {

class ReplayListButton : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<SceneObject> button;   // a child of the board, anchored to its bottom
  float rowHeight = 130.0f;  // the board stays wider than tall (a square one is drawn as a disc)

  void onStart() override;
};

}  // namespace scenes
