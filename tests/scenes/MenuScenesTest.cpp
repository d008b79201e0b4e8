#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "prototypes/KeyQuiz.h"
#include "scenes/Hud.h"
#include "scenes/Scenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

Options runOptions(BuildKind build, const TempDir& dir, const std::string& scene = "") {
  Options options;
  options.build = build;
  options.scene = scene;
  options.headless = true;
  options.settingsPath = dir.path("settings.toml");
  return options;
}

// Missing-reference lines as they are written, for the failure message.
struct LogWatch {
  std::vector<std::string> missing;
  std::map<std::string, int> counts;
  void attach(World& world, std::vector<std::string> counted = {}) {
    for (auto& line : counted) counts[line] = 0;
    world.log().sink = [this](const std::string& line) {
      if (line.rfind("missing reference", 0) == 0 && missing.size() < 20) missing.push_back(line);
      if (auto found = counts.find(line); found != counts.end()) ++found->second;
    };
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (auto& line : lines) all += line + "\n";
  return all;
}

bool active(World& world, const std::string& name) { return static_cast<bool>(world.find(name)); }

// ---------------------------------------------------------------- five-minute soaks

struct SoakCase {
  BuildKind build;
  std::string scene;
  bool autopilot;
};

std::vector<SoakCase> soakCases() {
  std::vector<SoakCase> cases;
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop})
    for (const char* scene : {"Home", "SplitScreen", "Garage", "Prototype"})
      for (bool autopilot : {false, true}) cases.push_back({build, scene, autopilot});
  return cases;
}

std::string caseName(const testing::TestParamInfo<SoakCase>& info) {
  return std::string(buildName(info.param.build)) + "_" + info.param.scene +
         (info.param.autopilot ? "_autopilot" : "");
}

class MenuSceneSoak : public testing::TestWithParam<SoakCase> {};

