// The title menu walked by keys alone and by a gamepad alone, through the same input events the
// window hands over: the focus moves, presses, changes a slider, goes back and starts a game.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/core/Session.h"
#include "app/frontend/InputEvents.h"
#include "app/render/CanvasPainter.h"
#include "menu/PauseManager.h"
#include "names/GameNames.h"
#include "scenes/Common.h"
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

namespace {

// A page of the game: the scene it is in and the widgets pressed from that scene's start to open it.
struct Page {
  BuildKind build;
  std::string scene;
  std::vector<std::string> presses;
};

std::string pageName(const Page& page) {
  std::string name = std::string(buildName(page.build)) + " " + (page.scene.empty() ? "Home" : page.scene);
  for (const std::string& press : page.presses) name += " > " + press;
  return name;
}

PauseManager* pauseScreen(World& world) {
  for (SceneObject* object : world.objects())
    if (auto pause = object->getComponent<PauseManager>()) return pause.get();
  return nullptr;
}

// The widgets the arrows reach from the page's first, moving from each one reached in every
// direction that moves the focus there (sideways changes a slider or a dropdown instead).
std::set<SceneObject*> reachedByArrows(World& world) {
  MenuFocus start;
  start.move(world, MenuFocus::Move::Down);
  std::set<SceneObject*> reached;
  std::vector<SceneObject*> next;
  if (SceneObject* first = start.focused(world)) next.push_back(first);
  while (!next.empty()) {
    SceneObject* from = next.back();
    next.pop_back();
    if (!reached.insert(from).second) continue;
    const bool changesSideways = from->getComponent<Slider>() || from->getComponent<Dropdown>();
    for (MenuFocus::Move move :
         {MenuFocus::Move::Up, MenuFocus::Move::Down, MenuFocus::Move::Left, MenuFocus::Move::Right}) {
      if (changesSideways && (move == MenuFocus::Move::Left || move == MenuFocus::Move::Right)) continue;
      MenuFocus focus;
      focus.focusOn(*from);
      focus.move(world, move);
      if (SceneObject* to = focus.focused(world)) next.push_back(to);
    }
  }
  return reached;
}

}  // namespace

// Every widget of every page of both builds can be reached by the arrows, and so by the D-pad,
// which moves the same focus.
TEST(MenuFocus, EveryWidgetOfEveryPageIsReachedByArrows) {
  std::vector<Page> pages;
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    const bool touch = build == BuildKind::Touch;
    for (const std::vector<std::string>& presses :
         std::vector<std::vector<std::string>>{{},
                                               {"playButton"},
                                               {"playButton", "hintsButton"},
                                               {"creditsButton"},
                                               {"settingsButton"},
                                               {"settingsButton", "controlsButton"},
                                               {"extrasButton"}})
      pages.push_back({build, "", presses});
    for (const std::string& scene :
         {std::string(touch ? scene_names::MainAndroid : scene_names::Main),
          std::string(touch ? scene_names::Race_Game_Android : scene_names::Race_Game)}) {
      pages.push_back({build, scene, {"pause"}});
      pages.push_back({build, scene, {"pause", "exitToMenuButton"}});
      pages.push_back({build, scene, {"game over"}});
    }
    // Free flight for two and the quiz have no pause screen: their keys fly, and Escape or B press
    // their menu button.
    pages.push_back({build, scene_names::Garage, {}});
  }

  for (const Page& page : pages) {
    SCOPED_TRACE(pageName(page));
    HeadlessMenuRun run(page.scene, page.build);
    World& world = run.world;
    run.settle(30);
    for (const std::string& press : page.presses) {
      if (press == "pause") {
        InputFeed feed;
        feed.handle(InputEvent::keyEvent(Key::Escape, true), world, CanvasMapping());
        run.session.frame(1.0f / 60.0f);
        feed.handle(InputEvent::keyEvent(Key::Escape, false), world, CanvasMapping());
      } else if (press == "game over") {
        // As a director ends the game: the time stops and the pause screen shows the end.
        ASSERT_TRUE(pauseScreen(world));
        pauseScreen(world)->gameOver = true;
        world.clock().timeScale = 0.0f;
      } else {
        Ref<SceneObject> widget = world.find(press);
        ASSERT_TRUE(widget) << press << " is not on screen";
        world.ui().click(*widget);
      }
      run.settle();
    }
    ASSERT_TRUE(MenuFocus::menusActive(world));
    const std::vector<SceneObject*> shown = MenuFocus::widgets(world);
    ASSERT_FALSE(shown.empty());
    const std::set<SceneObject*> reached = reachedByArrows(world);
    for (SceneObject* widget : shown)
      EXPECT_TRUE(reached.count(widget)) << widget->name() << " is out of reach";
  }
}

