#pragma once
// SDL's events as the front end's input events: keys, the mouse, touch fingers, and the first
// gamepad's face buttons and left stick.

#include <SDL.h>

#include <optional>
#include <vector>

#include "app/frontend/InputEvents.h"

std::optional<Key> keyFromSdl(SDL_Keycode key);
// A key press as the game reads it: the movement keys W, A, S, D by where they sit (their scan
// code), so they keep their place on any layout; the other keys by what they are labelled.
std::optional<Key> keyFromSdl(const SDL_Keysym& key);
// A stick's raw reading in [-1, 1].
float stickValue(Sint16 raw);
std::optional<PadButton> padButtonFromSdl(Uint8 button);

class SdlInput {
 public:
  ~SdlInput();
  // The input events one SDL event makes (none for most). `window` is the window's size in
  // points, which touch positions are scaled by.
  std::vector<InputEvent> translate(const SDL_Event& event, glm::vec2 window);
  // The first gamepad's stick this frame, when a gamepad is open.
  std::optional<InputEvent> stick() const;
  // Rumble on the first gamepad, if there is one.
  void rumble();
  bool hasGamepad() const { return pad_ != nullptr; }

 private:
  void openFirstGamepad();
  SDL_GameController* pad_ = nullptr;
};
