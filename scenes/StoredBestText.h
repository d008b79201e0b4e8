#pragma once
// A mode's best score as the store holds it, on the level select's card for that mode.

#include <string>

#include "engine/World.h"

namespace scenes {

class StoredBestText : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<TextLabel> label;
  std::string key;  // "combatHighScore" or "raceHighScore"

  void onStart() override;
};

}  // namespace scenes
