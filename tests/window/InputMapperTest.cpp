// Keys, finger ids and stick readings as the window hands them to the engine.

#include <gtest/gtest.h>

#include "app/window/InputMapper.h"

TEST(InputMapping, SdlKeysReachTheEngineKeys) {
  struct Case {
    SDL_Keycode sdl;
    std::optional<Key> key;
  };
  const Case cases[] = {{SDLK_a, Key::A},
                        {SDLK_z, Key::Z},
                        {SDLK_w, Key::W},
                        {SDLK_0, Key::Num0},
                        {SDLK_9, Key::Num9},
                        {SDLK_F1, Key::F1},
                        {SDLK_F12, Key::F12},
                        {SDLK_LSHIFT, Key::LeftShift},
                        {SDLK_SPACE, Key::Space},
                        {SDLK_ESCAPE, Key::Escape},
                        {SDLK_KP_ENTER, Key::Return},
                        {SDLK_LEFT, Key::Left},
                        {SDLK_BACKQUOTE, Key::BackQuote},
                        {SDLK_PRINTSCREEN, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(InputMapping, FingersTakeTheLowestFreePointerFromOne) {
  FingerIds ids;
  EXPECT_EQ(ids.press(100), 1);
  EXPECT_EQ(ids.press(200), 2);
  EXPECT_EQ(ids.press(100), 1) << "a finger keeps its id";
  EXPECT_EQ(ids.release(100), 1);
  EXPECT_EQ(ids.find(100), std::nullopt);
  EXPECT_EQ(ids.press(300), 1) << "the freed id comes back";
  EXPECT_EQ(ids.find(200), 2);
  EXPECT_EQ(ids.release(999), std::nullopt);
  EXPECT_EQ(ids.held(), 2u);
}

TEST(InputMapping, StickReadingsSpanMinusOneToOne) {
  EXPECT_FLOAT_EQ(stickValue(0), 0.0f);
  EXPECT_FLOAT_EQ(stickValue(32767), 1.0f);
  EXPECT_FLOAT_EQ(stickValue(-32768), -1.0f);
  EXPECT_NEAR(stickValue(16384), 0.5f, 1e-3f);
}
