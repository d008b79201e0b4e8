#include "scenes/GaugeLook.h"

#include "engine/Fields.h"

namespace scenes {

void GaugeLook::sceneFields(FieldTable& fields) const {
  fields.required("fill", fill).required("icon", icon);
}

void GaugeLook::onLateFrame() {
  low_ = !lowIconTexture.empty() && fill->fillAmount() < lowShare;
  fill->colour = low_ ? lowColour : colour;
  fill->texture = low_ ? "stripes" : "";
  icon->colour = low_ ? lowColour : colour;
  icon->texture = low_ ? lowIconTexture : iconTexture;
}

}  // namespace scenes
