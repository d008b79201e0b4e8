// Keys, finger ids and stick readings as the window hands them to the engine.

#include <gtest/gtest.h>

#include <functional>

#include "app/desktop/SdlInput.h"
#include "app/render/CanvasPainter.h"
#include "names/GameNames.h"
#include "scenes/Common.h"
#include "scenes/PlayScenes.h"
#include "support/TestWorld.h"

TEST(InputMapping, SdlKeysReachTheEngineKeys) {
  struct Case {
    SDL_Keycode sdl;
    std::optional<Key> key;
  };
  // A and Z, 0 and 9, F1 and F12 are the ends of their runs, where a mapping by offset would go
  // wrong first. Keypad Enter shares Return, and a key the engine has no use for gives nothing.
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
                        {SDLK_PERIOD, Key::Period},  // split screen's second player
                        {SDLK_SLASH, Key::Slash},
                        {SDLK_PRINTSCREEN, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

// W, A, S, D by where they sit, the rest by their labels: on AZERTY Z/Q/S/D steer as W/A/S/D do.
TEST(InputMapping, MovementKeysKeepTheirPlaceOnAnyLayout) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    std::optional<Key> key;
  };
  // The sym is the label and the scancode the place. On AZERTY the key labelled W must not steer
  // as well: it sits at Z's place and gives Z, otherwise two keys would be W and none Z. Outside
  // such swaps the label wins, as with the QWERTZ Z at Y's place.
  const Case cases[] = {
      {"QWERTY W", SDLK_w, SDL_SCANCODE_W, Key::W},
      {"AZERTY Z, where W sits", SDLK_z, SDL_SCANCODE_W, Key::W},
      {"AZERTY Q, where A sits", SDLK_q, SDL_SCANCODE_A, Key::A},
      {"AZERTY W, where Z sits", SDLK_w, SDL_SCANCODE_Z, Key::Z},
      {"AZERTY A, where Q sits", SDLK_a, SDL_SCANCODE_Q, Key::Q},
      {"AZERTY M, where ; sits", SDLK_m, SDL_SCANCODE_SEMICOLON, Key::M},
      {"QWERTZ Z, where Y sits: by label", SDLK_z, SDL_SCANCODE_Y, Key::Z},
      {"Dvorak F, by label", SDLK_f, SDL_SCANCODE_Y, Key::F},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
  };
  for (const Case& c : cases) {
    // Zeroed first, so the fields the cases do not set, such as the modifiers, hold no stray
    // values.
    SDL_Keysym key{};
    key.sym = c.sym;
    key.scancode = c.scancode;
    EXPECT_EQ(keyFromSdl(key), c.key) << c.what;
  }
}

TEST(InputMapping, FingersTakeTheLowestFreePointerFromOne) {
  FingerIds ids;
  EXPECT_EQ(ids.press(100), 1);
  EXPECT_EQ(ids.press(200), 2);
  EXPECT_EQ(ids.press(100), 1) << "a finger keeps its id";
  // Release hands back the id the finger had, which the caller needs to end the right pointer.
  EXPECT_EQ(ids.release(100), 1);
  EXPECT_EQ(ids.find(100), std::nullopt);
  // Finger 200 still holds 2, so the lowest free id is 1 and not a new 3.
  EXPECT_EQ(ids.press(300), 1) << "the freed id comes back";
  EXPECT_EQ(ids.find(200), 2);
  // An unknown finger gives nothing and frees nothing: 200 and 300 are still held, hence the count
  // of 2 below.
  EXPECT_EQ(ids.release(999), std::nullopt);
  EXPECT_EQ(ids.held(), 2u);
}

