// The title menu walked by keys alone and by a gamepad alone, through the same input events the
// window hands over: the focus moves, presses, changes a slider, goes back and starts a game.

#include <gtest/gtest.h>

#include <functional>

#include "app/core/Session.h"
#include "app/frontend/InputEvents.h"
#include "app/render/CanvasPainter.h"
#include "names/GameNames.h"
#include "support/TestWorld.h"
#include "window/HeadlessMenuRun.h"

namespace {

// The order is a contract: keyFor and padFor index their arrays by the enumerator's value, so
// Press, the fourth, picks Key::Return or PadButton::A. A step added or moved here needs the same
// change in both arrays.
enum class Step { Up, Down, Left, Press, Back };

struct Walker {
  const char* name;
  std::function<InputEvent(Step, bool down)> event;
};

InputEvent keyFor(Step step, bool down) {
  const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Return, Key::Escape};
  return InputEvent::keyEvent(keys[static_cast<int>(step)], down);
}

InputEvent padFor(Step step, bool down) {
  const PadButton buttons[] = {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::A, PadButton::B};
  return InputEvent::padButton(buttons[static_cast<int>(step)], down);
}

}  // namespace

TEST(MenuFocus, TheTitleMenuWalksByKeysAloneAndByPadAlone) {
  // Both devices take the same walk. A new HeadlessMenuRun and InputFeed for each round keep the
  // page and the focus of the keyboard's walk out of the gamepad's.
  for (const Walker& walker : {Walker{"keyboard", keyFor}, Walker{"gamepad", padFor}}) {
    SCOPED_TRACE(walker.name);
    HeadlessMenuRun run;
    World& world = run.world;
    InputFeed feed;
    const CanvasMapping mapping;
    auto settle = [&] { run.settle(); };
    // One step is a press and its release, then time for the world to act on it, so the checks
    // that follow see the page and focus as they end up.
    auto step = [&](Step s) {
      feed.handle(walker.event(s, true), world, mapping);
      feed.handle(walker.event(s, false), world, mapping);
      settle();
    };
    // Asks the feed again at each call because pages come and go; a lost focus gives a readable
    // name instead of a null pointer.
    auto focusedName = [&]() -> std::string {
      SceneObject* widget = feed.focus().focused(world);
      return widget ? widget->name() : "(none)";
    };
    settle();
    ASSERT_TRUE(MenuFocus::menusActive(world));
    EXPECT_FALSE(feed.focus().ring(world)) << "no ring before the first key";

    step(Step::Down);
    EXPECT_EQ(focusedName(), "playButton") << "the first press shows the focus at the top";
    EXPECT_TRUE(feed.focus().ring(world));
    // The first Down only brought up the focus on playButton, so two more are needed to get to
    // settingsButton.
    step(Step::Down);
    step(Step::Down);
    ASSERT_EQ(focusedName(), "settingsButton");
    step(Step::Press);
    ASSERT_TRUE(world.find("musicVolumeSlider")) << "the settings page is open";

    step(Step::Down);
    ASSERT_EQ(focusedName(), "masterVolumeSlider") << "the page's top row";
    step(Step::Down);
    ASSERT_EQ(focusedName(), "musicVolumeSlider");
    Ref<Slider> music = world.find("musicVolumeSlider")->getComponent<Slider>();
    // Compared with its own earlier value, so the slider's starting level is free, as long as it
    // is not already at its minimum.
    const float before = music->value();
    step(Step::Left);
    EXPECT_LT(music->value(), before) << "sideways moves the slider";
    EXPECT_EQ(focusedName(), "musicVolumeSlider");

    step(Step::Back);
    ASSERT_TRUE(world.find("playButton")) << "back on the title page";
    step(Step::Up);  // the focus left with its page: the first move finds the top again
    ASSERT_EQ(focusedName(), "playButton");
    step(Step::Press);
    ASSERT_TRUE(world.find("combatButton"));
    step(Step::Down);
    ASSERT_EQ(focusedName(), "combatButton");
    step(Step::Press);
    // A further settle on top of the one inside step, before the scene's name is checked.
    settle();
    EXPECT_EQ(world.activeSceneName(), "MainAndroid");
    EXPECT_FALSE(MenuFocus::menusActive(world)) << "in flight the keys fly";
  }
}

TEST(MenuFocus, ThePauseScreenWorksByKeys) {
  HeadlessMenuRun run(scene_names::MainAndroid);
  Session& session = run.session;
  World& world = run.world;
  InputFeed feed;
  const CanvasMapping mapping;
  // Thirty frames at 60 a second: half a second of game after the key's press and release.
  auto press = [&](Key key) {
    feed.handle(InputEvent::keyEvent(key, true), world, mapping);
    feed.handle(InputEvent::keyEvent(key, false), world, mapping);
    for (int i = 0; i < 30; ++i) session.frame(1.0f / 60.0f);
  };
  for (int i = 0; i < 30; ++i) session.frame(1.0f / 60.0f);
  ASSERT_FALSE(MenuFocus::menusActive(world)) << "in flight";
  press(Key::Down);
  EXPECT_FALSE(feed.focus().ring(world)) << "in flight the arrows fly";

  press(Key::Escape);
  // Paused means a time scale of 0, yet press goes on running session frames, and the menu must
  // still answer keys in them.
  ASSERT_EQ(world.clock().timeScale, 0.0f);
  ASSERT_TRUE(MenuFocus::menusActive(world));
  press(Key::Down);
  SceneObject* focused = feed.focus().focused(world);
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->name(), "resumeButton");
  press(Key::Return);
  EXPECT_GT(world.clock().timeScale, 0.0f) << "resumed by its button";
  EXPECT_FALSE(feed.focus().ring(world)) << "no ring in flight";
}
