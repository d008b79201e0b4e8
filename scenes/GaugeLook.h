#pragma once
// A gauge that tells how full it is by shape as well as colour: its picture beside it, and below
// a share of full the bar turns striped, takes the warning colour, pulses, and its picture turns to
// a warning sign (the health running low reads without telling colours apart).

#include <string>

#include "engine/World.h"

namespace scenes {

class GaugeLook : public Behaviour {
 public:
  Ref<Image> fill;
  Ref<Image> icon;
  float lowShare = 0.4f;  // below 10 of the craft's 25 health
  Colour colour{}, lowColour{};
  std::string iconTexture, lowIconTexture;
  // Plays while the gauge is low (the low-health alarm), if the gauge has one.
  Ref<AudioSource> alarm;

  void sceneFields(FieldTable& fields) override;
  void onLateFrame() override;
  bool low() const { return low_; }

 private:
  bool low_ = false;
};

}  // namespace scenes
