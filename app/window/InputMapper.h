#pragma once
// SDL input to the engine: keys, the mouse as pointer 0, touch fingers as pointers 1, 2, ...,
// the first gamepad's left stick as "Horizontal"/"Vertical", and device vibration as rumble.

#include <SDL.h>

#include <map>
#include <optional>

#include "app/window/CanvasPainter.h"
#include "engine/Input.h"

class World;

std::optional<Key> keyFromSdl(SDL_Keycode key);

// A stick's raw reading in [-1, 1].
float stickValue(Sint16 raw);

// Pointer ids for touch fingers: the lowest free id from 1 up, so a second finger can steer
// while the first fires (the mouse keeps id 0).
class FingerIds {
 public:
  int press(SDL_FingerID finger);
  std::optional<int> find(SDL_FingerID finger) const;
  std::optional<int> release(SDL_FingerID finger);
  std::size_t held() const { return ids_.size(); }

 private:
  std::map<SDL_FingerID, int> ids_;
};

// The first gamepad's face buttons play through the on-screen controls where the scene shows
// them (the same press a finger makes), else through the keys the keyboard build reads:
// A fire (held), B boost, X flip, Start pause or resume.
enum class PadButton { A, B, X, Start };
std::optional<PadButton> padButtonFromSdl(Uint8 button);
inline constexpr int kGamepadPointer = 40;  // far above the finger ids
// Down or up of one face button, as the world gets it this frame.
void pressPadButton(World& world, PadButton button, bool down);

class InputMapper {
 public:
  ~InputMapper();
  // Feeds one event to the world. Returns false for events the front end keeps for itself.
  void handle(const SDL_Event& event, World& world, const CanvasMapping& mapping);
  // Once a frame: the stick's axes, and rumble for new vibrations.
  void update(World& world);
  bool hasGamepad() const { return pad_ != nullptr; }

 private:
  void openFirstGamepad();
  SDL_GameController* pad_ = nullptr;
  FingerIds fingers_;
  bool mouseHeld_ = false;
  float lastHorizontal_ = 0.0f, lastVertical_ = 0.0f;
};