// Five minutes of game time at 60 frames a second, with each scene's own players at the controls:
// the split-screen pilots hold their fire and turn keys, the garage's controls are turned, the
// prototype craft flies into its beacons. The autopilot has nothing to chase here and must not
// disturb them.
TEST_P(MenuSceneSoak, RunsFiveMinutesWithoutMissingReferencesOrGrowth) {
  const SoakCase& c = GetParam();
  TempDir dir;
  Options options = runOptions(c.build, dir, c.scene);
  options.autopilot = c.autopilot;
  Session session(options);
  World& world = session.world();
  ASSERT_EQ(world.activeSceneName(), c.scene);
  LogWatch watch;
  watch.attach(world, {"IM HERE", "Inside quizTime"});

  Input& input = world.input();
  if (c.scene == "SplitScreen") {
    input.setKey(Key::Space, true);
    input.setKey(Key::Comma, true);
    input.setKey(Key::W, true);
    input.setKey(Key::F, true);
    input.setKey(Key::Right, true);
  }

  std::size_t countAtOneMinute = 0;
  const int frames = 5 * 60 * 60;
  for (int frame = 0; frame < frames; ++frame) {
    if (c.scene == "Garage" && frame % 600 == 300) {
      // As a pick from each open list and a drag of the slider would.
      const int pick = (frame / 600) % 3;
      world.find("mainWing")->getComponent<Dropdown>()->setValue(pick);
      world.find("TailWing")->getComponent<Dropdown>()->setValue(2 - pick);
      world.find("slider")->getComponent<Slider>()->setValue(static_cast<float>(frame % 360));
    }
    session.frame(kDt);
    if (frame == 60 * 60) countAtOneMinute = world.objectCount();
  }

  EXPECT_EQ(world.activeSceneName(), c.scene);
  EXPECT_EQ(world.missingReferences(), 0u) << joined(watch.missing);
  EXPECT_GT(countAtOneMinute, 0u);
  EXPECT_LE(world.objectCount(), countAtOneMinute + 40) << "objects keep piling up";
  EXPECT_EQ(world.clock().timeScale, 1.0f);

  if (c.scene == "Home") {
    // The display craft keeps circling at flight height.
    auto craft = world.find("MenuCraft");
    ASSERT_TRUE(craft);
    EXPECT_NEAR(glm::length(craft->transform().position()), 50.0f, 0.5f);
  }
  if (c.scene == "SplitScreen") {
    // Both pilots fly and fire on their own keys.
    for (const char* name : {"PlayerOne", "PlayerTwo"}) {
      auto craft = world.find(name);
      ASSERT_TRUE(craft) << name;
      EXPECT_NEAR(glm::length(craft->transform().position()), 50.0f, 0.5f) << name;
    }
    EXPECT_GE(world.findAllWithTag("Shot").size(), 2u);
  }
  if (c.scene == "Garage") {
    // The last pick (frame 17700: variant 2 of the main wing, 0 of the tail) shows alone, and the
    // turntable stands at the slider's angle.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(active(world, "MainWing" + std::to_string(i)), i == 2) << i;
      EXPECT_EQ(active(world, "TailWing" + std::to_string(i)), i == 0) << i;
    }
    EXPECT_NEAR(world.find("Garage")->transform().eulerAngles().y, 17700 % 360, 0.01f);
  }
  if (c.scene == "Prototype") {
    // Four beacons on the craft's circle, about a minute a lap at idle speed.
    EXPECT_GE(watch.counts["IM HERE"], 12);
    // The step-through says it runs once per beacon, not every frame.
    EXPECT_LE(watch.counts["Inside quizTime"], watch.counts["IM HERE"]);
    EXPECT_TRUE(active(world, "firstSlot"));
    auto craft = world.find("Player");
    ASSERT_TRUE(craft);
    EXPECT_NEAR(glm::length(craft->transform().position()), 50.0f, 0.5f);
    // The touch build carries the newer of the two identical quiz classes.
    EXPECT_EQ(static_cast<bool>(craft->getComponent<PlayerControllerTest>()), c.build == BuildKind::Touch);
    EXPECT_EQ(static_cast<bool>(craft->getComponent<PlayerControllerDepricated>()),
              c.build == BuildKind::Desktop);
  }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, MenuSceneSoak, testing::ValuesIn(soakCases()), caseName);

// Split screen: each player's speed widens that player's own view only.
TEST(SplitScreen, EachCraftEasesItsOwnCamera) {
  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir, "SplitScreen"));
  World& world = session.world();
  auto fieldOfView = [&](const char* camera) {
    return world.find(camera)->getComponent<Camera>()->fieldOfView;
  };
  for (auto [boostKey, boosted, still] : {std::tuple{Key::Slash, "PlayerTwoCamera", "mainCamera"},
                                          std::tuple{Key::LeftShift, "mainCamera", "PlayerTwoCamera"}}) {
    SCOPED_TRACE(boosted);
    for (int i = 0; i < 120; ++i) session.frame(kDt);
    ASSERT_NEAR(fieldOfView(still), 60.0f, 0.01f);
    world.input().setKey(boostKey, true);
    for (int i = 0; i < 60; ++i) session.frame(kDt);
    EXPECT_GT(fieldOfView(boosted), 69.0f);
    EXPECT_NEAR(fieldOfView(still), 60.0f, 0.01f);
    world.input().setKey(boostKey, false);
  }
}

