// Every screen of both builds laid out on every shape of landscape screen, from 4:3 to 21:9, at
// the smallest and largest controls size, computed from the canvas layout: no two widgets of a
// screen overlap, none leaves the screen or pokes out of the rounded panel it is drawn on,
// controls keep to the safe area and are large enough for a thumb.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "app/render/CanvasPainter.h"
#include "menu/PauseManager.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "scenes/Common.h"
#include "scenes/Hud.h"

using namespace scenes;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// 4:3 tablets, 16:9 monitors, 19.5:9 phones, 21:9 monitors.
constexpr float kAspects[] = {4.0f / 3.0f, 16.0f / 9.0f, 19.5f / 9.0f, 21.0f / 9.0f};
// About 9 mm on a six-inch phone held sideways.
constexpr float kSmallestTarget = 150.0f;
// Rounding slack: widgets that only touch do not overlap.
constexpr float kSlack = 0.5f;

struct Drawn {
  const SceneObject* object;
  Rect rect;        // what shows: a label's block of text, a control's whole rectangle
  bool control;     // takes presses
  int layer;        // a backdrop over the whole screen starts a new layer over the last
  Rect openList{};  // an open dropdown's list, drawn over everything
};

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

void collect(const SceneObject& object, const Rect& screen, int& layer, std::vector<Drawn>& out) {
  if (object.destroyed() || !object.activeSelf()) return;
  auto rectTransform = object.getComponent<RectTransform>();
  if (rectTransform && !object.getComponent<Canvas>()) {
    const Rect rect = rectTransform->canvasRect();
    auto image = object.getComponent<Image>();
    auto label = object.getComponent<TextLabel>();
    const bool picture = image && image->enabled && image->colour.a > 0.0f;
    const bool words = label && label->enabled && !label->text.empty();
    if (picture && inside(screen, rect)) {
      ++layer;  // a backdrop: what it covers is not part of the screen over it
    } else if (pressable(object) || picture) {
      Drawn drawn{&object, rect, pressable(object), layer};
      if (auto dropdown = object.getComponent<Dropdown>(); dropdown && dropdown->expanded) {
        drawn.openList = rect;
        for (std::size_t i = 0; i < dropdown->options.size(); ++i) {
          Rect option = dropdown->optionRect(i);
          drawn.openList.height += drawn.openList.y - option.y;
          drawn.openList.y = option.y;
        }
      }
      out.push_back(drawn);
    } else if (words) {
      out.push_back({&object, textBlock(*label, rect), false, layer});
    }
  }
  for (const Transform* child : object.transform().children()) collect(child->object(), screen, layer, out);
}

// Whether a point lies inside a rectangle with corners rounded by `radius`.
bool insideRounded(glm::vec2 p, const Rect& r, float radius) {
  const glm::vec2 low{r.x + radius, r.y + radius}, high{r.x + r.width - radius, r.y + r.height - radius};
  const glm::vec2 nearest = glm::clamp(p, low, high);
  return glm::distance(p, nearest) <= radius + kSlack;
}

// A widget drawn on a rounded panel or card keeps inside its rounded shape: its own corners
// (rounded as the painter rounds them) clear of the panel's.
bool onItsPanel(const SceneObject& widget, const Rect& rect, const Rect& panelRect) {
  if (!inside(rect, panelRect)) return false;
  const float panelRadius = cornerRadius(panelRect.width, panelRect.height, 1.0f);
  auto image = widget.getComponent<Image>();
  const float own = image && image->rounded ? cornerRadius(rect.width, rect.height, 1.0f) : 0.0f;
  // A rounded corner's outermost point, on its diagonal.
  const float in = own * (1.0f - 0.70710678f);
  for (glm::vec2 corner :
       {glm::vec2(rect.x + in, rect.y + in), glm::vec2(rect.x + rect.width - in, rect.y + in),
        glm::vec2(rect.x + in, rect.y + rect.height - in),
        glm::vec2(rect.x + rect.width - in, rect.y + rect.height - in)})
    if (!insideRounded(corner, panelRect, panelRadius)) return false;
  return true;
}

bool touchArea(const SceneObject& object) {
  auto image = object.getComponent<Image>();
  return pressable(object) && !(image && image->enabled && image->colour.a > 0.0f) &&
         !object.getComponent<TextLabel>();
}

bool isAncestor(const SceneObject& a, const SceneObject& b) {
  for (const Transform* at = b.transform().parent(); at; at = at->parent())
    if (&at->object() == &a) return true;
  return false;
}