// Return, Space or A on a slider leave it where it is (Left and Right move it); a slider's value
// is in the settings file as soon as it is let go, by keys or by pointer, and when its page closes.
TEST(MenuFocus, ASliderKeepsItsValueWhenPressedAndIsStoredWhenLetGo) {
  HeadlessMenuRun run;
  World& world = run.world;
  InputFeed feed;
  const CanvasMapping mapping;
  auto key = [&](Key k) {
    feed.handle(InputEvent::keyEvent(k, true), world, mapping);
    feed.handle(InputEvent::keyEvent(k, false), world, mapping);
    run.settle(2);
  };
  auto stored = [&](const char* name) { return SettingsStore(run.settingsPath()).getFloat(name, -1.0f); };
  run.settle();
  world.ui().click(*world.find("settingsButton"));
  run.settle();
  Ref<Slider> effects = world.find("sfxVolumeSlider")->getComponent<Slider>();
  Ref<Slider> music = world.find("musicVolumeSlider")->getComponent<Slider>();
  effects->setValue(0.8f);
  music->setValue(0.8f);

  feed.focus().focusOn(effects->object());
  for (Key press : {Key::Return, Key::Space}) {
    key(press);
    EXPECT_FLOAT_EQ(effects->value(), 0.8f) << "a press moves no slider";
  }
  key(Key::Left);
  EXPECT_FLOAT_EQ(effects->value(), 0.75f);
  EXPECT_FLOAT_EQ(stored("sfxVolume"), 0.75f) << "stored by the key's step";

  // Dragged by a finger: stored when the finger lifts.
  const Rect track = music->object().getComponent<RectTransform>()->canvasRect();
  const glm::vec2 quarter{track.x + track.width * 0.25f, track.centre().y};
  world.ui().pointerDown(1, track.centre());
  world.ui().pointerMove(1, quarter);
  run.settle(2);
  EXPECT_NEAR(music->value(), 0.25f, 0.01f);
  world.ui().pointerUp(1, quarter);
  run.settle(2);
  EXPECT_NEAR(stored("musicVolume"), 0.25f, 0.01f) << "stored when let go";

  // Changed and not let go (a finger still down as the page is left): stored as the page closes.
  world.ui().pointerDown(2, {track.x + track.width * 0.6f, track.centre().y});
  run.settle(2);
  world.ui().click(*world.find("returnButton"));
  run.settle(2);
  EXPECT_NEAR(stored("musicVolume"), 0.6f, 0.01f);
}

// Each of the four moves from the middle of a cross of buttons reaches the one that way, past a
// nearer one off to the side, and the opposite move comes back; at the edge a move stays put.
TEST(MenuFocus, EachMoveGoesItsOwnWay) {
  TestWorld t("Home", 0);
  t.build([](World& w) {
    SceneObject& canvas = scenes::canvas(w);
    auto at = [&](const char* name, glm::vec2 place) {
      scenes::button(w, canvas, name, {0.5f, 0.5f}, place, {120.0f, 80.0f}, name, [] {});
    };
    at("middle", {0.0f, 0.0f});
    at("up", {0.0f, 300.0f});
    at("down", {0.0f, -300.0f});
    at("left", {-400.0f, 0.0f});
    at("right", {400.0f, 0.0f});
    // Nearer than "right" and "up", but far off both ways.
    at("aside", {150.0f, 150.0f});
  });
  t.frame();
  struct Case {
    MenuFocus::Move move, back;
    const char* reached;
  };
  using M = MenuFocus::Move;
  const Case cases[] = {{M::Up, M::Down, "up"},
                        {M::Down, M::Up, "down"},
                        {M::Left, M::Right, "left"},
                        {M::Right, M::Left, "right"}};
  MenuFocus focus;
  ASSERT_TRUE(MenuFocus::menusActive(t.world()));
  for (const Case& c : cases) {
    focus.focusOn(*t->find("middle"));
    focus.move(t.world(), c.move);
    ASSERT_NE(focus.focused(t.world()), nullptr);
    EXPECT_EQ(focus.focused(t.world())->name(), c.reached);
    focus.move(t.world(), c.back);
    EXPECT_EQ(focus.focused(t.world())->name(), "middle") << "back from " << c.reached;
  }
  focus.focusOn(*t->find("down"));
  focus.move(t.world(), M::Down);
  EXPECT_EQ(focus.focused(t.world())->name(), "down") << "nothing further down";
}

// The exit question's keys start on No: Return twice from "Exit to Menu" asks and stays.
// The touch scene played with keys says how keys resume.
TEST(MenuFocus, TheExitQuestionStartsOnNoAndThePauseTextFitsTheKeys) {
  for (bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "keys seen" : "touch only");
    HeadlessMenuRun run(scene_names::MainAndroid);
    World& world = run.world;
    InputFeed feed;
    const CanvasMapping mapping;
    auto press = [&](Key key) {
      feed.handle(InputEvent::keyEvent(key, true), world, mapping);
      feed.handle(InputEvent::keyEvent(key, false), world, mapping);
      run.settle(10);
    };
    run.settle(30);
    if (keys) world.device().noteKeyboard();
    world.ui().click(*world.ui().findBound(UiAction::Pause));
    run.settle(10);
    EXPECT_EQ(pauseScreen(world)->centerText->text,
              keys ? PauseManager::kPauseTextDesktop : PauseManager::kPauseTextTouch);

    feed.focus().focusOn(*world.find("exitToMenuButton"));
    press(Key::Return);
    ASSERT_TRUE(world.find("exitNoButton"));
    ASSERT_TRUE(feed.focus().ring(world)) << "the keys were in use: the ring shows at once";
    EXPECT_EQ(feed.focus().focused(world)->name(), "exitNoButton");
    press(Key::Return);
    EXPECT_TRUE(world.find("resumeButton")) << "No: back on the pause screen";
    EXPECT_EQ(world.activeSceneName(), scene_names::MainAndroid);
  }
}
