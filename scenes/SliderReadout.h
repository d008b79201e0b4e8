#pragma once
// A label beside a slider that shows its value as a percentage, whoever moved it (a finger, or
// the settings page setting it from the store).

#include <string>

#include "engine/World.h"

namespace scenes {

// "50%" for 0.5.
std::string percent(float fraction);

class SliderReadout : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<Slider> slider;
  Ref<TextLabel> label;

  void onLateFrame() override;
};

}  // namespace scenes
