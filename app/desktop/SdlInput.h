#pragma once
// SDL's events as the front end's input events: keys, the mouse, touch fingers, and the
// gamepads' buttons and left sticks, one pad for each player, plugged in and out at any time.

#include <SDL.h>

#include <array>
#include <optional>
#include <vector>

#include "app/frontend/InputEvents.h"

std::optional<Key> keyFromSdl(SDL_Keycode key);
// A key press as the game reads it: the movement keys W, A, S, D by where they sit (their scan
// code), so they keep their place on any layout; the other keys by what they are labelled.
std::optional<Key> keyFromSdl(const SDL_Keysym& key);
// The key by where it sits alone, named as on a US layout (what the movement choices match).
std::optional<Key> placedKeyFromSdl(const SDL_Keysym& key);
// A stick's raw reading in [-1, 1].
float stickValue(Sint16 raw);
std::optional<PadButton> padButtonFromSdl(Uint8 button);

class SdlInput {
 public:
  ~SdlInput();
  // The input events one SDL event makes (none for most). `window` is the window's size in
  // points, which touch positions are scaled by.
  std::vector<InputEvent> translate(const SDL_Event& event, glm::vec2 window);
  // Each open pad's stick this frame.
  std::vector<InputEvent> sticks() const;
  // Rumble on every pad.
  void rumble();
  bool hasGamepad() const;

 private:
  // Opens pads not yet open into the free players' places.
  void openGamepads();
  // The player whose pad this joystick is; -1 for none.
  int playerOf(SDL_JoystickID joystick) const;
  std::array<SDL_GameController*, kPadPlayers> pads_{};
};