// Widgets that only touch do not overlap.
bool overlap(const Rect& a, const Rect& b) {
  return overlaps({a.x + kSlack, a.y + kSlack, a.width - 2.0f * kSlack, a.height - 2.0f * kSlack}, b);
}

std::string describe(const Drawn& d) {
  std::ostringstream out;
  out << "'" << d.object->name() << "' (" << d.rect.x << ", " << d.rect.y << ", " << d.rect.width << " x "
      << d.rect.height << ")";
  return out.str();
}

// What is wrong with the screen as it stands, one line a fault.
std::vector<std::string> layoutFaults(World& world) {
  std::vector<std::string> faults;
  const glm::vec2 size = world.ui().canvasSize();
  const Rect screen{0.0f, 0.0f, size.x, size.y};
  const Rect safe = Canvas::safeArea(size);
  std::vector<Drawn> drawn;
  int layer = 0;
  // Each canvas is a layer of its own (the world's markers under the controls, the turn-the-device
  // cover over everything).
  for (SceneObject* canvas : world.ui().canvases()) collect(*canvas, screen, ++layer, drawn);

  for (const Drawn& d : drawn) {
    if (!inside(d.rect, screen)) faults.push_back(describe(d) + " leaves the screen");
    if (d.openList.height > 0.0f && !inside(d.openList, screen))
      faults.push_back(describe(d) + "'s list leaves the screen");
    if (d.control && !inside(d.rect, safe)) faults.push_back(describe(d) + " leaves the safe area");
    if (d.control && std::min(d.rect.width, d.rect.height) < kSmallestTarget - kSlack)
      faults.push_back(describe(d) + " is too small to tap");
    if (auto label = d.object->getComponent<TextLabel>(); label && !d.control && !label->text.empty()) {
      Rect rect = d.object->getComponent<RectTransform>()->canvasRect();
      if (d.rect.height > rect.height * 1.1f + kSlack)
        faults.push_back(describe(d) + " does not fit its rectangle");
    }
  }
  for (const Drawn& d : drawn) {
    if (!d.control && !d.object->getComponent<Image>()) continue;
    // The nearest rounded picture it is drawn on.
    for (const Transform* at = d.object->transform().parent(); at; at = at->parent()) {
      auto panel = at->object().getComponent<Image>();
      auto panelRect = at->object().getComponent<RectTransform>();
      if (!panel || !panelRect || !panel->rounded || panel->colour.a <= 0.0f) continue;
      if (!onItsPanel(*d.object, d.rect, panelRect->canvasRect()))
        faults.push_back(describe(d) + " pokes out of its panel '" + at->object().name() + "'");
      break;
    }
  }
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn &a = drawn[i], &b = drawn[j];
      if (a.layer != b.layer) continue;
      if (isAncestor(*a.object, *b.object) || isAncestor(*b.object, *a.object)) continue;
      // A touch area (it takes presses and draws nothing) lies under what is drawn; it must only
      // keep clear of other controls.
      if ((touchArea(*a.object) && !b.control) || (touchArea(*b.object) && !a.control)) continue;
      if (overlap(a.rect, b.rect)) faults.push_back(describe(a) + " overlaps " + describe(b));
    }
  return faults;
}

// ---------------------------------------------------------------- reaching each screen

struct ScreenRun {
  TempDir dir;
  std::unique_ptr<Session> session;
  ScreenRun(BuildKind build, const std::string& scene, bool touchOnly = false, int controlsSize = 100) {
    std::ofstream(dir.path("settings.toml")) << "\"interfaceSize\" = " << controlsSize << "\n";
    Options options;
    options.build = build;
    options.scene = scene;
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    session = std::make_unique<Session>(options);
    // A phone: its menus leave out what only keys or a window can use.
    session->world().device().setTouchScreen(touchOnly);
    session->world().device().setQuitOffered(!touchOnly);
  }
  World& world() { return session->world(); }
  void play(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) session->frame(kDt);
  }
  void click(const std::string& name) {
    Ref<SceneObject> widget = world().find(name);
    ASSERT_TRUE(widget) << name;
    world().ui().click(*widget);
    play(2.0f);  // long enough for a menu camera flight
  }
  void endTheGame() {
    Ref<SceneObject> directors = world().findWithTag("GameManager");
    if (directors) {
      // The member that ends the game is the last one on the object (the desktop one, in desktop).
      directors->getComponents<GameManager>().back()->GameOver();
    } else {
      Ref<SceneObject> race = world().find("RaceGameManager");
      ASSERT_TRUE(race);
      race->getComponent<RaceDirector>()->timeLeft = 0.0f;
    }
    play(0.5f);
  }
};

