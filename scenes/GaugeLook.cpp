#include "scenes/GaugeLook.h"

#include "engine/Fields.h"
#include "engine/PortableMath.h"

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
  Colour shown = low_ ? lowColour : colour;
  if (low_) {
    // Twice a second, on the unscaled clock so it beats in slow motion too.
    const double t = world().clock().unscaledTime();
    const float beat = 0.5f + 0.5f * static_cast<float>(portable::sin(t * 2.0 * portable::kPi * 2.0));
    shown.a *= 0.55f + 0.45f * beat;
  }
  fill->colour = shown;
  fill->texture = low_ ? "stripes" : "";
  icon->colour = shown;
  icon->texture = low_ ? lowIconTexture : iconTexture;
}

}  // namespace scenes
