#pragma once
// The controls page of the settings: every action with its key and its pad button. Pressing one
// waits for the new key or button (Escape gives up); each choice is stored at once, so it lasts
// into the next run. "Reset to defaults" brings the game's own keys back.

#include <vector>

#include "engine/World.h"
#include "names/Actions.h"

class ControlsPage : public Behaviour {
 public:
  // One action's row: the labels of its key and pad buttons (no pad label where the stick does it).
  struct Row {
    Control control = Control::Fire;
    Ref<TextLabel> keyText;
    Ref<TextLabel> padText;
  };
  std::vector<Row> rows;

  void sceneFields(FieldTable& fields) override;
  void onStart() override;
  void onFrame() override;

  void chooseKey(Control control);
  void choosePad(Control control);
  void resetButtonFunction();
  // Leaving the page gives up a choice still waiting.
  void close();

  // "Left Shift" for LeftShift: the key as the page shows it.
  static std::string keyCaption(Key key);

 private:
  void showChoices();
  unsigned seen_ = 0;
};

// The touch controls page's choice: the floating stick (it comes to the thumb) or the fixed one.
// Stored at once; the next game's stick follows it.
class TouchStickChoice : public Behaviour {
 public:
  Ref<TextLabel> stickText;

  void sceneFields(FieldTable& fields) override;
  void onStart() override { onFrame(); }
  void onFrame() override;
  void stickButtonFunction();
};
