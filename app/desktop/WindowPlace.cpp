/*
 * Reads the window's place from the settings, writes it back, and shrinks and shifts it to fit a
 * display. Size and position are checked as separate pairs, so a bad size doesn't cost a good
 * position, and one value out of range discards its whole pair.
 */
#include "app/desktop/WindowPlace.h"

#include <algorithm>
#include <climits>

#include "engine/Settings.h"
#include "names/OptionKeys.h"

namespace {

const char* const kWidth = "windowWidth";
const char* const kHeight = "windowHeight";
const char* const kX = "windowX";
const char* const kY = "windowY";
// Also the settings page's display switch.
const char* const kFullscreen = option_keys::windowFullscreen.name;
// A position no window has, standing for "not stored".
constexpr int kUnset = INT_MIN;

}  // namespace

WindowPlace WindowPlace::read(const SettingsStore& settings) {
  const WindowPlace defaults;
  WindowPlace place;
  int width = settings.getInt(kWidth, defaults.width), height = settings.getInt(kHeight, defaults.height);
  if (width >= kMinWidth && width <= kMaxSide && height >= kMinHeight && height <= kMaxSide) {
    place.width = width;
    place.height = height;
  }
  int x = settings.getInt(kX, kUnset), y = settings.getInt(kY, kUnset);
  if (x != kUnset && y != kUnset && x > -kMaxSide && x < kMaxSide && y > -kMaxSide && y < kMaxSide) {
    place.x = x;
    place.y = y;
  }
  place.fullscreen = settings.getInt(kFullscreen, defaults.fullscreen ? 1 : 0) == 1;
  return place;
}

void WindowPlace::write(SettingsStore& settings) const {
  settings.setInt(kWidth, width);
  settings.setInt(kHeight, height);
  // A place without a position leaves the stored one as it was.
  if (x && y) {
    settings.setInt(kX, *x);
    settings.setInt(kY, *y);
  }
  settings.setInt(kFullscreen, fullscreen ? 1 : 0);
}

WindowPlace WindowPlace::fittedTo(int areaX, int areaY, int areaWidth, int areaHeight) const {
  WindowPlace fitted = *this;
  if (areaWidth <= 0 || areaHeight <= 0) return fitted;  // nothing known of the display
  fitted.width = std::min(width, areaWidth);
  fitted.height = std::min(height, areaHeight);
  if (x && y) {
    // The size has to be cut first: std::clamp needs its upper bound no lower than its lower one.
    // On an area 1920 wide from 0, a 1280 wide window at 1000 moves to 640.
    fitted.x = std::clamp(*x, areaX, areaX + areaWidth - fitted.width);
    fitted.y = std::clamp(*y, areaY, areaY + areaHeight - fitted.height);
  }
  return fitted;
}