struct Screen {
  std::string name;
  std::function<void(ScreenRun&)> reach;
};

std::vector<Screen> playScreens() {
  return {
      {"welcome", [](ScreenRun& r) { r.play(1.0f); }},
      {"enemies inbound", [](ScreenRun& r) { r.play(6.0f); }},
      {"playing", [](ScreenRun& r) { r.play(12.0f); }},
      {"paused", [](ScreenRun& r) { r.play(1.0f), r.click("pauseButton"); }},
      {"exit confirmation",
       [](ScreenRun& r) { r.play(1.0f), r.click("pauseButton"), r.click("exitToMenuButton"); }},
      {"game over", [](ScreenRun& r) { r.play(1.0f), r.endTheGame(); }},
      {"game over, exit confirmation",
       [](ScreenRun& r) { r.play(1.0f), r.endTheGame(), r.click("exitToMenuButton"); }},
  };
}

std::vector<Screen> homeScreens(BuildKind build) {
  std::vector<Screen> screens = {
      {"title", [](ScreenRun& r) { r.play(1.0f); }},
      {"level select", [](ScreenRun& r) { r.play(0.5f), r.click("playButton"); }},
      {"high scores", [](ScreenRun& r) { r.play(0.5f), r.click("creditsButton"); }},
      {"settings", [](ScreenRun& r) { r.play(0.5f), r.click("settingsButton"); }},
      {"extras", [](ScreenRun& r) { r.play(0.5f), r.click("extrasButton"); }},
      {"controls", [](ScreenRun& r) { r.play(0.5f), r.click("settingsButton"), r.click("controlsButton"); }},
      {"controls, choosing a key",
       [](ScreenRun& r) {
         r.play(0.5f), r.click("settingsButton"), r.click("controlsButton"), r.click("bindBoostKey");
       }},
  };
  if (build == BuildKind::Desktop)
    screens.push_back(
        {"hints", [](ScreenRun& r) { r.play(0.5f), r.click("playButton"), r.click("hintsButton"); }});
  return screens;
}

std::vector<Screen> garageScreens() {
  return {
      {"turntable", [](ScreenRun& r) { r.play(1.0f); }},
      {"main wing list open", [](ScreenRun& r) { r.play(0.5f), r.click("mainWing"); }},
      {"tail wing list open", [](ScreenRun& r) { r.play(0.5f), r.click("TailWing"); }},
  };
}

struct SceneCase {
  BuildKind build;
  std::string scene;
  std::vector<Screen> screens;
  bool touchOnly = false;
};

std::vector<Screen> phoneHomeScreens() {
  return {
      {"title", [](ScreenRun& r) { r.play(1.0f); }},
      {"settings", [](ScreenRun& r) { r.play(0.5f), r.click("settingsButton"); }},
      {"controls", [](ScreenRun& r) { r.play(0.5f), r.click("settingsButton"), r.click("controlsButton"); }},
      {"extras", [](ScreenRun& r) { r.play(0.5f), r.click("extrasButton"); }},
  };
}

std::vector<SceneCase> everyScene() {
  std::vector<SceneCase> cases;
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    const bool touch = build == BuildKind::Touch;
    cases.push_back({build, "Home", homeScreens(build)});
    cases.push_back({build, touch ? "MainAndroid" : "Main", playScreens()});
    cases.push_back({build, touch ? "Race_Game_Android" : "Race_Game", playScreens()});
    cases.push_back({build, "SplitScreen", {{"flying", [](ScreenRun& r) { r.play(1.0f); }}}});
    cases.push_back({build, "Garage", garageScreens()});
    cases.push_back({build, "Prototype", {{"flying", [](ScreenRun& r) { r.play(1.0f); }}}});
  }
  cases.push_back({BuildKind::Touch, "Home", phoneHomeScreens(), true});
  return cases;
}

class ScreenLayout : public testing::TestWithParam<SceneCase> {};

TEST_P(ScreenLayout, FitsEveryLandscapeScreenWithoutOverlaps) {
  const SceneCase& c = GetParam();
  for (int controlsSize : {100, 150})
    for (const Screen& screen : c.screens) {
      ScreenRun run(c.build, c.scene, c.touchOnly, controlsSize);
      screen.reach(run);
      for (float aspect : kAspects) {
        run.world().ui().setScreenAspect(aspect);
        std::vector<std::string> faults = layoutFaults(run.world());
        std::string all;
        for (const std::string& fault : faults) all += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << screen.name << " at " << aspect << ":1, controls at " << controlsSize
                                    << "%" << all;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ScreenLayout, testing::ValuesIn(everyScene()),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                           return std::string(buildName(info.param.build)) + "_" + info.param.scene +
                                  (info.param.touchOnly ? "_touchOnly" : "");
                         });

}  // namespace

