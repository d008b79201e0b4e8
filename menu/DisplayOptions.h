#pragma once
// The settings page's display and comfort choices: fullscreen or a window, vsync, the
// frame-time overlay, a gentler camera shake, silence while the window is not in use and the
// master volume. Each is stored at once; the window applies what the store says.

#include <optional>
#include <vector>

#include "engine/World.h"
#include "names/OptionKeys.h"

class DisplayOptions : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  // The labels of the switches' buttons, and the master volume's slider.
  Ref<TextLabel> fullscreenText;
  Ref<TextLabel> vsyncText;
  Ref<TextLabel> frameTimesText;
  Ref<TextLabel> shakeText;
  Ref<TextLabel> muteInactiveText;
  Ref<Slider> masterVolumeSlider;
  // The switches' rows, top to bottom, each a caption and its button. The rows only a window has
  // (fullscreen, v-sync) are left out on a touch-only device, and the rows under them move up.
  struct Row {
    Ref<RectTransform> holder;
    bool windowOnly = false;
  };
  std::vector<Row> rows;
  // The panel behind the rows: its top edge stays, it shrinks to the rows shown.
  Ref<RectTransform> rowsPanel;
  float rowHeight = 0.0f;

  void onStart() override;
  // The labels follow the store, which F11 and F3 change as well.
  void onFrame() override;
  // The rows for the device as it is now; the menu calls it as it shows the page, so the page's
  // first frame is already right.
  void layOut();

  void fullscreenButtonFunction();
  void vsyncButtonFunction();
  void frameTimesButtonFunction();
  void shakeButtonFunction();
  void muteInactiveButtonFunction();
  void setMasterVolume();

 private:
  void flipAndStore(const StoredKey<int>& key);
  void layRowsOut(bool touchOnly);
  std::optional<bool> laidOutTouchOnly_;
  float panelTop_ = 0.0f, panelPadding_ = 0.0f;
};
