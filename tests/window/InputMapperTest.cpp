// Keys, finger ids and stick readings as the window hands them to the engine.

#include <gtest/gtest.h>

#include "app/desktop/SdlInput.h"
#include "scenes/Common.h"
#include "scenes/PlayScenes.h"
#include "support/TestWorld.h"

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

// The pad's face buttons press the scene's on-screen controls where they are shown (found by
// their marks, whatever the scene calls them), else the keys the keyboard build reads.
TEST(InputMapping, PadButtonsPressTheOnScreenControlsOrTheKeys) {
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_A), PadButton::A);
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_START), PadButton::Start);
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_Y), std::nullopt);

  TestWorld t("MainAndroid");
  int boosts = 0, flips = 0, pauses = 0, firePresses = 0, fireReleases = 0;
  t.build([&](World& w) {
    SceneObject& canvas = scenes::canvas(w);
    w.ui().bind(scenes::button(w, canvas, "Turbo", {1.0f, 0.0f}, {-450.0f, 150.0f}, {160.0f, 160.0f}, "BOOST",
                               [&] { ++boosts; })
                    .object(),
                UiAction::Boost);
    w.ui().bind(scenes::button(w, canvas, "Roll", {1.0f, 0.0f}, {-220.0f, 460.0f}, {160.0f, 160.0f}, "FLIP",
                               [&] { ++flips; })
                    .object(),
                UiAction::Flip);
    w.ui().bind(scenes::button(w, canvas, "Hold", {1.0f, 1.0f}, {-90.0f, -90.0f}, {110.0f, 110.0f}, "II",
                               [&] { ++pauses; })
                    .object(),
                UiAction::Pause);
    // Named as the touch scenes name theirs, but unmarked: the pad leaves it alone.
    scenes::button(w, canvas, scenes::kBoostButtonName, {0.0f, 0.0f}, {300.0f, 150.0f}, {160.0f, 160.0f}, "B",
                   [&] { boosts += 100; });
    SceneObject& fire =
        scenes::widget(w, canvas, "Trigger", {1.0f, 0.0f}, {-220.0f, 210.0f}, {230.0f, 230.0f});
    w.ui().bind(fire, UiAction::Fire);
    fire.addComponent<Image>();
    auto& handlers = fire.addComponent<PointerHandlers>();
    handlers.onPress = [&](const PointerEvent&) { ++firePresses; };
    handlers.onRelease = [&](const PointerEvent&) { ++fireReleases; };
  });
  t.frame();
  pressPadButton(t.world(), PadButton::B, true);
  pressPadButton(t.world(), PadButton::X, true);
  pressPadButton(t.world(), PadButton::Start, true);
  pressPadButton(t.world(), PadButton::A, true);
  t.frame();
  EXPECT_EQ(boosts, 1);
  EXPECT_EQ(flips, 1);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(firePresses, 1);
  EXPECT_EQ(fireReleases, 0) << "A holds the fire button";
  pressPadButton(t.world(), PadButton::B, false);
  pressPadButton(t.world(), PadButton::A, false);
  t.frame();
  EXPECT_EQ(boosts, 1) << "a button's release clicks nothing";
  EXPECT_EQ(fireReleases, 1);
  EXPECT_FALSE(t->input().getKey(Key::Space));
  EXPECT_FALSE(t->input().getKey(Key::LeftShift));

  // Without on-screen controls (the keyboard build) the buttons are keys.
  TestWorld keys("Main");
  keys.build([](World&) {});
  keys.frame();
  pressPadButton(keys.world(), PadButton::A, true);
  pressPadButton(keys.world(), PadButton::B, true);
  pressPadButton(keys.world(), PadButton::X, true);
  pressPadButton(keys.world(), PadButton::Start, true);
  keys.frame();
  EXPECT_TRUE(keys->input().getKeyDown(Key::Space));
  EXPECT_TRUE(keys->input().getKey(Key::LeftShift));
  EXPECT_TRUE(keys->input().getKeyDown(Key::F));
  EXPECT_TRUE(keys->input().getKeyDown(Key::Escape));
  pressPadButton(keys.world(), PadButton::B, false);
  keys.frame();
  EXPECT_FALSE(keys->input().getKey(Key::LeftShift));
}
