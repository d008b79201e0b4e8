#include "menu/AccessOptions.h"

#include <iterator>
#include <string>

#include "engine/Fields.h"
#include "names/OptionKeys.h"

void AccessOptions::sceneFields(FieldTable& fields) {
  fields.required("textSizeText", textSizeText)
      .required("paletteText", paletteText)
      .required("captionsText", captionsText);
}

void AccessOptions::onFrame() {
  using namespace option_keys;
  const SettingsStore& store = world().settings();
  textSizeText->text = std::to_string(textSize.read(store)) + "%";
  paletteText->text = colourPalette.read(store) != 0 ? "Colour-blind safe" : "Standard";
  captionsText->text = isOn(store, soundCaptions) ? "On" : "Off";
}

void AccessOptions::textSizeButtonFunction() {
  using namespace option_keys;
  SettingsStore& store = world().settings();
  const int now = textSize.read(store);
  int next = kTextSizes[0];
  for (std::size_t i = 0; i + 1 < std::size(kTextSizes); ++i)
    if (now == kTextSizes[i]) next = kTextSizes[i + 1];
  textSize.write(store, next);
  store.save();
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
