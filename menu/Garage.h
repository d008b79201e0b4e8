#pragma once
// The garage turntable and its choice of main and tail wings.

#include <string>
#include <vector>

#include "engine/World.h"

class Garage : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<Slider> slider;
  Ref<Dropdown> mainWing;
  Ref<Dropdown> TailWing;
  // Filled at the start step, index i holding the variant named with its tag and i.
  std::vector<Ref<SceneObject>> MainWings;
  std::vector<Ref<SceneObject>> TailWings;

  void onStart() override;
  void onFrame() override;

  // Bound to the dropdowns: shows the chosen variant of that kind and hides the rest.
  void selectMainWing();
  void selectTailWing();

 private:
  std::vector<Ref<SceneObject>> collectVariants(const std::string& tag) const;
  static void showOnly(const std::vector<Ref<SceneObject>>& variants, int chosen);
};
