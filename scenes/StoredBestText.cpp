/*
 * Fills the label once, at start, with the stored score, or 0 when none is stored.
 */
#include "scenes/StoredBestText.h"

#include "engine/Fields.h"

namespace scenes {

void StoredBestText::sceneFields(FieldTable& fields) { fields.required("label", label); }

void StoredBestText::onStart() { label->text = "Best: " + std::to_string(world().settings().getInt(key, 0)); }

}  // namespace scenes
