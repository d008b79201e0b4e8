#pragma once
// The settings page's choices that make the game easier to read and follow for every player:
// the text size, the size of the play screen's controls, the HUD's colours and captions for the
// important sounds. Each press moves its
// choice on and stores it at once.

#include "engine/World.h"

class AccessOptions : public Behaviour {
 public:
  // The labels of the choices' buttons.
  Ref<TextLabel> textSizeText;
  Ref<TextLabel> interfaceSizeText;
  Ref<TextLabel> paletteText;
  Ref<TextLabel> captionsText;

  void sceneFields(FieldTable& fields) override;
  void onStart() override { onFrame(); }
  void onFrame() override;

  // 100%, 115%, 130%, 150%, then 100% again.
  void textSizeButtonFunction();
  // The same steps; the widgets that grow change size at once.
  void interfaceSizeButtonFunction();
  void paletteButtonFunction();
  void captionsButtonFunction();
};