// The garage craft carries exactly one main wing and one tail wing, the chosen ones: its own model
// is the body alone.
TEST(GarageScene, ShowsOneWingAndOneTailOfTheChoice) {
  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir, "Garage"));
  World& world = session.world();
  session.frame(kDt);
  Ref<SceneObject> craft = world.find("garageCraft");
  ASSERT_TRUE(craft);
  auto shown = [&](const std::string& model) {
    std::vector<std::string> parts;
    auto carries = [&](const SceneObject& part) {
      Ref<MeshRenderer> renderer = part.getComponent<MeshRenderer>();
      return part.activeInHierarchy() && renderer && renderer->mesh == model;
    };
    if (carries(*craft)) parts.push_back(craft->name());
    for (Transform* part : craft->transform().children())
      if (carries(part->object())) parts.push_back(part->object().name());
    return parts;
  };
  EXPECT_TRUE(shown("craft").empty()) << "the whole plane's model would bring its own wings";
  for (int pick : {0, 1, 2}) {
    world.find("mainWing")->getComponent<Dropdown>()->setValue(pick);
    world.find("TailWing")->getComponent<Dropdown>()->setValue(2 - pick);
    session.frame(kDt);
    EXPECT_EQ(shown("wing"), std::vector<std::string>{"MainWing" + std::to_string(pick)});
    EXPECT_EQ(shown("tail"), std::vector<std::string>{"TailWing" + std::to_string(2 - pick)});
  }
}

// The garage's test flights (the level select) load the mode each names, and that mode runs.
TEST(GarageScene, TestFlightsLoadTheModeTheyName) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop})
    for (auto [button, combat] : {std::pair{"testFlightButton", true}, std::pair{"testRaceButton", false}}) {
      SCOPED_TRACE(std::string(buildName(build)) + " " + button);
      TempDir dir;
      Session session(runOptions(build, dir, "Garage"));
      World& world = session.world();
      session.frame(kDt);
      world.ui().click(*world.find(button));
      for (int i = 0; i < 180; ++i) session.frame(kDt);
      const bool touch = build == BuildKind::Touch;
      EXPECT_EQ(world.activeSceneName(),
                combat ? (touch ? "MainAndroid" : "Main") : (touch ? "Race_Game_Android" : "Race_Game"));
      EXPECT_EQ(world.clock().timeScale, 1.0f);
    }
}

// An open wing list takes the pointer before the buttons it lies over: choosing the third tail
// ("Tall", over "Fly Combat") picks it and launches nothing.
TEST(GarageScene, AnOpenListTakesThePointerBeforeTheButtonsUnderIt) {
  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir, "Garage"));
  World& world = session.world();
  session.frame(kDt);
  Ref<Dropdown> tail = world.find("TailWing")->getComponent<Dropdown>();
  world.ui().click(tail->object());
  session.frame(kDt);
  ASSERT_TRUE(tail->expanded);
  const glm::vec2 tall = tail->optionRect(2).centre();
  ASSERT_EQ(world.ui().hit(tall), world.find("TailWing").get()) << "the list is drawn over the button";
  world.ui().pointerDown(0, tall);
  world.ui().pointerUp(0, tall);
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  EXPECT_EQ(tail->value(), 2);
  EXPECT_FALSE(tail->expanded);
  EXPECT_EQ(world.activeSceneName(), "Garage");
}

// ---------------------------------------------------------------- the menu walk

class MenuWalk : public testing::TestWithParam<BuildKind> {};

// An input script clicks through the menu by object name: level select, combat, the pause screen's
// exit back to the menu, then the race and out again.
TEST_P(MenuWalk, ClicksFromHomeIntoBothModesAndBack) {
  const BuildKind build = GetParam();
  TempDir dir;
  {
    std::ofstream script(dir.path("walk.txt"));
    script << "0.5 click playButton\n"
              "2.5 click combatButton\n"
              "6.0 click pauseButton\n"
              "6.5 click exitToMenuButton\n"
              "7.0 click exitYesButton\n"
              "10.0 click playButton\n"
              "12.0 click raceButton\n"
              "16.0 click pauseButton\n"
              "16.5 click exitToMenuButton\n"
              "17.0 click exitYesButton\n"
              "20.0 key down W\n";
  }
  Options options = runOptions(build, dir);
  options.inputPath = dir.path("walk.txt");
  Session session(options);
  World& world = session.world();
  LogWatch watch;
  watch.attach(world);

  std::vector<std::pair<int, std::string>> visited{{world.activeSceneIndex(), world.activeSceneName()}};
  bool sawLevelSelect = false;
  while (!session.scriptFinished() || session.unscaledTime() < 21.0) {
    session.frame(kDt);
    if (active(world, "combatButton") && active(world, "raceButton")) sawLevelSelect = true;
    if (world.activeSceneName() != visited.back().second)
      visited.emplace_back(world.activeSceneIndex(), world.activeSceneName());
  }

  const bool touch = build == BuildKind::Touch;
  std::vector<std::pair<int, std::string>> expected{{0, "Home"},
                                                    {1, touch ? "MainAndroid" : "Main"},
                                                    {0, "Home"},
                                                    {2, touch ? "Race_Game_Android" : "Race_Game"},
                                                    {0, "Home"}};
  EXPECT_TRUE(sawLevelSelect);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(world.missingReferences(), 0u) << joined(watch.missing);
  // Back on the title menu, running.
  EXPECT_TRUE(active(world, "playButton"));
  EXPECT_EQ(world.clock().timeScale, 1.0f);
}

