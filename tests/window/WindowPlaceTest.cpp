// The window opens where it was left: size, position and fullscreen kept in the settings, with
// nonsense in the file giving the standard window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/desktop/SdlPlatform.h"
#include "app/desktop/WindowPlace.h"
#include "engine/Settings.h"

TEST(WindowPlace, StoredPlacesComeBackAndNonsenseGivesTheStandardWindow) {
  WindowPlace left;
  left.width = 1600;
  left.height = 900;
  left.x = 40;
  left.y = -20;  // a window can hang over a screen's edge
  left.fullscreen = true;
  SettingsStore settings;
  left.write(settings);
  WindowPlace back = WindowPlace::read(settings);
  EXPECT_EQ(back.width, 1600);
  EXPECT_EQ(back.height, 900);
  EXPECT_EQ(back.x, 40);
  EXPECT_EQ(back.y, -20);
  EXPECT_TRUE(back.fullscreen);

  struct Case {
    const char* what;
    int width, height, x;
  };
  const Case nonsense[] = {
      {"too small", 10, 10, 0}, {"too large", 100000, 720, 0}, {"negative", -1280, -720, 0}};
  for (const Case& c : nonsense) {
    SettingsStore bad;
    bad.setInt("windowWidth", c.width);
    bad.setInt("windowHeight", c.height);
    bad.setInt("windowX", 1 << 30);  // without its y, and far off any screen
    WindowPlace place = WindowPlace::read(bad);
    EXPECT_EQ(place.width, 1280) << c.what;
    EXPECT_EQ(place.height, 720) << c.what;
    EXPECT_FALSE(place.x) << c.what;
    EXPECT_FALSE(place.fullscreen) << c.what;
  }
}

// A stored window opens no larger than the display's usable area and wholly on it.
TEST(WindowPlace, AStoredPlaceIsFittedToTheDisplay) {
  struct Case {
    const char* what;
    WindowPlace stored, fitted;
  };
  auto at = [](int width, int height, std::optional<int> x, std::optional<int> y) {
    WindowPlace place;
    place.width = width;
    place.height = height;
    place.x = x;
    place.y = y;
    return place;
  };
  // The usable area: 1920x1050 from (0, 30), below a panel.
  const Case cases[] = {
      {"fits", at(1280, 720, 100, 100), at(1280, 720, 100, 100)},
      {"larger than the screen", at(16384, 16384, 0, 0), at(1920, 1050, 0, 30)},
      {"larger, centred", at(16384, 900, {}, {}), at(1920, 900, {}, {})},
      {"one pixel on screen", at(320, 240, 1919, 1079), at(320, 240, 1600, 840)},
      {"over the top edge", at(800, 600, 40, -20), at(800, 600, 40, 30)},
  };
  for (const Case& c : cases) {
    WindowPlace fitted = c.stored.fittedTo(0, 30, 1920, 1050);
    EXPECT_EQ(fitted.width, c.fitted.width) << c.what;
    EXPECT_EQ(fitted.height, c.fitted.height) << c.what;
    EXPECT_EQ(fitted.x, c.fitted.x) << c.what;
    EXPECT_EQ(fitted.y, c.fitted.y) << c.what;
  }
}

TEST(WindowPlace, TheWindowKeepsItsSizeAsAWindowWhileFullscreen) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlPlatform platform;
  WindowConfig config;
  config.vsync = false;
  config.place.width = 800;
  config.place.height = 600;
  std::string error;
  if (!platform.open(config, error)) GTEST_SKIP() << "no window: " << error;
  EXPECT_EQ(platform.windowSize(), glm::vec2(800.0f, 600.0f));
  platform.toggleFullscreen();
  WindowPlace now = platform.place();
  EXPECT_TRUE(now.fullscreen);
  EXPECT_EQ(now.width, 800);
  EXPECT_EQ(now.height, 600);
}
