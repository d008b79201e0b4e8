#pragma once
// The settings page's display and comfort choices: fullscreen or a window, vsync, the
// frame-time overlay, a gentler camera shake, silence while the window is not in use and the
// master volume. Each is stored at once; the window applies what the store says.

#include "engine/World.h"
#include "menu/StoredSettings.h"

class DisplayOptions : public Behaviour {
 public:
  // The labels of the switches' buttons, and the master volume's slider.
  Ref<TextLabel> fullscreenText;
  Ref<TextLabel> vsyncText;
  Ref<TextLabel> frameTimesText;
  Ref<TextLabel> shakeText;
  Ref<TextLabel> muteInactiveText;
  Ref<Slider> masterVolumeSlider;

  void onStart() override;
  // The labels follow the store, which F11 and F3 change as well.
  void onFrame() override;

  void fullscreenButtonFunction();
  void vsyncButtonFunction();
  void frameTimesButtonFunction();
  void shakeButtonFunction();
  void muteInactiveButtonFunction();
  void setMasterVolume();

 private:
  void flipAndStore(const StoredKey<int>& key);
};