// The extras station reaches the side scenes, and each scene's corner button comes back.
TEST_P(MenuWalk, ExtrasReachTheSideScenesAndBack) {
  TempDir dir;
  Session session(runOptions(GetParam(), dir));
  World& world = session.world();
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) session.frame(kDt);
    return done();
  };
  session.frame(kDt);
  for (auto [button, scene] :
       {std::pair{"splitScreenButton", "SplitScreen"}, std::pair{"garageButton", "Garage"},
        std::pair{"prototypeButton", "Prototype"}}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(runUntil([&] { return active(world, "extrasButton"); }));
    world.ui().click(*world.find("extrasButton"));
    ASSERT_TRUE(runUntil([&] { return active(world, button); }));
    EXPECT_TRUE(active(world, "returnButton"));
    EXPECT_FALSE(active(world, "playButton"));
    world.ui().click(*world.find(button));
    ASSERT_TRUE(runUntil([&] { return world.activeSceneName() == scene; }));
    for (int i = 0; i < 60; ++i) session.frame(kDt);
    EXPECT_EQ(world.clock().timeScale, 1.0f);
    world.ui().click(*world.find("menuButton"));
    ASSERT_TRUE(runUntil([&] { return world.activeSceneName() == "Home"; }));
  }
  // Back from the extras page without going anywhere.
  world.ui().click(*world.find("extrasButton"));
  ASSERT_TRUE(runUntil([&] { return active(world, "returnButton"); }));
  world.ui().click(*world.find("returnButton"));
  ASSERT_TRUE(runUntil([&] { return active(world, "playButton"); }));
  EXPECT_FALSE(active(world, "extrasPage"));
  EXPECT_TRUE(active(world, "extrasButton"));
  EXPECT_EQ(world.missingReferences(), 0u);
}

