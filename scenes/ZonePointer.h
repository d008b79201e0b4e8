#pragma once
// The capture zone's pointer tells how much of the zone is taken by its shape as well as its
// colour: an empty ring for a fresh zone, the share kept filled in for one half taken.

#include <vector>

#include "engine/World.h"

namespace scenes {

class ZonePointerFill : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> pointers;

  void sceneFields(FieldTable& fields) override;
  void onLateFrame() override;
};

}  // namespace scenes
