#include "scenes/ZonePointer.h"

#include "engine/Fields.h"
#include "modes/SpawnTarget.h"
#include "names/GameNames.h"

namespace scenes {

void ZonePointerFill::sceneFields(FieldTable& fields) { fields.required("pointers", pointers); }

void ZonePointerFill::onLateFrame() {
  // One zone at a time; between zones there is none and the pointers are hidden anyway.
  Ref<SceneObject> zone = world().find(object_names::Zone);
  Ref<ZoneObjective> objective = zone ? zone->getComponent<ZoneObjective>() : Ref<ZoneObjective>();
  const float taken = objective ? objective->captured() : 0.0f;
  for (Ref<SceneObject>& pointer : pointers) {
    Image& ring = *pointer->getComponent<Image>();
    ring.fill = Image::Fill::Radial;
    ring.setFillAmount(taken < 1.0f ? taken : 0.0f);
  }
}

}  // namespace scenes
