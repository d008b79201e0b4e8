#pragma once
// The key hint bar of a keyboard scene: the keys the player chose for its actions, written again
// whenever a choice changes (after Fire goes to J it says "J fire").

#include <string>
#include <vector>

#include "engine/World.h"
#include "names/Actions.h"

namespace scenes {

class KeyHints : public Behaviour {
 public:
  std::vector<Control> actions;  // in the order the bar names them

  // Writes the bar on its own object's label from the choices as they stand.
  void show();
  void onStart() override { show(); }
  void onFrame() override;

 private:
  unsigned seen_ = 0;
};

// Makes the label a key hint bar for these actions.
KeyHints& showKeyHints(TextLabel& label, std::vector<Control> actions);

// A key hint bar at this place on a dark chip fitted to its words, so it reads over snow and sky
// alike.
KeyHints& keyHintBar(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, std::vector<Control> actions);

}  // namespace scenes