// A phone's page going out of sight may never send the fingers' ends: what they and the mouse
// hold is let go of then (a held FIRE would stream on, the stick stay pushed), clicking nothing.
TEST(InputMapping, GoingToTheBackgroundLetsGoOfWhatTheFingersAndTheMouseHold) {
  TestWorld t("MainAndroid");
  int presses = 0, releases = 0, clicks = 0, pauses = 0;
  Ref<SceneObject> trigger, other;
  t.build([&](World& w) {
    w.createObject("Craft").setTag(tags::Player);
    SceneObject& canvas = scenes::canvas(w);
    SceneObject& fire =
        scenes::widget(w, canvas, "Trigger", {1.0f, 0.0f}, {-220.0f, 210.0f}, {230.0f, 230.0f});
    fire.addComponent<Image>();
    auto& handlers = fire.addComponent<PointerHandlers>();
    handlers.onPress = [&](const PointerEvent&) { ++presses; };
    handlers.onRelease = [&](const PointerEvent&) { ++releases; };
    trigger = Ref<SceneObject>(fire);
    other = Ref<SceneObject>(
        scenes::button(w, canvas, "Other", {0.0f, 0.0f}, {300.0f, 300.0f}, {160.0f, 160.0f}, "", [&] {
          ++clicks;
        }).object());
    w.ui().bind(scenes::button(w, canvas, "Hold", {1.0f, 1.0f}, {-90.0f, -90.0f}, {120.0f, 120.0f}, "",
                               [&] { ++pauses; })
                    .object(),
                UiAction::Pause);
  });
  t.frame();
  InputFeed feed;
  const CanvasMapping mapping = CanvasMapping::forScreen(1920.0f, 1080.0f);
  auto screenPoint = [&](const Ref<SceneObject>& widget) {
    return mapping.toScreen(widget->getComponent<RectTransform>()->canvasRect().centre());
  };
  feed.handle(InputEvent::touch(7, InputEvent::Phase::Down, screenPoint(trigger)), t.world(), mapping);
  feed.handle(InputEvent::mouseButton(0, true, screenPoint(other)), t.world(), mapping);
  t.frame();
  ASSERT_EQ(presses, 1);
  ASSERT_EQ(trigger->getComponent<PointerHandlers>()->held(), 1);

  feed.handle(InputEvent::ofType(InputEvent::Type::Background), t.world(), mapping);
  t.frame();
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(trigger->getComponent<PointerHandlers>()->held(), 0);
  EXPECT_EQ(clicks, 0) << "the mouse's button is let go of away from it";
  EXPECT_EQ(pauses, 1);

  // The finger's end, if it comes after all, finds nothing left to let go of.
  feed.handle(InputEvent::touch(7, InputEvent::Phase::Up, screenPoint(trigger)), t.world(), mapping);
  feed.handle(InputEvent::mouseButton(0, false, screenPoint(other)), t.world(), mapping);
  t.frame();
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0);
}

TEST(InputMapping, StickReadingsSpanMinusOneToOne) {
  EXPECT_FLOAT_EQ(stickValue(0), 0.0f);
  EXPECT_FLOAT_EQ(stickValue(32767), 1.0f);
  // The range is lopsided. Dividing -32768 by 32767 would give about -1.00003, too far from -1 for
  // this comparison, so the negative end must be scaled by its own size or clamped.
  EXPECT_FLOAT_EQ(stickValue(-32768), -1.0f);
  EXPECT_NEAR(stickValue(16384), 0.5f, 1e-3f);
}

