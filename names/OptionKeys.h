#pragma once
// The player's display and comfort choices, beside the game's own keys (menu/StoredSettings.h):
// the window and sound of every platform read them, so they sit below the gameplay folders.

#include "engine/StoredKey.h"

namespace option_keys {

// 1: the window fills the screen (F11 changes it too).
inline constexpr IntKey windowFullscreen{"windowFullscreen", 0};
// 1: frames wait for the screen's refresh.
inline constexpr IntKey vsync{"vsync", 1};
// 1: the frame-time overlay shows (F3 changes it too).
inline constexpr IntKey frameTimes{"frameTimes", 0};
// 1: the camera shakes less when the craft hits and is hit.
inline constexpr IntKey reducedShake{"reducedShake", 0};
// 1: no sound while the window is not the one in use.
inline constexpr IntKey muteInactive{"muteInactive", 0};
// Every sound's volume is multiplied by it, music and effects alike.
inline constexpr FloatKey masterVolume{"masterVolume", 1.0f};

// Labels' text size in percent of the size each was made at: 100, 115, 130 or 150. A label whose
// box has no room for the larger size takes the largest that fits.
inline constexpr IntKey textSize{"textSize", 100};
inline constexpr int kTextSizes[] = {100, 115, 130, 150};
// The play screen's controls and read-outs (sticks, buttons, gauges, cards) in percent of the
// size each was laid out at, the same steps as the text size.
inline constexpr IntKey interfaceSize{"interfaceSize", 100};
inline float interfaceScale(const SettingsStore& store) {
  const int percent = interfaceSize.read(store);
  return static_cast<float>(percent < 100 ? 100 : percent > 150 ? 150 : percent) / 100.0f;
}
// The HUD's and pointers' colours: 0 the game's own, 1 a set told apart with every kind of colour
// blindness (blue, orange, yellow, vermilion).
inline constexpr IntKey colourPalette{"colourPalette", 0};
// 1: important sounds (a plane firing close by, the low-health alarm, a collision warning) are
// written on the screen near the edge they come from.
inline constexpr IntKey soundCaptions{"soundCaptions", 0};

// 1: the touch stick comes to where the thumb lands on the left of the screen; 0: it stays put.
inline constexpr IntKey floatingStick{"floatingStick", 1};

// Whether a switch stands on.
inline bool isOn(const SettingsStore& store, const IntKey& key) { return key.read(store) != 0; }
inline void flip(SettingsStore& store, const IntKey& key) { key.write(store, isOn(store, key) ? 0 : 1); }

}  // namespace option_keys
