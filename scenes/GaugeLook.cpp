#include "scenes/GaugeLook.h"

#include "engine/Fields.h"

namespace scenes {

void GaugeLook::sceneFields(FieldTable& fields) { fields.required("fill", fill).required("icon", icon); }

void GaugeLook::onLateFrame() {
  const bool was = low_;
  // Empty is the end of the game, not a warning.
  low_ = !lowIconTexture.empty() && fill->fillAmount() < lowShare && fill->fillAmount() > 0.0f;
  if (alarm && low_ != was) {
    if (low_)
      alarm->play();
    else
      alarm->stop();
  }
  fill->colour = low_ ? lowColour : colour;
  fill->texture = low_ ? "stripes" : "";
  icon->colour = low_ ? lowColour : colour;
  icon->texture = low_ ? lowIconTexture : iconTexture;
}

}  // namespace scenes
