/*
 * Keeps the switches' labels in step with the settings store and fits the rows to the device. A
 * switch press flips its key, saves and refreshes the labels. Layout runs only when the touch-only
 * answer differs from the last one laid out; its first run measures the panel as the scene placed
 * it, and later runs build on those measurements.
 */
#include "menu/DisplayOptions.h"

#include "engine/Fields.h"

namespace {

const char* onOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

void DisplayOptions::sceneFields(FieldTable& fields) {
  fields.required("fullscreenText", fullscreenText)
      .required("vsyncText", vsyncText)
      .required("frameTimesText", frameTimesText)
      .required("shakeText", shakeText)
      .required("muteInactiveText", muteInactiveText)
      .required("masterVolumeSlider", masterVolumeSlider)
      .required("rowsPanel", rowsPanel);
  for (const Row& row : rows) fields.required("rows.holder", row.holder);
}

void DisplayOptions::onStart() {
  // Positioned quietly: the start is not a change the player made.
  masterVolumeSlider->setValueWithoutNotify(option_keys::masterVolume.read(world().settings()));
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
  // A key pressed on a phone shows the window's rows as well.
  layOut();
}

void DisplayOptions::layOut() {
  const bool touchOnly = world().device().touchOnly();
  // The optional starts empty, and an empty optional is unequal to either bool, so the first call
  // lays the rows out whatever the device.
  if (laidOutTouchOnly_ != touchOnly) layRowsOut(touchOnly);
}

void DisplayOptions::layRowsOut(bool touchOnly) {
  RectTransform& panel = *rowsPanel;
  // Measured once, before the panel is first resized. Five rows of 40 in a panel of 220 leave a
  // padding of 20; measured again after shrinking to three rows, 140 high, it would come out as
  // -60.
  if (!laidOutTouchOnly_) {
    panelTop_ = panel.anchoredPosition.y + panel.sizeDelta.y / 2.0f;
    panelPadding_ = panel.sizeDelta.y - rowHeight * static_cast<float>(rows.size());
  }
  laidOutTouchOnly_ = touchOnly;
  int shown = 0;
  for (const Row& row : rows) shown += row.windowOnly && touchOnly ? 0 : 1;
  panel.sizeDelta.y = rowHeight * static_cast<float>(shown) + panelPadding_;
  // The position is the panel's centre, so the top edge stays put: centre 0 and height 220 put the
  // top at 110, and height 140 then moves the centre to 40.
  panel.anchoredPosition.y = panelTop_ - panel.sizeDelta.y / 2.0f;
  float y = panelTop_ - panelPadding_ / 2.0f - rowHeight / 2.0f;
  for (const Row& row : rows) {
    const bool visible = !(row.windowOnly && touchOnly);
    row.holder->object().setActive(visible);
    if (!visible) continue;
    // Holders are placed relative to the panel's centre, so that is taken off: a first row at 80
    // in a panel centred on 40 gets 40. Hidden rows skip the step down and leave no gap.
    row.holder->anchoredPosition.y = y - panel.anchoredPosition.y;
    y -= rowHeight;
  }
}

void DisplayOptions::fullscreenButtonFunction() { flipAndStore(option_keys::windowFullscreen); }
void DisplayOptions::vsyncButtonFunction() { flipAndStore(option_keys::vsync); }
void DisplayOptions::frameTimesButtonFunction() { flipAndStore(option_keys::frameTimes); }
void DisplayOptions::shakeButtonFunction() { flipAndStore(option_keys::reducedShake); }
void DisplayOptions::muteInactiveButtonFunction() { flipAndStore(option_keys::muteInactive); }

void DisplayOptions::setMasterVolume() {
  SettingsStore& store = world().settings();
  option_keys::masterVolume.write(store, masterVolumeSlider->value());
}

void DisplayOptions::flipAndStore(const StoredKey<int>& key) {
  SettingsStore& store = world().settings();
  option_keys::flip(store, key);
  store.save();
  onFrame();
}