namespace {

// Held upright, every scene is covered by the turn-the-device screen, which fits the upright
// screen, and play stops: through the pause screen in the play scenes (turned back, it is there
// to resume from), by holding the clock elsewhere (turned back, the clock runs on).
TEST(UprightScreen, CoversEverySceneAndHoldsPlayUntilTurnedBack) {
  struct Case {
    BuildKind build;
    const char* scene;
    bool pauseScreen;
  };
  const Case cases[] = {{BuildKind::Touch, "MainAndroid", true},
                        {BuildKind::Desktop, "Race_Game", true},
                        {BuildKind::Touch, "Home", false},
                        {BuildKind::Desktop, "SplitScreen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ScreenRun run(c.build, c.scene);
    World& world = run.world();
    run.play(1.0f);
    EXPECT_FALSE(world.find("TurnDeviceCanvas"));

    world.ui().setScreenAspect(720.0f / 1280.0f);
    run.play(0.2f);
    EXPECT_TRUE(world.find("TurnDeviceCanvas"));
    EXPECT_EQ(world.clock().timeScale, 0.0f);
    std::vector<std::string> faults = layoutFaults(world);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // A tap anywhere lands on the cover.
    SceneObject* top = world.ui().hit(world.ui().canvasSize() * 0.5f);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name(), "turnDeviceShade");

    world.ui().setScreenAspect(16.0f / 9.0f);
    run.play(0.2f);
    EXPECT_FALSE(world.find("TurnDeviceCanvas"));
    if (c.pauseScreen) {
      EXPECT_TRUE(world.find("resumeButton"));
      EXPECT_EQ(world.clock().timeScale, 0.0f);
      run.click("resumeButton");
    }
    EXPECT_EQ(world.clock().timeScale, 1.0f);
  }
}

}  // namespace

namespace {

// Pointers toward what is out of view, swept round every way out of the view in threes at every
// aspect and on a notched phone, keep off everything the play screen shows, its widest wave
// message included, inside the screen's safe area, and never all give up their place.
TEST(EdgePointers, KeepClearOfThePlayScreenAtEveryAspect) {
  struct Screen {
    float aspect;
    std::optional<EventSystem::ScreenInsets> insets;
  };
  std::vector<Screen> screens;
  for (float aspect : kAspects) screens.push_back({aspect, std::nullopt});
  // A phone held sideways, its notch on the left, its rounded corners right, its home bar below.
  screens.push_back({852.0f / 393.0f, EventSystem::ScreenInsets{0.069f, 0.069f, 0.0f, 0.053f}});
  struct Case {
    BuildKind build;
    const char* scene;
    const char* indicators;
  };
  const Case cases[] = {{BuildKind::Touch, "MainAndroid", "enemyIndicators"},
                        {BuildKind::Desktop, "Main", "enemyIndicators"},
                        {BuildKind::Desktop, "Main", "disasterIndicators"},
                        {BuildKind::Touch, "Race_Game_Android", "targetIndicators"},
                        {BuildKind::Desktop, "Race_Game", "targetIndicators"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.indicators);
    ScreenRun run(c.build, c.scene);
    run.play(12.0f);
    World& world = run.world();
    world.find("waveCenterText")->getComponent<TextLabel>()->text = "Wave 1 in 5 Seconds";
    Ref<SceneObject> holder = world.find(c.indicators);
    ASSERT_TRUE(holder);
    EdgeIndicators& indicators = *holder->getComponent<EdgeIndicators>();
    const Transform& camera = world.mainCamera()->transform();
    for (const Screen& screen : screens) {
      const float aspect = screen.aspect;
      world.ui().setScreenAspect(aspect);
      if (screen.insets) world.ui().setScreenInsets(*screen.insets);  // the last screen
      const glm::vec2 size = world.ui().canvasSize();
      const Rect safe = screen.insets ? world.ui().safeArea() : Rect{0.0f, 0.0f, size.x, size.y};
      std::vector<Drawn> hud;
      int layer = 0;
      collect(*world.find("CanvasObject"), {0.0f, 0.0f, size.x, size.y}, layer, hud);
      std::vector<std::string> faults;
      for (int degrees = 0; degrees < 360; degrees += 3) {
        std::vector<glm::vec3> points;
        for (float step : {0.0f, 2.0f, 4.0f}) {
          const float way = glm::radians(static_cast<float>(degrees) + step);
          points.push_back(camera.position() +
                           camera.rotation() * (glm::vec3(std::sin(way), std::cos(way), -0.3f) * 200.0f));
        }
        indicators.targets = [points](std::vector<glm::vec3>& into) { into = points; };
        indicators.onLateFrame();
        bool any = false;
        for (const Ref<SceneObject>& pointer : indicators.pointers) {
          if (!pointer->activeSelf()) continue;
          any = true;
          const Drawn drawn{pointer.get(), pointer->getComponent<RectTransform>()->canvasRect(), false, 0};
          if (!inside(drawn.rect, {0.0f, 0.0f, size.x, size.y}))
            faults.push_back(describe(drawn) + " leaves the screen");
          if (!inside(drawn.rect, safe)) faults.push_back(describe(drawn) + " leaves the safe area");
          for (const Drawn& shown : hud)
            if (overlap(drawn.rect, shown.rect))
              faults.push_back(describe(drawn) + " overlaps " + describe(shown));
        }
        if (!any) faults.push_back("no pointer toward " + std::to_string(degrees) + " degrees");
      }
      std::string all;
      for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 12); ++i) all += "\n  " + faults[i];
      EXPECT_TRUE(faults.empty()) << "at " << aspect << ":1" << (screen.insets ? " notched" : "") << ", "
                                  << faults.size() << " faults" << all;
    }
  }
}

}  // namespace

