#pragma once
// Where the window was left: its size and position as a window, and whether it was fullscreen.
// Kept in the settings file under keys of the window's own, so the next start opens it there.

#include <optional>

class SettingsStore;

struct WindowPlace {
  int width = 1280, height = 720;
  std::optional<int> x, y;  // none: centred
  bool fullscreen = false;

  static constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

  // The stored place; the defaults above for what is missing or makes no sense.
  static WindowPlace read(const SettingsStore& settings);
  void write(SettingsStore& settings) const;
  // Fitted to a display's usable area (the screen less its panels): no larger than the area, and
  // when placed, wholly inside it.
  WindowPlace fittedTo(int areaX, int areaY, int areaWidth, int areaHeight) const;
};
