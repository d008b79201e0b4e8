/*
 * Shows four stored choices as button labels and moves a choice on at each press. The settings
 * store holds the only state: onFrame rebuilds the labels from it, and a press writes the next
 * value, saves, then calls onFrame so the new label shows at once.
 */
#include "menu/AccessOptions.h"

#include <iterator>
#include <string>

#include "engine/Fields.h"
#include "names/OptionKeys.h"

void AccessOptions::sceneFields(FieldTable& fields) {
  fields.required("textSizeText", textSizeText)
      .required("interfaceSizeText", interfaceSizeText)
      .required("paletteText", paletteText)
      .required("captionsText", captionsText);
}

void AccessOptions::onFrame() {
  using namespace option_keys;
  const SettingsStore& store = world().settings();
  textSizeText->text = std::to_string(textSize.read(store)) + "%";
  interfaceSizeText->text = std::to_string(interfaceSize.read(store)) + "%";
  paletteText->text = colourPalette.read(store) != 0 ? "Colour-blind safe" : "Standard";
  captionsText->text = isOn(store, soundCaptions) ? "On" : "Off";
}

namespace {

// The size after this one, round to the first; a size not among the steps starts them again.
int nextSize(int now) {
  using option_keys::kTextSizes;
  // Stands for a value outside the steps and also for the last step, which the loop leaves out
  // because nothing follows it. With steps 100, 115, 130 and 150, 130 gives 150, while 150 and 120
  // both give 100.
  int next = kTextSizes[0];
  for (std::size_t i = 0; i + 1 < std::size(kTextSizes); ++i)
    if (now == kTextSizes[i]) next = kTextSizes[i + 1];
  return next;
}

}  // namespace

void AccessOptions::textSizeButtonFunction() {
  SettingsStore& store = world().settings();
  option_keys::textSize.write(store, nextSize(option_keys::textSize.read(store)));
  store.save();
  onFrame();
}

void AccessOptions::interfaceSizeButtonFunction() {
  SettingsStore& store = world().settings();
  option_keys::interfaceSize.write(store, nextSize(option_keys::interfaceSize.read(store)));
  store.save();
  // The scale is worked out from the store, so this must come after the write.
  world().ui().setInterfaceScale(option_keys::interfaceScale(store));
  onFrame();
}

void AccessOptions::paletteButtonFunction() {
  SettingsStore& store = world().settings();
  option_keys::colourPalette.write(store, option_keys::colourPalette.read(store) != 0 ? 0 : 1);
  store.save();
  onFrame();
}

void AccessOptions::captionsButtonFunction() {
  SettingsStore& store = world().settings();
  option_keys::flip(store, option_keys::soundCaptions);
  store.save();
  onFrame();
}
