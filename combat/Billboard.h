#pragma once
// Markers that keep turned toward a viewer: the main camera, a chosen camera, or the craft
// along the world z axis.

#include "engine/World.h"

class Billboard : public Behaviour {
 public:
  void onLateFrame() override;
};

class SplitBillboard : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<SceneObject> targetCamera;

  void onLateFrame() override;
};

class targetBillboard : public Behaviour {
 public:
  Ref<SceneObject> target;

  void onStart() override;
  void onFrame() override;
};
