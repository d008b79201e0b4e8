// The play screen's helpers: pointers toward planes out of view on the edge they lie past, hit
// feedback where the score is made and when the craft is hit, and the result screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "TestWorld.h"
#include "app/core/Dump.h"
#include "app/core/Session.h"
#include "combat/PlayerManager.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "scenes/Common.h"
#include "scenes/Hud.h"
#include "scenes/PlayScenes.h"
#include "scenes/Templates.h"

using namespace scenes;

namespace {

// Builds small worlds, runs frames and checks what the player would see: which widgets show, where
// they stand and what they say. The components pull their input through callbacks such as targets,
// score and health, so a test changes captured locals or scene objects and then runs a frame for
// the change to show. A find by name that comes back empty is taken to mean the widget is not
// showing. The last test instead runs whole scenes in a headless session, with a best score stored
// beforehand.
constexpr float kDt = 1.0f / 60.0f;

// A camera at the origin looking along +z, and a canvas for the widgets.
SceneObject& lookingAhead(World& world) {
  SceneObject& camera = world.createObject("mainCamera");
  camera.setTag("MainCamera");
  // The angle spans the view from top to bottom: at depth 10 it reaches 10 * tan(30°), about 5.8
  // units, up and down, so planes 60 units off at that depth lie far outside.
  camera.addComponent<Camera>().fieldOfView = 60.0f;
  return camera;
}

// The canvas serves only as the parent, so a panel inside one does as well. The image gives the
// widget something to draw, which matters where it has to count as an obstacle.
SceneObject& widget(World& world, SceneObject& canvas, const std::string& name) {
  SceneObject& object = world.createObject(name, &canvas.transform());
  object.addComponent<RectTransform>().sizeDelta = {100.0f, 100.0f};
  object.addComponent<Image>();
  return object;
}

TEST(EdgeIndicators, PointAtPlanesOutOfViewFromTheEdgeTheyLiePastAndRingThoseInView) {
  struct Case {
    glm::vec3 plane;
    std::string edge;  // empty: in view
  };
  const Case cases[] = {
      {{60, 0, 10}, "right"},   {{-60, 5, 10}, "left"},  {{0, 60, 10}, "top"},
      {{3, -60, 10}, "bottom"}, {{0, 0, -40}, "bottom"},  // straight behind
      {{-40, 2, -40}, "left"},                            // behind and to the left: turn left
      {{2, 1, 40}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge.empty() ? "in view" : c.edge);
    TestWorld t;
    EdgeIndicators* indicators = nullptr;
    t.build([&](World& w) {
      lookingAhead(w);
      SceneObject& canvas = t.canvas();
      indicators = &w.createObject("Indicators").addComponent<EdgeIndicators>();
      indicators->targets = [&c](std::vector<glm::vec3>& into) { into.push_back(c.plane); };
      indicators->markers.push_back(Ref<SceneObject>(widget(w, canvas, "marker")));
      SceneObject& pointer = widget(w, canvas, "pointer");
      w.createObject("distance", &pointer.transform()).addComponent<RectTransform>();
      pointer.transform().children().front()->object().addComponent<TextLabel>();
      indicators->pointers.push_back(Ref<SceneObject>(pointer));
    });
    t.frame();
    const glm::vec2 size = t->ui().canvasSize();
    Ref<SceneObject> pointer = t->find("pointer");
    Ref<SceneObject> marker = t->find("marker");
    if (c.edge.empty()) {
      EXPECT_FALSE(pointer);
      ASSERT_TRUE(marker);
      // Just right of and above the middle, as the plane is.
      glm::vec2 at = marker->getComponent<RectTransform>()->canvasRect().centre();
      EXPECT_GT(at.x, size.x * 0.5f);
      EXPECT_GT(at.y, size.y * 0.5f);
      EXPECT_LT(glm::distance(at, size * 0.5f), 60.0f);
      continue;
    }
    EXPECT_FALSE(marker);
    ASSERT_TRUE(pointer);
    ASSERT_EQ(indicators->edges().size(), 1u);
    EXPECT_EQ(indicators->edges().front(), c.edge);
    Rect r = pointer->getComponent<RectTransform>()->canvasRect();
    const glm::vec2 at = r.centre() - size * 0.5f;
    // Well out from the middle toward that edge.
    if (c.edge == "right") {
      EXPECT_GT(at.x, size.x * 0.25f);
    }
    if (c.edge == "left") {
      EXPECT_LT(at.x, -size.x * 0.25f);
    }
    if (c.edge == "top") {
      EXPECT_GT(at.y, size.y * 0.2f);
    }
    if (c.edge == "bottom") {
      EXPECT_LT(at.y, -size.y * 0.2f);
    }
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= size.x && r.y + r.height <= size.y) << "on screen";
    EXPECT_EQ(pointer->getComponentInChildren<TextLabel>()->text,
              std::to_string(static_cast<int>(glm::length(c.plane))) + "m");
  }
}

