/*
 * Rewrites the label every late frame from the slider's current place in its range.
 */
#include "scenes/SliderReadout.h"

#include <cmath>

#include "engine/Fields.h"

namespace scenes {

std::string percent(float fraction) { return std::to_string(std::lround(fraction * 100.0f)) + "%"; }

void SliderReadout::sceneFields(FieldTable& fields) {
  fields.required("slider", slider).required("label", label);
}

void SliderReadout::onLateFrame() {
  const float range = slider->maxValue - slider->minValue;
  // From 20 to 120, a value of 45 reads "25%"; an empty range reads "0%" instead of dividing by
  // zero.
  label->text = percent(range != 0.0f ? (slider->value() - slider->minValue) / range : 0.0f);
}

}  // namespace scenes
