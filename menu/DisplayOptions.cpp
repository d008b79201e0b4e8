/*
 * Keeps no copy of the switches: each button flips a value in the settings store, and the labels
 * are read from the store again every frame. A switch press also saves and redraws at once.
 */
#include "menu/DisplayOptions.h"

namespace {

const char* onOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

void DisplayOptions::onStart() {
  // Positioned quietly: the start is not a change the player made.
  masterVolumeSlider->setValueWithoutNotify(option_keys::masterVolume.read(world().settings()));
  // Fills the labels now instead of leaving them until the first frame.
  onFrame();
}

void DisplayOptions::onFrame() {
  using namespace option_keys;
  const SettingsStore& store = world().settings();
  fullscreenText->text = isOn(store, windowFullscreen) ? "Fullscreen" : "Window";
  vsyncText->text = onOff(isOn(store, vsync));
  frameTimesText->text = onOff(isOn(store, frameTimes));
  shakeText->text = isOn(store, reducedShake) ? "Reduced" : "Full";
  muteInactiveText->text = onOff(isOn(store, muteInactive));
}

void DisplayOptions::fullscreenButtonFunction() { flipAndStore(option_keys::windowFullscreen); }
void DisplayOptions::vsyncButtonFunction() { flipAndStore(option_keys::vsync); }
void DisplayOptions::frameTimesButtonFunction() { flipAndStore(option_keys::frameTimes); }
void DisplayOptions::shakeButtonFunction() { flipAndStore(option_keys::reducedShake); }
void DisplayOptions::muteInactiveButtonFunction() { flipAndStore(option_keys::muteInactive); }

void DisplayOptions::setMasterVolume() {
  SettingsStore& store = world().settings();
  // Unlike the switches, the slider only writes to the store here, with no save() call.
  option_keys::masterVolume.write(store, masterVolumeSlider->value());
}

void DisplayOptions::flipAndStore(const StoredKey<int>& key) {
  SettingsStore& store = world().settings();
  // The flip comes first, since the save and the labels both work from what the store holds.
  option_keys::flip(store, key);
  store.save();
  onFrame();
}