// With many out of view (a planet of disasters), the pointers still go to the nearest, ties and
// all, wherever they come in the list.
// A pointer toward the bottom stands clear above a bar along the screen's foot (the key hints) while
// the bar is shown, and goes back down to the edge when it is hidden.
TEST(EdgeIndicators, KeepAboveTheBarAlongTheBottomWhileItIsShown) {
  TestWorld t;
  EdgeIndicators* indicators = nullptr;
  t.build([&](World& w) {
    lookingAhead(w);
    SceneObject& canvas = t.canvas();
    indicators = &w.createObject("Indicators").addComponent<EdgeIndicators>();
    indicators->targets = [](std::vector<glm::vec3>& into) { into.push_back({-20, -60, 10}); };
    SceneObject& pointer = widget(w, canvas, "pointer");
    w.createObject("distance", &pointer.transform()).addComponent<RectTransform>();
    pointer.transform().children().front()->object().addComponent<TextLabel>();
    indicators->pointers.push_back(Ref<SceneObject>(pointer));
    SceneObject& bar = widget(w, canvas, "bar");
    bar.getComponent<RectTransform>()->place({0.5f, 0.0f}, {0.0f, 60.0f}, {1600.0f, 60.0f});
    indicators->below = Ref<SceneObject>(bar);
  });
  t.frame();
  const Rect bar = t->find("bar")->getComponent<RectTransform>()->canvasRect();
  Rect shown = t->find("pointer")->getComponent<RectTransform>()->canvasRect();
  EXPECT_GE(shown.y, bar.y + bar.height) << "the pointer reaches into the bar";
  EXPECT_EQ(indicators->edges(), std::vector<std::string>{"bottom"});
  t->find("bar")->setActive(false);
  t.frame();
  const Rect hidden = t->find("pointer")->getComponent<RectTransform>()->canvasRect();
  EXPECT_LT(hidden.y, bar.y + bar.height) << "the ring stayed up with no bar shown";
}