namespace {

// The arrow over a capture zone ahead, anywhere the craft may meet it, stays clear of the wave
// message at every aspect: the message that a new zone is up must not sit on the zone's arrow.
TEST(WaveMessage, KeepsOffTheZoneArrowAhead) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    SCOPED_TRACE(buildName(build));
    ScreenRun run(build, build == BuildKind::Touch ? "MainAndroid" : "Main");
    run.play(12.0f);
    World& world = run.world();
    TextLabel& wave = *world.find("waveCenterText")->getComponent<TextLabel>();
    wave.text = "Wave 1 in 5 Seconds";
    Ref<SceneObject> zone = world.find("Zone");
    ASSERT_TRUE(zone);
    Ref<SceneObject> arrow;
    for (Transform* part : zone->transform().children())
      if (part->object().name() == "Indicator") arrow = Ref<SceneObject>(part->object());
    ASSERT_TRUE(arrow);
    const Camera& camera = *world.mainCamera();
    const Transform& craft = world.find("Player")->transform();
    for (float aspect : kAspects) {
      world.ui().setScreenAspect(aspect);
      const glm::vec2 size = world.ui().canvasSize();
      const Rect message = textBlock(wave, wave.object().getComponent<RectTransform>()->canvasRect());
      std::vector<std::string> faults;
      // Ahead along the craft's circle, and to either side of it.
      for (float ahead = 8.0f; ahead <= 60.0f; ahead += 4.0f)
        for (float aside = -20.0f; aside <= 20.0f; aside += 5.0f) {
          const glm::vec3 up = glm::normalize(craft.position());
          const glm::quat turn =
              glm::angleAxis(glm::radians(aside), up) *
              glm::angleAxis(glm::radians(ahead), glm::normalize(glm::cross(up, craft.forward())));
          zone->transform().setPosition(turn * craft.position());
          zone->transform().lookAt(glm::vec3(0.0f), math::kUp);
          const Projection where =
              project(camera.object().transform(), camera.fieldOfView, arrow->transform().position(), size);
          if (!where.onScreen) continue;
          // The arrow, its bob included, a little over two units each way.
          const float half =
              2.2f / (where.view.z * std::tan(glm::radians(camera.fieldOfView) * 0.5f)) * size.y * 0.5f;
          const Rect box{where.canvas.x - half, where.canvas.y - half, 2.0f * half, 2.0f * half};
          if (overlaps(box, message))
            faults.push_back("zone " + std::to_string(static_cast<int>(ahead)) + " degrees ahead, " +
                             std::to_string(static_cast<int>(aside)) + " aside");
        }
      std::string all;
      for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 6); ++i) all += "\n  " + faults[i];
      EXPECT_TRUE(faults.empty()) << "at " << aspect << ":1, " << faults.size() << " places" << all;
    }
  }
}

}  // namespace
