// The window opens where it was left: size, position and fullscreen kept in the settings, with
// nonsense in the file giving the standard window.

#include <gtest/gtest.h>

#include <cstdlib>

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