TEST(EdgeIndicators, PointersGoToTheNearestOfMany) {
  struct Case {
    const char* what;
    std::vector<float> distances;  // of points behind the camera, each its own way
    std::vector<std::string> shown;
  };
  std::vector<float> spread;
  for (int i = 0; i < 40; ++i) spread.push_back(30.5f + static_cast<float>((i * 17) % 40));
  std::vector<float> tied = spread;
  tied[25] = tied[31] = 29.5f;
  const Case cases[] = {
      {"spread", spread, {"30m", "31m"}},
      {"two nearest tie", tied, {"29m", "29m"}},
      {"all at one distance", std::vector<float>(40, 45.5f), {"45m", "45m"}},
      {"fewer than a few", {50.5f, 41.5f, 60.5f}, {"41m", "50m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    std::vector<glm::vec3> points;
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
      const float turn = 6.2831853f * static_cast<float>(i) / static_cast<float>(c.distances.size());
      points.push_back(c.distances[i] * glm::normalize(glm::vec3(std::cos(turn), std::sin(turn), -1.0f)));
    }
    EdgeIndicators* indicators = nullptr;
    t.build([&](World& w) {
      lookingAhead(w);
      SceneObject& canvas = t.canvas();
      indicators = &w.createObject("Indicators").addComponent<EdgeIndicators>();
      indicators->targets = [&points](std::vector<glm::vec3>& into) { into = points; };
      for (const char* name : {"first", "second"}) {
        SceneObject& pointer = widget(w, canvas, name);
        w.createObject("distance", &pointer.transform()).addComponent<RectTransform>();
        pointer.transform().children().front()->object().addComponent<TextLabel>();
        indicators->pointers.push_back(Ref<SceneObject>(pointer));
      }
    });
    t.frame();
    std::vector<std::string> shown;
    for (const Ref<SceneObject>& pointer : indicators->pointers)
      if (pointer->activeSelf()) shown.push_back(pointer->getComponentInChildren<TextLabel>()->text);
    EXPECT_EQ(shown, c.shown);
  }
}

// Without rings to place, only the points nearest the camera are looked at closer: the pointers
// go where those of indicators that see every point go, as the camera turns over a crowd of
// points or flies through it, some at one distance, and one where the nearest are all in view.
TEST(EdgeIndicators, PointersWithoutRingsGoWhereThoseThatSeeEveryPointGo) {
  struct Case {
    const char* what;
    std::vector<glm::vec3> points;
  };
  std::vector<glm::vec3> crowd, tied, ahead;
  for (int i = 0; i < 600; ++i) {
    const float a = 0.37f * static_cast<float>(i), b = 0.011f * static_cast<float>(i * i % 997);
    const glm::vec3 way =
        glm::normalize(glm::vec3(std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b)));
    crowd.push_back(way * (20.0f + static_cast<float>((i * 7919) % 300) * 0.1f));
  }
  tied = crowd;
  for (std::size_t i = 0; i < tied.size(); i += 3) tied[i] = glm::normalize(tied[i]) * 25.0f;
  for (int i = 0; i < 200; ++i)
    ahead.push_back({0.01f * static_cast<float>(i % 20), 0.01f * static_cast<float>(i / 20), 5.0f});
  for (int i = 0; i < 200; ++i)
    ahead.push_back({static_cast<float>(i % 7) - 3.0f, 2.0f, -30.0f - static_cast<float>(i)});
  const Case cases[] = {{"crowd", crowd}, {"many tie", tied}, {"nearest all in view", ahead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    EdgeIndicators* seeing = nullptr;
    EdgeIndicators* near = nullptr;
    SceneObject* camera = nullptr;
    t.build([&](World& w) {
      camera = &lookingAhead(w);
      SceneObject& canvas = t.canvas();
      for (EdgeIndicators** made : {&seeing, &near}) {
        const std::string name = made == &seeing ? "seeing" : "near";
        *made = &w.createObject(name).addComponent<EdgeIndicators>();
        (*made)->targets = [&c](std::vector<glm::vec3>& into) { into = c.points; };
        for (int i = 0; i < 2; ++i) {
          SceneObject& pointer = widget(w, canvas, name + std::to_string(i));
          w.createObject("distance", &pointer.transform()).addComponent<RectTransform>();
          pointer.transform().children().front()->object().addComponent<TextLabel>();
          (*made)->pointers.push_back(Ref<SceneObject>(pointer));
        }
      }
      seeing->markers.push_back(Ref<SceneObject>(widget(w, canvas, "marker")));
    });
    // Jumps from frame to frame first, then a steady flight through the crowd, as a frame's flight
    // moves the camera (the search starts where last frame's nearest were).
    for (int turn = 0; turn < 84; ++turn) {
      const float f = static_cast<float>(turn);
      if (turn < 24) {
        camera->transform().setRotation(math::euler(7.0f * f, 15.0f * f, 0.0f));
        camera->transform().setPosition(glm::vec3(0.3f * static_cast<float>(turn % 5), 0.0f, 0.0f));
      } else {
        camera->transform().setRotation(math::euler(0.5f * f, 1.5f * f, 0.0f));
        camera->transform().setPosition(
            glm::vec3(0.25f * (f - 24.0f), 0.1f * (f - 24.0f), -0.2f * (f - 24.0f)));
      }
      t.frame();
      ASSERT_EQ(near->edges(), seeing->edges()) << "turn " << turn;
      for (std::size_t i = 0; i < 2; ++i) {
        SceneObject& a = *seeing->pointers[i];
        SceneObject& b = *near->pointers[i];
        ASSERT_EQ(b.activeSelf(), a.activeSelf());
        EXPECT_EQ(b.getComponent<RectTransform>()->canvasRect().centre(),
                  a.getComponent<RectTransform>()->canvasRect().centre());
        EXPECT_EQ(b.getComponentInChildren<TextLabel>(true)->text,
                  a.getComponentInChildren<TextLabel>(true)->text);
      }
    }
  }
}

// What the pointers keep off is remembered between frames: a widget shown, moved, grown, given
// text or added where a pointer stands since the last frame moves that pointer off it the next.
TEST(EdgeIndicators, KeepOffWhatTheScreenChangedSinceTheLastFrame) {
  // Canvas rectangles, from the bottom left of the screen.
  auto placeAt = [](SceneObject& object, const Rect& r) {
    object.getComponent<RectTransform>()->place({0.0f, 0.0f}, {r.x, r.y}, {r.width, r.height}, {0.0f, 0.0f});
  };
  struct Case {
    const char* what;
    std::function<void(SceneObject&screen, SceneObject&widget, const Rect&pointer)> before, after;
  };
  const Case cases[] = {
      {"shown", [&](SceneObject&, SceneObject& w, const Rect& p) { placeAt(w, p), w.setActive(false); },
       [](SceneObject&, SceneObject& w, const Rect&) { w.setActive(true); }},
      {"moved",
       [&](SceneObject&, SceneObject& w, const Rect&) {
         placeAt(w, {0, 0, 10, 10});
       },
       [&](SceneObject&, SceneObject& w, const Rect& p) { placeAt(w, p); }},
      {"grown",
       [&](SceneObject&, SceneObject& w, const Rect& p) {
         placeAt(w, {p.x - 20, p.y, 10, 10});
       },
       [](SceneObject&, SceneObject& w, const Rect& p) {
         w.getComponent<RectTransform>()->sizeDelta = {p.width + 20, p.height};
       }},
      {"its parent moved",
       [&](SceneObject&, SceneObject& w, const Rect& p) {
         placeAt(w.transform().parent()->object(), {0, 0, 10, 10});
         placeAt(w, {0, 0, p.width, p.height});
       },
       [](SceneObject&, SceneObject& w, const Rect& p) {
         w.transform().parent()->object().getComponent<RectTransform>()->anchoredPosition = {p.x, p.y};
       }},
      {"given text",
       [&](SceneObject&, SceneObject& w, const Rect& p) {
         w.getComponent<Image>()->enabled = false;
         w.addComponent<TextLabel>().fontSize = 40.0f;
         placeAt(w, p);
       },
       [](SceneObject&, SceneObject& w, const Rect&) { w.getComponent<TextLabel>()->text = "Wave"; }},
      {"added", [](SceneObject&, SceneObject&, const Rect&) {},
       [&](SceneObject& screen, SceneObject& w, const Rect& p) {
         SceneObject& added = w.world().createObject("added", &screen.transform());
         added.addComponent<RectTransform>();
         added.addComponent<Image>();
         placeAt(added, p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    EdgeIndicators* indicators = nullptr;
    SceneObject* screen = nullptr;
    SceneObject* blocker = nullptr;
    t.build([&](World& w) {
      lookingAhead(w);
      SceneObject& canvas = t.canvas();
      indicators = &w.createObject("Indicators").addComponent<EdgeIndicators>();
      indicators->targets = [](std::vector<glm::vec3>& into) { into.push_back({60, 0, 10}); };
      indicators->pointers.push_back(Ref<SceneObject>(widget(w, canvas, "pointer")));
      // The screen kept clear of: over the whole canvas, a panel in it and a widget in that.
      screen = &w.createObject("screen", &canvas.transform());
      screen->addComponent<RectTransform>().stretch();
      SceneObject& panel = w.createObject("panel", &screen->transform());
      panel.addComponent<RectTransform>().stretch();
      blocker = &widget(w, panel, "blocker");
      indicators->keepClearOf.push_back(Ref<SceneObject>(*screen));
    });
    Ref<SceneObject> pointer = t->find("pointer");
    t.frame();
    const Rect clear = pointer->getComponent<RectTransform>()->canvasRect();
    c.before(*screen, *blocker, clear);
    t.frame();
    const Rect before = pointer->getComponent<RectTransform>()->canvasRect();
    ASSERT_EQ(before.centre(), clear.centre()) << "nothing in the way yet";
    c.after(*screen, *blocker, before);
    t.frame();
    const std::vector<Rect> shown = shownRects(*screen);
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Rect& r) { return overlaps(r, before); }))
        << "the change covers where the pointer was";
    ASSERT_TRUE(pointer->activeSelf());
    const Rect now = pointer->getComponent<RectTransform>()->canvasRect();
    for (const Rect& r : shown) EXPECT_FALSE(overlaps(r, now));
  }
}

// A plane shot down in view leaves a flash and a "+1" where it was; losing health reddens the
// screen's edge for a moment.
TEST(HitFeedback, ShowsWhereTheScoreIsMadeAndWhenTheCraftIsHit) {
  TestWorld t;
  int score = 0;
  float health = 100.0f;
  SceneObject* plane = nullptr;
  t.build([&](World& w) {
    lookingAhead(w);
    SceneObject& canvas = t.canvas();
    plane = &w.createObject("Enemy");
    plane->setTag("Enemy");
    // At depth 30 the view reaches about 17 units up and down, so 5 to the left is in view and
    // clearly off the middle.
    plane->transform().setPosition({-5.0f, 0.0f, 30.0f});
    auto& feedback = w.createObject("HitFeedback").addComponent<HitFeedback>();
    feedback.score = [&] { return score; };
    feedback.health = [&] { return health; };
    SceneObject& popUp = widget(w, canvas, "popUp");
    feedback.popUps.push_back(Ref<TextLabel>(popUp.addComponent<TextLabel>()));
    feedback.flash = Ref<SceneObject>(widget(w, canvas, "flash"));
    feedback.hurt = widget(w, canvas, "hurt").getComponent<Image>();
  });
  // Steady values must show nothing, the first readings of score and health included.
  t.frames(3);
  EXPECT_FALSE(t->find("popUp"));
  EXPECT_FALSE(t->find("hurt"));

  // The plane goes and the score rises before the same frame, as in a kill, so its place has to
  // come from the frames already run.
  t->destroy(*plane);
  score = 1;
  t.frame();
  Ref<SceneObject> popUp = t->find("popUp");
  ASSERT_TRUE(popUp);
  EXPECT_EQ(popUp->getComponent<TextLabel>()->text, "+1");
  ASSERT_TRUE(t->find("flash"));
  // Left of the middle, where the plane was.
  EXPECT_LT(t->find("flash")->getComponent<RectTransform>()->canvasRect().centre().x,
            t->ui().canvasSize().x * 0.5f - 50.0f);
  t.runFor(HitFeedback::kPopUpSeconds + 0.1);
  EXPECT_FALSE(t->find("popUp"));
  EXPECT_FALSE(t->find("flash"));

  // The score stays at 1, so only the loss of health can cause what shows next.
  health = 90.0f;
  t.frame();
  EXPECT_TRUE(t->find("hurt"));
  t.runFor(HitFeedback::kHurtSeconds + 0.1);
  EXPECT_FALSE(t->find("hurt"));
}

// At game over only the result and its buttons are left, and "New best!" shows beside it only
// when the game beat the best stored before it.
TEST(ResultScreen, ClearsThePlayScreenAndMarksOnlyABeatenBest) {
  struct Case {
    BuildKind build;
    const char* scene;
    const char* key;
    int storedBest, score;
    bool newBest;
  };
  const Case cases[] = {
      {BuildKind::Touch, "MainAndroid", "combatHighScore", 0, 5, true},
      {BuildKind::Touch, "MainAndroid", "combatHighScore", 5, 5, false},
      {BuildKind::Desktop, "Main", "combatHighScore", 9, 5, false},
      {BuildKind::Desktop, "Race_Game", "raceHighScore", 2, 3, true},
      {BuildKind::Touch, "Race_Game_Android", "raceHighScore", 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " best " + std::to_string(c.storedBest) + " score " +
                 std::to_string(c.score));
    TempDir dir;
    // The unnamed stream closes at the end of this statement, so the best score is on disk before
    // the session starts.
    std::ofstream(dir.path("settings.toml")) << c.key << " = " << c.storedBest << "\n";
    Options options;
    options.build = c.build;
    options.scene = c.scene;
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    Session session(options);
    World& world = session.world();
    for (int i = 0; i < 60; ++i) session.frame(kDt);
    // Shows that the wave text was there to begin with, so its absence after the game means it was
    // cleared.
    EXPECT_TRUE(world.find("waveCenterText"));
    if (Ref<SceneObject> directors = world.findWithTag("GameManager")) {
      directors->getComponent<GameManagerAndroid>()->score = c.score;
      // An object can hold several GameManager components; the last one is the one that ends the
      // game.
      directors->getComponents<GameManager>().back()->GameOver();
    } else {
      auto race = world.find("RaceGameManager")->getComponent<RaceDirector>();
      race->Score = c.score;
      // The race has no call to end it here: with the time at zero, the frames below must bring up
      // the result.
      race->timeLeft = 0.0f;
    }
    for (int i = 0; i < 10; ++i) session.frame(kDt);
    EXPECT_TRUE(world.find("CenterText"));
    EXPECT_TRUE(world.find("restartButton"));
    EXPECT_FALSE(world.find("waveCenterText"));
    EXPECT_FALSE(world.find("keysHint"));
    EXPECT_FALSE(world.find("WorldMarksCanvas"));
    // Checked both ways: a score equal to the stored best, 5 against 5, must not show the mark.
    EXPECT_EQ(static_cast<bool>(world.find("newBestMark")), c.newBest);
  }
}

// Over a planet a pointer shows the way to turn: a plane far round the planet ahead is up (not
// down through the planet), one behind is down, one off to a side is that side.
TEST(EdgeIndicators, OverAPlanetPointTheWayToTurn) {
  struct Case {
    const char* name;
    glm::vec3 plane;  // the camera at (0, 55, -8) over the planet's top, looking along +z
    glm::vec2 way;
  };
  const Case cases[] = {
      {"far round ahead", {0.0f, 20.0f, 48.0f}, {0.0f, 1.0f}},
      {"behind", {0.0f, 45.0f, -30.0f}, {0.0f, -1.0f}},
      {"right", {40.0f, 30.0f, -8.0f}, {1.0f, 0.0f}},
      {"left, behind", {-30.0f, 40.0f, -38.0f}, {-0.707f, -0.707f}},
  };
  TestWorld t;
  t.build([](World& w) {});
  Transform& camera = t->createObject("Camera").transform();
  camera.setPosition({0.0f, 55.0f, -8.0f});
  camera.setRotation(math::lookRotation({0.0f, -0.2f, 1.0f}, math::kUp));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 way = turnWay(camera, c.plane, glm::vec3(0.0f));
    EXPECT_NEAR(way.x, c.way.x, 0.1f);
    EXPECT_NEAR(way.y, c.way.y, 0.1f);
  }
}