// Keys and the pad's face buttons press the scene's on-screen controls where they are shown
// (found by their marks, whatever the scene calls them), else the keys the keyboard build reads.
TEST(InputMapping, KeysAndPadButtonsPressTheOnScreenControlsOrTheKeys) {
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_A), PadButton::A);
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_Y), PadButton::Y);
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_START), PadButton::Start);
  EXPECT_EQ(padButtonFromSdl(SDL_CONTROLLER_BUTTON_LEFTSTICK), std::nullopt);

  // Each control as a key and as a pad button: fire, boost, flip, mini-gun, pause.
  struct Device {
    const char* name;
    std::function<void(World&, int control, bool down)> press;
  };
  const Key keyOf[] = {Key::Space, Key::LeftShift, Key::F, Key::M, Key::Escape};
  const PadButton padOf[] = {PadButton::A, PadButton::B, PadButton::X, PadButton::Y, PadButton::Start};
  InputFeed feed;
  const CanvasMapping mapping;
  const Device devices[] = {
      {"keyboard", [&](World& w, int control,
                       bool down) { feed.handle(InputEvent::keyEvent(keyOf[control], down), w, mapping); }},
      {"gamepad", [&](World& w, int control, bool down) { pressPadButton(w, padOf[control], down); }},
  };
  for (const Device& device : devices) {
    SCOPED_TRACE(device.name);
    TestWorld t("MainAndroid");
    int boosts = 0, flips = 0, miniGuns = 0, pauses = 0, firePresses = 0, fireReleases = 0, covered = 0;
    t.build([&](World& w) {
      w.createObject("Craft").setTag(tags::Player);  // in flight: the keys fly, not the menus
      SceneObject& canvas = scenes::canvas(w);
      auto counted = [&](const char* name, glm::vec2 place, UiAction action, int& count) {
        w.ui().bind(
            scenes::button(w, canvas, name, {1.0f, 0.0f}, place, {120.0f, 120.0f}, name, [&] { ++count; })
                .object(),
            action);
      };
      counted("Turbo", {-450.0f, 150.0f}, UiAction::Boost, boosts);
      counted("Roll", {-220.0f, 460.0f}, UiAction::Flip, flips);
      counted("Gun", {-450.0f, 460.0f}, UiAction::MiniGun, miniGuns);
      counted("Hold", {-90.0f, 900.0f}, UiAction::Pause, pauses);
      // Named as the touch scenes name theirs, but unmarked: keys and pad leave it alone.
      scenes::button(w, canvas, scenes::kBoostButtonName, {0.0f, 0.0f}, {300.0f, 150.0f}, {160.0f, 160.0f},
                     "B", [&] { boosts += 100; });
      SceneObject& fire =
          scenes::widget(w, canvas, "Trigger", {1.0f, 0.0f}, {-220.0f, 210.0f}, {230.0f, 230.0f});
      w.ui().bind(fire, UiAction::Fire);
      fire.addComponent<Image>();
      auto& handlers = fire.addComponent<PointerHandlers>();
      handlers.onPress = [&](const PointerEvent&) { ++firePresses; };
      handlers.onRelease = [&](const PointerEvent&) { ++fireReleases; };
      // Over the fire button's middle: the key and the button press the control itself, not a point.
      scenes::button(w, canvas, "Cover", {1.0f, 0.0f}, {-220.0f, 210.0f}, {80.0f, 80.0f}, "",
                     [&] { ++covered; });
    });
    t.frame();
    for (int control = 0; control < 5; ++control) device.press(t.world(), control, true);
    t.frame();
    EXPECT_EQ(boosts, 1);
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(miniGuns, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(firePresses, 1);
    EXPECT_EQ(fireReleases, 0) << "fire is held";
    for (int control = 0; control < 5; ++control) device.press(t.world(), control, false);
    t.frame();
    EXPECT_EQ(boosts, 1) << "a release clicks nothing";
    EXPECT_EQ(fireReleases, 1);
    EXPECT_EQ(covered, 0);
    for (Key key : keyOf) EXPECT_FALSE(t->input().getKey(key)) << keyName(key);

    // Without on-screen controls (the keyboard build) they are keys.
    TestWorld keys("Main");
    keys.build([](World& w) { w.createObject("Craft").setTag(tags::Player); });
    keys.frame();
    for (int control = 0; control < 5; ++control) device.press(keys.world(), control, true);
    keys.frame();
    for (Key key : keyOf) EXPECT_TRUE(keys->input().getKeyDown(key)) << keyName(key);
    for (int control = 0; control < 5; ++control) device.press(keys.world(), control, false);
    keys.frame();
    for (Key key : keyOf) EXPECT_FALSE(keys->input().getKey(key)) << keyName(key);
  }
}
