/*
 * Copies the world's watch-best note into the label, writing only when the text differs.
 */
#include "scenes/WatchBestNote.h"

#include "engine/Fields.h"

namespace scenes {

void WatchBestNote::sceneFields(FieldTable& fields) { fields.required("label", label); }

void WatchBestNote::onFrame() {
  if (label->text != world().watchBestNote()) label->text = world().watchBestNote();
}

}  // namespace scenes