// The help page's board shows the race high score a past run stored.
TEST_P(MenuWalk, HelpPageShowsTheStoredRaceHighScore) {
  const BuildKind build = GetParam();
  TempDir dir;
  {
    SettingsStore stored(dir.path("settings.toml"), [](const std::string&) {});
    stored.setInt("raceHighScore", 37);
    stored.setInt("combatHighScore", 12);
    stored.save();
  }
  Options options = runOptions(build, dir);
  Session session(options);
  World& world = session.world();
  EXPECT_FALSE(active(world, "leaderboard"));
  session.frame(kDt);
  world.ui().click(*world.find("creditsButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);

  ASSERT_TRUE(active(world, "leaderboard"));
  EXPECT_EQ(world.find("raceHighScoreText")->getComponent<TextLabel>()->text, "37");
  EXPECT_EQ(world.find("combatHighScoreText")->getComponent<TextLabel>()->text, "12");
  EXPECT_TRUE(active(world, "returnButton"));
  EXPECT_FALSE(active(world, "playButton"));
}

// Where the page lists every kept game, the board grows a row for the way to it, its rows staying
// where they were; a press asks the front end for the list. Elsewhere the board is as before.
TEST(HighScoresBoard, OffersTheReplayListOnlyWhereThePlatformHasOne) {
  std::map<bool, std::map<std::string, Rect>> seen;
  for (bool offered : {false, true}) {
    TempDir dir;
    Session session(runOptions(BuildKind::Touch, dir));
    World& world = session.world();
    world.device().setReplayListOffered(offered);
    session.frame(kDt);
    world.ui().click(*world.find("creditsButton"));
    for (int i = 0; i < 120; ++i) session.frame(kDt);
    ASSERT_TRUE(active(world, "leaderboard"));
    EXPECT_EQ(active(world, "replayListButton"), offered);
    for (const char* name : {"leaderboard", "combatHighScoreText", "watchBestRaceButton", "replayListButton"})
      if (Ref<SceneObject> found = world.find(name))  // a hidden object is not found
        seen[offered][name] = found->getComponent<RectTransform>()->canvasRect();
    if (!offered) continue;
    world.ui().click(*world.find("replayListButton"));
    session.frame(kDt);
    EXPECT_TRUE(world.device().takeReplayListRequest());
    EXPECT_FALSE(world.device().takeReplayListRequest()) << "asked once";
  }
  for (const char* name : {"combatHighScoreText", "watchBestRaceButton"}) {
    EXPECT_FLOAT_EQ(seen[true][name].y, seen[false][name].y) << name;
    EXPECT_FLOAT_EQ(seen[true][name].x, seen[false][name].x) << name;
  }
  const Rect board = seen[true]["leaderboard"], list = seen[true]["replayListButton"],
             watch = seen[true]["watchBestRaceButton"];
  EXPECT_GT(board.height, seen[false]["leaderboard"].height);
  EXPECT_GE(list.y, board.y);
  EXPECT_LE(list.y + list.height, board.y + board.height);
  EXPECT_TRUE(list.y + list.height <= watch.y || watch.y + watch.height <= list.y)
      << "the button overlaps a row";
}

// "Watch best" with no game of its mode kept says so on the board, and a press that goes on to
// another mode says that mode's.
TEST(HighScoresBoard, WatchBestWithNothingKeptSaysSo) {
  TempDir dir;
  Session session(runOptions(BuildKind::Desktop, dir));
  World& world = session.world();
  session.frame(kDt);
  world.ui().click(*world.find("creditsButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  ASSERT_TRUE(active(world, "leaderboard"));
  const TextLabel& note = *world.find("watchBestNote")->getComponent<TextLabel>();
  EXPECT_EQ(note.text, "");
  for (const auto& [button, says] : {std::pair{"watchBestCombatButton", "No combat game kept yet"},
                                     std::pair{"watchBestRaceButton", "No race game kept yet"}}) {
    world.ui().click(*world.find(button));
    session.frame(kDt);
    session.frame(kDt);
    EXPECT_EQ(note.text, says) << button;
    EXPECT_TRUE(active(world, "leaderboard")) << button;
  }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, MenuWalk, testing::Values(BuildKind::Touch, BuildKind::Desktop),
                         [](const testing::TestParamInfo<BuildKind>& info) { return buildName(info.param); });

// ---------------------------------------------------------------- the settings pages

// The phone's settings page: sliders a finger drags, showing their percentages, that store and log
// the volumes; the vibration switch that is stored; and quit ends the program. The first run stores
// full volumes, so the race plays its music.
TEST(MenuSettingsPage, TouchPageSetsAndStoresEverySetting) {
  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir));
  World& world = session.world();
  std::vector<std::string> lines;
  world.log().sink = [&](const std::string& line) { lines.push_back(line); };
  session.frame(kDt);
  EXPECT_FLOAT_EQ(world.settings().getFloat("musicVolume", -1.0f), 1.0f);
  world.ui().click(*world.find("settingsButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  for (const char* control :
       {"musicStatusButton", "sfxStatusButton", "explosionVibrateButton", "returnButton"})
    EXPECT_TRUE(active(world, control)) << control;
  auto text = [&](const char* name) { return world.find(name)->getComponent<TextLabel>()->text; };
  EXPECT_EQ(text("musicVolumeSliderPercent"), "100%");

  // A finger on each slider, a quarter and a half of the way along.
  auto touch = [&](int finger, const char* slider, float along) {
    Rect rect = world.find(slider)->getComponent<RectTransform>()->canvasRect();
    glm::vec2 at{rect.x + rect.width * along, rect.y + rect.height * 0.5f};
    world.ui().pointerDown(finger, at);
    session.frame(kDt);
    world.ui().pointerUp(finger, at);
    session.frame(kDt);
  };
  touch(1, "musicVolumeSlider", 0.25f);
  touch(2, "sfxVolumeSlider", 0.5f);
  EXPECT_FLOAT_EQ(world.settings().getFloat("musicVolume", -1.0f), 0.25f);
  EXPECT_FLOAT_EQ(world.settings().getFloat("sfxVolume", -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(world.findWithTag("Music")->getComponent<AudioSource>()->volume, 0.25f);
  EXPECT_EQ(text("musicVolumeSliderPercent"), "25%");
  EXPECT_EQ(text("sfxVolumeSliderPercent"), "50%");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "music Volume: 0.25"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "sfx Volume: 0.5"), lines.end());

  // The switch is saved at once: another reader of the file sees it.
  world.ui().click(*world.find("explosionVibrateButton"));
  session.frame(kDt);
  EXPECT_EQ(text("explosionVibrateButtonText"), "Disabled");
  SettingsStore saved(dir.path("settings.toml"), [](const std::string&) {});
  EXPECT_EQ(saved.getInt("ExplosionVibrate", -1), 1);

  world.ui().click(*world.find("returnButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  ASSERT_TRUE(active(world, "quitButton"));
  world.ui().click(*world.find("quitButton"));
  session.frame(kDt);
  EXPECT_TRUE(world.quitRequested());

  // The race reads the stored music volume.
  world.loadScene(2);
  session.frame(kDt);
  session.frame(kDt);
  ASSERT_EQ(world.activeSceneName(), "Race_Game_Android");
  EXPECT_FLOAT_EQ(world.findWithTag("Music")->getComponent<AudioSource>()->volume, 0.25f);
}

// The settings page's sliders store the volumes and the music follows at once; the vibration
// switch stays hidden in a build without the touch combat scene.
TEST(MenuSettingsPage, SlidersStoreVolumesAndSetTheMusic) {
  TempDir dir;
  Session session(runOptions(BuildKind::Desktop, dir));
  World& world = session.world();
  session.frame(kDt);
  world.ui().click(*world.find("settingsButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  ASSERT_TRUE(active(world, "musicStatusButton"));
  ASSERT_TRUE(active(world, "sfxStatusButton"));
  EXPECT_FALSE(active(world, "explosionVibrateButton"));

  world.find("musicVolumeSlider")->getComponent<Slider>()->setValue(0.25f);
  world.find("sfxVolumeSlider")->getComponent<Slider>()->setValue(0.5f);
  EXPECT_FLOAT_EQ(world.settings().getFloat("musicVolume", -1.0f), 0.25f);
  EXPECT_FLOAT_EQ(world.settings().getFloat("sfxVolume", -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(world.findWithTag("Music")->getComponent<AudioSource>()->volume, 0.25f);

  world.ui().click(*world.find("returnButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  EXPECT_FALSE(active(world, "musicStatusButton"));
  EXPECT_TRUE(active(world, "quitButton"));
  EXPECT_TRUE(active(world, "titleImage"));
}

}  // namespace

namespace {

// The share of the view that the planet's ground fills, from rays through a grid of the screen.
float planetShare(const Camera& camera, float aspect) {
  const Transform& eye = camera.object().transform();
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  int hits = 0, rays = 0;
  for (float y = -0.95f; y <= 0.95f; y += 0.1f)
    for (float x = -0.95f; x <= 0.95f; x += 0.1f) {
      const glm::vec3 way =
          glm::normalize(eye.rotation() * glm::vec3(x * tanHalf * aspect, y * tanHalf, 1.0f));
      const glm::vec3 from = eye.position();
      const float along = -glm::dot(from, way);
      const float miss = glm::length(from + way * along);
      hits += along > 0.0f && miss < 45.0f;
      ++rays;
    }
  return static_cast<float>(hits) / static_cast<float>(rays);
}

// The level select's cards keep the modes' own button texts and add each mode's own stored best.
TEST(LevelSelectCards, ShowEachModesStoredBest) {
  TempDir dir;
  Session session(runOptions(BuildKind::Desktop, dir));
  World& world = session.world();
  world.settings().setInt("combatHighScore", 27);
  world.settings().setInt("raceHighScore", 9);
  session.frame(kDt);
  world.ui().click(*world.find("playButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  auto text = [&](const char* name) { return world.find(name)->getComponent<TextLabel>()->text; };
  EXPECT_EQ(text("combatButtonText"), "Combat");
  EXPECT_EQ(text("raceButtonText"), "Race");
  EXPECT_EQ(text("combatButtonBest"), "Best: 27");
  EXPECT_EQ(text("raceButtonBest"), "Best: 9");
}

// Every station of the menu shows the planet with space over it, seen from well above the ground,
// on every shape of landscape screen; the display craft crosses the title's view from the start,
// near enough to make out; and a launch's zoom reaches what is drawn.
TEST(HomeView, FramesThePlanetAtEveryStationAndTheCraftFromTheStart) {
  // No button: the title, where the menu starts.
  for (const char* button : {"", "playButton", "creditsButton", "settingsButton", "extrasButton"}) {
    SCOPED_TRACE(*button ? button : "title");
    TempDir dir;
    Session session(runOptions(BuildKind::Touch, dir));
    World& world = session.world();
    session.frame(kDt);
    if (*button) world.ui().click(*world.find(button));
    for (int i = 0; i < 120; ++i) session.frame(kDt);
    Ref<Camera> view = world.mainCamera();
    ASSERT_TRUE(view);
    EXPECT_GT(glm::length(view->transform().position()) - 45.0f, 30.0f) << "skimming the ground";
    for (float aspect : {4.0f / 3.0f, 16.0f / 9.0f, 21.0f / 9.0f}) {
      const float share = planetShare(*view, aspect);
      EXPECT_GT(share, 0.12f) << aspect;
      EXPECT_LT(share, 0.7f) << aspect;
    }
  }

  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir));
  World& world = session.world();
  float firstSeen = -1.0f, seen = 0.0f, nearest = 1e9f;
  const glm::vec2 canvas{1920.0f, 1080.0f};
  for (int frame = 0; frame < 60 * 20; ++frame) {
    session.frame(kDt);
    const Camera& view = *world.mainCamera();
    const glm::vec3 craft = world.find("MenuCraft")->transform().position();
    const scenes::Projection where =
        scenes::project(view.object().transform(), view.fieldOfView, craft, canvas);
    if (!where.onScreen) continue;
    if (firstSeen < 0.0f) firstSeen = static_cast<float>(frame) * kDt;
    seen += kDt;
    nearest = std::min(nearest, glm::length(where.view));
  }
  EXPECT_GE(firstSeen, 0.0f);
  EXPECT_LT(firstSeen, 1.0f);
  EXPECT_GT(seen, 5.0f);
  EXPECT_LT(nearest, 80.0f);

  // Combat from the level select: the view widens with the station camera before the scene loads.
  const float resting = world.mainCamera()->fieldOfView;
  world.ui().click(*world.find("playButton"));
  for (int i = 0; i < 120; ++i) session.frame(kDt);
  world.ui().click(*world.find("combatButton"));
  for (int i = 0; i < 30; ++i) session.frame(kDt);
  ASSERT_EQ(world.activeSceneName(), "Home");
  EXPECT_GT(world.mainCamera()->fieldOfView, resting + 40.0f);
}

}  // namespace

namespace {

// A phone in a browser: no quit, and a touch-only screen leaves out the window's switches, the
// key bindings and the side scenes only keys can play, until a key is pressed.
TEST(MenuOnAPhone, ShowsOnlyWhatTouchCanUseUntilAKeyIsSeen) {
  TempDir dir;
  Session session(runOptions(BuildKind::Touch, dir));
  World& world = session.world();
  world.device().setTouchScreen(true);
  world.device().setQuitOffered(false);
  auto settle = [&] {
    for (int i = 0; i < 120; ++i) session.frame(kDt);
  };
  auto y = [&](const char* name) { return world.find(name)->getComponent<RectTransform>()->canvasRect().y; };
  auto click = [&](const char* name) {
    ASSERT_TRUE(active(world, name)) << name;
    world.ui().click(*world.find(name));
    settle();
  };
  settle();
  EXPECT_TRUE(active(world, "playButton"));
  EXPECT_FALSE(active(world, "quitButton")) << "a page has nothing to quit to";

  world.ui().click(*world.find("settingsButton"));
  // From the page's first frame.
  for (int i = 0; i < 240 && !active(world, "controlsButton"); ++i) session.frame(kDt);
  EXPECT_FALSE(active(world, "fullscreenButton"));
  EXPECT_FALSE(active(world, "vsyncButton"));
  ASSERT_TRUE(active(world, "frameTimesButton"));
  const float firstRow = y("frameTimesButton");
  EXPECT_GT(firstRow, y("shakeButton")) << "the rows keep their order";
  click("controlsButton");
  EXPECT_TRUE(active(world, "touchControlsPage"));
  EXPECT_FALSE(active(world, "controlsPage"));
  EXPECT_FALSE(active(world, "bindFireKey"));
  // The stick's choice: floating by default on touch, the fixed stick the other way.
  auto stickChoice = [&] {
    return world.find("floatingStickButton")->getComponentInChildren<TextLabel>()->text;
  };
  EXPECT_EQ(stickChoice(), "Floating");
  click("floatingStickButton");
  EXPECT_EQ(stickChoice(), "Fixed");
  EXPECT_EQ(SettingsStore(dir.path("settings.toml")).getInt("floatingStick", -1), 0) << "stored at once";
  click("returnButton");
  EXPECT_FALSE(active(world, "touchControlsPage"));
  EXPECT_TRUE(active(world, "controlsButton"));
  click("returnButton");

  click("extrasButton");
  EXPECT_TRUE(active(world, "garageButton"));
  EXPECT_FALSE(active(world, "splitScreenButton"));
  EXPECT_FALSE(active(world, "prototypeButton"));
  click("returnButton");

  // A keyboard plugged in: everything it can use comes back, quit still not.
  world.device().noteKeyboard();
  click("settingsButton");
  EXPECT_TRUE(active(world, "fullscreenButton"));
  EXPECT_TRUE(active(world, "vsyncButton"));
  EXPECT_GT(y("fullscreenButton"), y("frameTimesButton"));
  EXPECT_LT(y("frameTimesButton"), firstRow) << "moved down under the window's rows";
  click("controlsButton");
  EXPECT_TRUE(active(world, "controlsPage"));
  EXPECT_FALSE(active(world, "touchControlsPage"));
  click("returnButton");
  click("returnButton");
  EXPECT_FALSE(active(world, "quitButton"));
  click("extrasButton");
  EXPECT_TRUE(active(world, "splitScreenButton"));
  EXPECT_TRUE(active(world, "prototypeButton"));
  EXPECT_EQ(world.missingReferences(), 0u);
}

}  // namespace
