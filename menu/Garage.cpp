#include "menu/Garage.h"

#include "engine/Fields.h"
#include "names/GameNames.h"

void Garage::onStart() {
  MainWings = collectVariants(tags::MainWing);
  selectMainWing();
  TailWings = collectVariants(tags::TailWing);
  selectTailWing();
}

void Garage::onFrame() {
  // World space: the turntable's angle is the slider's, whatever it was turned to before.
  transform().setEulerAngles({0.0f, slider->value(), 0.0f});
}

void Garage::selectMainWing() { showOnly(MainWings, mainWing->value()); }

void Garage::selectTailWing() { showOnly(TailWings, TailWing->value()); }

std::vector<Ref<SceneObject>> Garage::collectVariants(const std::string& tag) const {
  // Ordered by the number in the name, not by the order the tag search returns them.
  std::vector<Ref<SceneObject>> variants(world().findAllWithTag(tag).size());
  for (std::size_t i = 0; i < variants.size(); ++i) variants[i] = world().find(tag + std::to_string(i));
  return variants;
}

void Garage::showOnly(const std::vector<Ref<SceneObject>>& variants, int chosen) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // A variant whose name was missing leaves a gap; the others are still shown or hidden.
    if (!variants[i]) continue;
    variants[i]->setActive(static_cast<int>(i) == chosen);
  }
}

void Garage::sceneFields(FieldTable& fields) {
  fields.required("slider", slider).required("mainWing", mainWing).required("TailWing", TailWing);
}