// A combat game to its end the way it ends: a plane flown into the craft at full health, or a
// last shot at 5 health. The banner names the cause, the card's figures are the game's as the
// dump reads them, and Restart takes no press for the first second.
TEST(ResultScreen, NamesTheCauseAndShowsTheGamesFigures) {
  for (bool rammed : {true, false}) {
    SCOPED_TRACE(rammed ? "rammed" : "shot down");
    TempDir dir;
    Options options;
    options.build = BuildKind::Touch;
    options.scene = "MainAndroid";
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    Session session(options);
    World& world = session.world();
    for (int i = 0; i < 120; ++i) session.frame(kDt);
    Transform& craft = world.findWithTag("Player")->transform();

    // Two missiles: one at a plane just ahead, one at nothing.
    const float angle = 12.0f / scenes::kShellRadius;
    const glm::vec3 up = glm::normalize(craft.position());
    const glm::vec3 ahead = up * std::cos(angle) + craft.forward() * std::sin(angle);
    world.instantiate(scenes::enemyPlane(), ahead * (scenes::kShellRadius + scenes::kEnemyAltitude),
                      scenes::surfaceRotation(ahead, craft.forward()));
    world.ui().click(*world.find("fireButton"));
    for (int i = 0; i < 60; ++i) session.frame(kDt);
    ASSERT_FALSE(world.findWithTag("Enemy")) << "the plane ahead was hit";
    world.ui().click(*world.find("fireButton"));
    for (int i = 0; i < 90; ++i) session.frame(kDt);

    if (rammed) {
      world.instantiate(scenes::enemyPlane(), craft.position() + craft.forward() * 0.5f, craft.rotation());
    } else {
      world.findWithTag("Player")->getComponent<PlayerManager>()->playerHealth = 5.0f;
      world.instantiate(taggedTrigger("Shot"), craft.position(), math::kIdentity);
    }
    // The touch comes with the next physics step.
    for (int i = 0; i < 3; ++i) session.frame(kDt);
    ASSERT_EQ(world.clock().timeScale, 0.0f);

    const nlohmann::json dump = dumpWorld(world);
    auto shown = [&](const std::string& name) -> std::string {
      for (const auto& text : dump["texts"])
        if (text["object"] == name) return text["text"];
      return "<not shown>";
    };
    EXPECT_EQ(shown("causeText"), rammed ? "Rammed!" : "Shot down");
    EXPECT_EQ(shown("resultFigures"), "Time " + scenes::clockText(dump["time"].get<double>()) +
                                          "    Planes downed 1    Zones captured 0    Hit rate 50%\n"
                                          "Previous best 0");
    EXPECT_TRUE(world.find("newBestMark")) << "the plane's point beat the best of 0";

    Button& restart = *world.find("restartButton")->getComponent<Button>();
    EXPECT_FALSE(restart.interactable);
    world.ui().click(restart.object());
    session.frame(kDt);
    EXPECT_EQ(world.clock().timeScale, 0.0f) << "a press in the first second restarts nothing";
    for (int i = 0; i < 60; ++i) session.frame(kDt);
    EXPECT_TRUE(restart.interactable);
  }
}

}  // namespace
