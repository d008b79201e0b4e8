#pragma once
// Small ambient behaviours: a slow spin, a propeller, a one-off stretch, and the switch of
// the planet's push according to what the craft's trigger last touched.

#include "engine/World.h"

// 2 degrees a second about its own x axis.
class Planetspin : public Behaviour {
 public:
  void onPhysicsStep() override;
};

// 1000 degrees a second about its own x axis.
class PropRotation : public Behaviour {
 public:
  void onPhysicsStep() override;
};

// Stretches its y scale by 0.5 a second until it reaches 3.5, once.
class UpDetection : public Behaviour {
 public:
  void onStart() override;
  void onFrame() override;

 private:
  bool grown = false;
};

// Push on while the last volume entered was the planet's geometry, off after anything else.
class PlayerElevationScript : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<SceneObject> planet;

  void onTriggerEnter(Collider& other) override;
};
