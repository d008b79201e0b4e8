/*
 * Drives the menu components in a simulated world and checks which controls are shown, where the
 * camera stands, what is stored and which scene gets loaded. MenuScene and AndroidMenuScene build
 * a title scene in code and run one frame; the tests then call the button functions directly, with
 * no simulated input. A button that flies the camera needs time before its page can be checked, so
 * a test presses, runs the world for longer than the transition, then looks. Stored settings have
 * to be written before the scene is built, because the menu reads them while starting.
 */
#include <gtest/gtest.h>

#include "menu/MenuManager.h"
#include "menu/StoredSettings.h"
#include "support/TestWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Title and settings stations lie 36 apart on x with equal y and z, so the progress of a flight
// between them can be read from x alone.
const glm::vec3 kTitleStation{-18.0f, 56.0f, -14.0f};
const glm::vec3 kSettingsStation{18.0f, 56.0f, -14.0f};
const glm::vec3 kLevelSelectStation{0.0f, 56.0f, 26.0f};
const glm::vec3 kLaunchStation{0.0f, 56.0f, -14.0f};

// Compares each axis within a thousandth, since interpolated positions may carry rounding error
// that exact equality would reject.
void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// The menu scene: the title layout showing, the camera at the title station, and a build whose
// play scenes are empty. `touchBuild` decides whether the build holds "MainAndroid".
struct MenuScene {
  // `stored` fills the settings store before anything is built. Left empty it is skipped, which
  // gives the menu a first run.
  explicit MenuScene(bool touchBuild = true, const std::function<void(SettingsStore&)>& stored = {},
                     std::string settingsPath = "")
      : t("Home", 0, std::move(settingsPath)) {
    if (stored) stored(t.settings());
    // Index 1 is combat and index 2 is race in both kinds of build and only the names differ, so a
    // launch can be checked by index while the name marks a touch build.
    t.addScene(1, touchBuild ? "MainAndroid" : "Main", [](World&) {});
    t.addScene(2, touchBuild ? "Race_Game_Android" : "Race_Game", [](World&) {});
    t.addScene(3, "Extra", [](World&) {});
    t.build([&](World& w) {
      music = &w.createObject("Music").addComponent<AudioSource>();
      // No menu field is set to this source, yet the volume test expects setMusicVolume to reach
      // it.
      music->object().setTag("Music");
      SceneObject& cameraObject = w.createObject("Main Camera");
      cameraObject.setTag("MainCamera");
      cameraObject.transform().setPosition(kTitleStation);
      camera = &cameraObject.addComponent<Camera>();

      Transform& ui = t.canvas().transform();
      // Makes a control in a chosen state, so the scene decides what the menu finds when it
      // starts.
      auto control = [&](const std::string& name, bool shown) -> SceneObject& {
        SceneObject& object = w.createObject(name, &ui);
        object.addComponent<RectTransform>();
        object.setActive(shown);
        return object;
      };
      menu = &w.createObject("MenuManager").addComponent<MenuManager>();
      MenuManager& m = *menu;
      m.playButton = control("Play", true);
      m.creditsButton = control("Credits", true);
      m.settingsButton = control("Settings", true);
      m.returnButton = control("Return", false);
      m.settingsText = control("SettingsText", false);
      m.quitButton = control("Quit", true);
      // Combat and Race begin shown although the title layout has them hidden, and so do the
      // vibration and volume controls below. Nothing but the menu's own start can hide them, so
      // expectTitleLayout fails if that step is lost.
      m.combatButton = control("Combat", true);
      m.raceButton = control("Race", true);
      m.titleImage = control("Title", true);
      m.helpImg = control("Hints", false);
      m.mainCamera = *camera;
      // One second is 60 frames here. fly() depends on this staying shorter than the time it runs.
      m.transitionDuration = 1.0f;
      m.explosionVibrateButton = control("Vibrate", true);
      // No menu field is set to this label; it hangs under the vibration button, and the tests
      // read the menu's text from it through vibrationLabel.
      SceneObject& vibrateLabel = w.createObject("Label", &m.explosionVibrateButton->transform());
      vibrateLabel.addComponent<RectTransform>();
      vibrationLabel = &vibrateLabel.addComponent<TextLabel>();
      m.musicStatusButton = control("MusicControl", true);
      m.sfxStatusButton = control("SfxControl", true);
      // Each slider sits on its status button's object, so hiding the button takes the slider off
      // the page too. Its value stays usable: the volume test works while both are hidden.
      m.musicVolumeSlider = m.musicStatusButton->addComponent<Slider>();
      m.sfxVolumeSlider = m.sfxStatusButton->addComponent<Slider>();
      m.leaderboard = control("Leaderboard", false);
      m.combatHighScoreText = m.leaderboard->addComponent<TextLabel>();
      SceneObject& raceLabel = w.createObject("RaceScore", &m.leaderboard->transform());
      m.raceHighScoreText = raceLabel.addComponent<TextLabel>();
      m.hintsButton = control("HintsButton", false);
    });
    // Lets the menu's start-up finish, so a test begins with the title layout in place.
    t.frame();
  }

  // Runs the camera flight that `press` starts to its end (duration 1 s at time scale 1).
  void fly(void (MenuManager::*press)()) {
    (menu->*press)();
    // 1.2 s is 72 frames against the 60 of the flight, which leaves 12 spare for the destination's
    // controls to appear. With a press that starts no flight, the same wait proves that the camera
    // stays put.
    t.runFor(1.2);
  }

  bool shown(const Ref<SceneObject>& object) const { return object->activeSelf(); }
  // Checks both halves of the layout, because a control left over from another page is as wrong as
  // a missing one. The loops go over addresses of the menu's references so that a failure can
  // print the object's name.
  void expectTitleLayout() {
    for (auto* field : {&menu->playButton, &menu->creditsButton, &menu->settingsButton, &menu->quitButton,
                        &menu->titleImage})
      EXPECT_TRUE(shown(*field)) << (*field)->name();
    for (auto* field : {&menu->returnButton, &menu->combatButton, &menu->raceButton, &menu->hintsButton,
                        &menu->helpImg, &menu->leaderboard, &menu->explosionVibrateButton,
                        &menu->musicStatusButton, &menu->sfxStatusButton, &menu->settingsText})
      EXPECT_FALSE(shown(*field)) << (*field)->name();
  }

  TestWorld t;
  // Plain pointers into the built scene. Once a launch has loaded another scene they must not be
  // followed, so the launch tests then ask only the world.
  AudioSource* music = nullptr;
  Camera* camera = nullptr;
  MenuManager* menu = nullptr;
  TextLabel* vibrationLabel = nullptr;
};

// The log has to show the flag as it was found, 0, while the store already holds 1, so reporting
// comes before marking. The absent vibration setting also reads as 0, which the label shows as
// Enabled.
TEST(MenuManagerTest, StartHidesTheModeAndSettingsControlsAndMarksTheSetup) {
  MenuScene scene;
  scene.expectTitleLayout();
  EXPECT_TRUE(scene.t.log().contains("setup: 0"));
  EXPECT_EQ(settings_keys::setup.read(scene.t.settings()), 1);
  EXPECT_EQ(scene.vibrationLabel->text, "Enabled");
}

// The setup flag tells the two cases apart: without it both volumes are written as 1, with it
// nothing is overwritten.
TEST(MenuManagerTest, AFirstRunStoresFullVolumesAndLaterStartsKeepTheStoredOnes) {
  MenuScene fresh;
  EXPECT_EQ(fresh.menu->musicVolumeSlider->value(), 1.0f);
  EXPECT_EQ(fresh.menu->sfxVolumeSlider->value(), 1.0f);
  EXPECT_EQ(settings_keys::musicVolume.read(fresh.t.settings()), 1.0f);
  EXPECT_EQ(settings_keys::sfxVolume.read(fresh.t.settings()), 1.0f);

  // Setup is marked but only the music volume is stored, so the effects slider shows what the page
  // does with a missing key. It must show 0 and must not write that 0 back.
  MenuScene later(true, [](SettingsStore& s) {
    settings_keys::setup.write(s, 1);
    settings_keys::musicVolume.write(s, 0.3f);
  });
  EXPECT_EQ(later.menu->musicVolumeSlider->value(), 0.3f);
  EXPECT_EQ(later.menu->sfxVolumeSlider->value(), 0.0f) << "the page reads an absent effects volume as 0";
  EXPECT_FALSE(settings_keys::sfxVolume.isStored(later.t.settings()));
}

// The stored number runs against the wording: 0 is Enabled and 1 is Disabled. Both starting values
// are tried, and toggling twice has to come back to the first.
TEST(MenuManagerTest, VibrationToggleFlipsTheLabelAndSavesTheStore) {
  TempDir dir;
  const std::string path = dir.path("settings.toml");
  // Both rounds share one file. The first ends with 0 in it, and the second writes 1 over that
  // before its menu starts.
  for (int storedValue : {0, 1}) {
    MenuScene scene(
        true, [&](SettingsStore& s) { settings_keys::ExplosionVibrate.write(s, storedValue); }, path);
    const char* first = storedValue == 0 ? "Enabled" : "Disabled";
    const char* second = storedValue == 0 ? "Disabled" : "Enabled";
    EXPECT_EQ(scene.vibrationLabel->text, first);

    scene.menu->ChangeExplosionVibrate();
    EXPECT_EQ(scene.vibrationLabel->text, second);
    // A second store opened on the same path sees only what has reached the file, while the scene
    // is still alive. The fallback of -1 matches neither valid value, so a key that was not saved
    // fails the check.
    EXPECT_EQ(SettingsStore(path).getInt("ExplosionVibrate", -1), 1 - storedValue) << "saved at once";

    scene.menu->ChangeExplosionVibrate();
    EXPECT_EQ(scene.vibrationLabel->text, first);
    EXPECT_EQ(SettingsStore(path).getInt("ExplosionVibrate", -1), storedValue);
  }
}

TEST(MenuManagerTest, VolumeSettersStoreTheSliderAndLogTheValues) {
  // With setup marked, the start keeps the stored 0.5 for effects instead of resetting it to 1,
  // which explains the 0.5 in the log below.
  MenuScene scene(true, [](SettingsStore& s) {
    settings_keys::setup.write(s, 1);
    settings_keys::sfxVolume.write(s, 0.5f);
  });
  // A value unlike the slider's 0.25, so that the setter's effect on the playing source shows.
  scene.music->volume = 0.9f;
  // Moves the slider without its change notification, so the explicit setter call is what the test
  // measures.
  scene.menu->musicVolumeSlider->setValueWithoutNotify(0.25f);
  scene.menu->setMusicVolume();
  EXPECT_EQ(scene.music->volume, 0.25f) << "the playing music changes at once";
  EXPECT_EQ(settings_keys::musicVolume.read(scene.t.settings()), 0.25f);
  // One setter call logs both volumes, music first. Comparing the last three lines as a block also
  // proves that nothing else was logged between the start and the setter.
  const std::vector<std::string> expected{"setup: 1", "music Volume: 0.25", "sfx Volume: 0.5"};
  auto& lines = scene.t.log().lines();
  // Stops the test before `lines.end() - 3` could point ahead of the first line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);

  scene.menu->sfxVolumeSlider->setValueWithoutNotify(0.75f);
  scene.menu->setSfxVolume();
  EXPECT_EQ(settings_keys::sfxVolume.read(scene.t.settings()), 0.75f);
  EXPECT_EQ(scene.music->volume, 0.25f);
  EXPECT_EQ(lines.back(), "sfx Volume: 0.75");

  // Plain decimals, however small the value.
  scene.menu->musicVolumeSlider->setValueWithoutNotify(0.00001f);
  scene.menu->setMusicVolume();
  // The music line is the last but one because the effects line follows it. Default stream
  // formatting would turn this value into 1e-05.
  EXPECT_EQ(lines[lines.size() - 2], "music Volume: 0.00001");
  scene.menu->musicVolumeSlider->setValueWithoutNotify(1.0f);
  scene.menu->setMusicVolume();
  EXPECT_EQ(lines[lines.size() - 2], "music Volume: 1");
}

TEST(MenuManagerTest, AFlightHidesTheTitleMenuAndReturnButtonsAtOnce) {
  MenuScene scene;
  // The title layout has these two hidden already. They are switched on by hand, since otherwise
  // their checks would pass without the flight doing anything.
  scene.menu->returnButton->setActive(true);
  scene.menu->hintsButton->setActive(true);
  scene.menu->settingsButtonFunction();
  // No frame runs between the press and these checks, so the hiding has to happen inside the call
  // itself.
  for (auto* field : {&scene.menu->playButton, &scene.menu->creditsButton, &scene.menu->settingsButton,
                      &scene.menu->returnButton, &scene.menu->hintsButton, &scene.menu->quitButton,
                      &scene.menu->titleImage})
    EXPECT_FALSE(scene.shown(*field)) << (*field)->name();
}

TEST(MenuManagerTest, HelpPageShowsBothHighScores) {
  // With nothing stored both scores read as 0, and the page must show that number and not an empty
  // label.
  MenuScene fresh;
  fresh.fly(&MenuManager::helpButtonFunction);
  EXPECT_TRUE(fresh.shown(fresh.menu->leaderboard));
  EXPECT_TRUE(fresh.shown(fresh.menu->returnButton));
  EXPECT_FALSE(fresh.shown(fresh.menu->playButton));
  EXPECT_EQ(fresh.menu->combatHighScoreText->text, "0");
  EXPECT_EQ(fresh.menu->raceHighScoreText->text, "0");
  expectNear(fresh.camera->transform().position(), {0.0f, 56.0f, -59.0f});

  MenuScene stored(true, [](SettingsStore& s) {
    // Two different scores, so that labels filled the wrong way round would fail.
    settings_keys::combatHighScore.write(s, 42);
    settings_keys::raceHighScore.write(s, 7);
  });
  stored.fly(&MenuManager::helpButtonFunction);
  EXPECT_EQ(stored.menu->combatHighScoreText->text, "42");
  EXPECT_EQ(stored.menu->raceHighScoreText->text, "7");
}

TEST(MenuManagerTest, SettingsPageShowsVibrationOnlyInABuildWithTheTouchCombatScene) {
  // The vibration button starts out active and is hidden at start, so the page has to decide about
  // it by itself: shown when the build holds "MainAndroid", left hidden when scene 1 is "Main".
  // The other controls do not depend on the build.
  for (bool touchBuild : {true, false}) {
    MenuScene scene(touchBuild);
    scene.fly(&MenuManager::settingsButtonFunction);
    expectNear(scene.camera->transform().position(), kSettingsStation);
    EXPECT_EQ(scene.shown(scene.menu->explosionVibrateButton), touchBuild);
    EXPECT_TRUE(scene.shown(scene.menu->musicStatusButton));
    EXPECT_TRUE(scene.shown(scene.menu->sfxStatusButton));
    EXPECT_TRUE(scene.shown(scene.menu->returnButton));
  }
}

TEST(MenuManagerTest, ReturnFromAnyStationFliesBackToTheTitleMenu) {
  // Each round needs a new scene, so that flags or controls left by one page cannot help or spoil
  // the next.
  for (auto press : {&MenuManager::helpButtonFunction, &MenuManager::settingsButtonFunction,
                     &MenuManager::playButtonFunction}) {
    MenuScene scene;
    scene.fly(press);
    scene.fly(&MenuManager::returnButtonFunction);
    expectNear(scene.camera->transform().position(), kTitleStation);
    scene.expectTitleLayout();
    EXPECT_FALSE(scene.menu->helpNow);
    EXPECT_FALSE(scene.menu->settingsNow);
  }
}

TEST(MenuManagerTest, TheHintsPictureSwapsWithTheModeButtonsWithoutMovingTheCamera) {
  MenuScene scene;
  scene.fly(&MenuManager::playButtonFunction);
  expectNear(scene.camera->transform().position(), kLevelSelectStation);
  for (auto* field : {&scene.menu->combatButton, &scene.menu->raceButton, &scene.menu->returnButton,
                      &scene.menu->hintsButton})
    EXPECT_TRUE(scene.shown(*field));

  // Called without fly(): the swap has to be complete when the function returns.
  scene.menu->hintsButtonFunction();
  EXPECT_TRUE(scene.menu->hints);
  EXPECT_TRUE(scene.shown(scene.menu->helpImg));
  EXPECT_TRUE(scene.shown(scene.menu->returnButton));
  EXPECT_FALSE(scene.shown(scene.menu->combatButton));
  EXPECT_FALSE(scene.shown(scene.menu->hintsButton));

  // While the hints picture is open, the return button only closes it. fly() still runs its full
  // 1.2 s, so a flight started by mistake would have left this station by the time the position is
  // checked.
  scene.fly(&MenuManager::returnButtonFunction);
  EXPECT_FALSE(scene.menu->hints);
  expectNear(scene.camera->transform().position(), kLevelSelectStation);
  EXPECT_FALSE(scene.shown(scene.menu->helpImg));
  for (auto* field : {&scene.menu->combatButton, &scene.menu->raceButton, &scene.menu->returnButton,
                      &scene.menu->hintsButton})
    EXPECT_TRUE(scene.shown(*field));
}

TEST(MenuManagerTest, TheFlightAdvancesWithDeltaTimesTimeScale) {
  MenuScene scene;
  scene.t->clock().timeScale = 0.5f;
  scene.menu->settingsButtonFunction();
  // At half speed the progress per frame is a quarter: half way after two seconds of real time.
  scene.t.frames(119);
  const float x = scene.camera->transform().position().x;
  EXPECT_NEAR(x, -18.0f + 36.0f * 0.5f, 0.5f);

  // The flight is only half done here, so the camera stands still because of the time scale and
  // not because it has arrived. Exact equality is right, as a step of zero adds nothing.
  scene.t->clock().timeScale = 0.0f;
  scene.t.frames(30);
  EXPECT_EQ(scene.camera->transform().position().x, x) << "stands still at time scale 0";
}

TEST(MenuManagerTest, ModeButtonsLaunchFromTheLaunchStationWithAZoom) {
  // Pairs a button function with the build index it has to load.
  struct Case {
    void (MenuManager::*press)();
    int scene;
  };
  for (Case c : {Case{&MenuManager::combatSelect, 1}, Case{&MenuManager::raceSelect, 2}}) {
    MenuScene scene;
    scene.fly(&MenuManager::playButtonFunction);
    (scene.menu->*c.press)();
    EXPECT_FALSE(scene.shown(scene.menu->combatButton));
    // Checked before any frame runs: the camera jumps from the level-select station, 40 away on z,
    // instead of flying there. The next frame then shows that only the field of view moves.
    expectNear(scene.camera->transform().position(), kLaunchStation);
    scene.t.frame();
    expectNear(scene.camera->transform().position(), kLaunchStation);
    EXPECT_GT(scene.camera->fieldOfView, 60.0f);
    EXPECT_LT(scene.camera->fieldOfView, 150.0f);
    scene.t.runFor(1.2);
    // The menu scene has been replaced by now, so nothing reached through `menu` or `camera` may
    // be used from here on.
    EXPECT_EQ(scene.t->activeSceneIndex(), c.scene);
    EXPECT_EQ(scene.t->clock().timeScale, 1.0f) << "the menu's launch leaves the time scale alone";
  }
}

TEST(MenuManagerTest, ExitQuitsTheApplication) {
  MenuScene scene;
  // Only the request is recorded in the world, so the test process goes on and can read it.
  scene.menu->ExitApplication();
  EXPECT_TRUE(scene.t->quitRequested());
}

// The reduced twin: same stations and indices, fewer controls.
struct AndroidMenuScene {
  // These controls are plain objects without a canvas parent or RectTransform, and the quit,
  // vibration, volume and title-image controls are left out. Combat and Race again begin shown, so
  // that hiding them is the menu's work.
  AndroidMenuScene() : t("Home", 0) {
    t.addScene(1, "MainAndroid", [](World&) {});
    t.addScene(2, "Race_Game_Android", [](World&) {});
    t.build([&](World& w) {
      SceneObject& cameraObject = w.createObject("Main Camera");
      cameraObject.setTag("MainCamera");
      cameraObject.transform().setPosition(kTitleStation);
      camera = &cameraObject.addComponent<Camera>();
      auto control = [&](const std::string& name, bool shown) -> SceneObject& {
        SceneObject& object = w.createObject(name);
        object.setActive(shown);
        return object;
      };
      menu = &w.createObject("MenuManager").addComponent<MenuManagerAndroid>();
      MenuManagerAndroid& m = *menu;
      m.playButton = control("Play", true);
      m.creditsButton = control("Credits", true);
      m.settingsButton = control("Settings", true);
      m.returnButton = control("Return", false);
      m.settingsText = control("SettingsText", false);
      m.combatButton = control("Combat", true);
      m.raceButton = control("Race", true);
      m.leaderboard = control("Leaderboard", false);
      m.combatHighScoreText = m.leaderboard->addComponent<TextLabel>();
      // The race score is an object of its own here, not a child of the leaderboard, so hiding the
      // leaderboard does not hide it.
      m.raceHighScoreText = control("RaceScore", true).addComponent<TextLabel>();
      m.helpImg = control("Hints", false);
      m.mainCamera = *camera;
      m.transitionDuration = 1.0f;
    });
    t.frame();
  }
  TestWorld t;
  Camera* camera = nullptr;
  MenuManagerAndroid* menu = nullptr;
};

TEST(MenuManagerAndroidTest, SettingsShowsItsTextAndReturnRestoresTheTitle) {
  AndroidMenuScene scene;
  EXPECT_FALSE(scene.menu->combatButton->activeSelf());
  scene.menu->settingsButtonFunction();
  scene.t.runFor(1.2);
  EXPECT_TRUE(scene.menu->settingsText->activeSelf());
  EXPECT_TRUE(scene.menu->returnButton->activeSelf());
  scene.menu->returnButtonFunction();
  // The page's text goes in the call itself, before the flight back. The title buttons are checked
  // only after the flight.
  EXPECT_FALSE(scene.menu->settingsText->activeSelf());
  scene.t.runFor(1.2);
  expectNear(scene.camera->transform().position(), kTitleStation);
  EXPECT_TRUE(scene.menu->playButton->activeSelf());
  EXPECT_FALSE(scene.menu->returnButton->activeSelf());
}

TEST(MenuManagerAndroidTest, LevelSelectShowsTheModeButtonsAndEachLaunchesItsScene) {
  // The pairs share one type, as both functions have the same signature, which lets them stand in
  // one braced list.
  for (auto [press, index] :
       {std::pair{&MenuManagerAndroid::combatSelect, 1}, std::pair{&MenuManagerAndroid::raceSelect, 2}}) {
    AndroidMenuScene scene;
    scene.menu->playButtonFunction();
    EXPECT_FALSE(scene.menu->playButton->activeSelf()) << "hidden by the flight's first step";
    scene.t.runFor(1.2);
    expectNear(scene.camera->transform().position(), kLevelSelectStation);
    EXPECT_TRUE(scene.menu->combatButton->activeSelf());
    EXPECT_TRUE(scene.menu->raceButton->activeSelf());
    EXPECT_TRUE(scene.menu->returnButton->activeSelf());
    // Guards against the settings page's text turning up on the level-select page.
    EXPECT_FALSE(scene.menu->settingsText->activeSelf());
    (scene.menu->*press)();
    scene.t.runFor(1.2);
    EXPECT_EQ(scene.t->activeSceneIndex(), index);
  }
}

// Chains two pages and a launch in one scene, to show that a visit to the help page leaves nothing
// behind that blocks the later flights.
TEST(MenuManagerAndroidTest, HelpPageAndRaceLaunch) {
  AndroidMenuScene scene;
  scene.menu->helpButtonFunction();
  scene.t.runFor(1.2);
  EXPECT_TRUE(scene.menu->leaderboard->activeSelf());
  EXPECT_EQ(scene.menu->raceHighScoreText->text, "0");
  scene.menu->returnButtonFunction();
  EXPECT_FALSE(scene.menu->leaderboard->activeSelf());
  // The flight back has to end before the next press, or two flights would overlap.
  scene.t.runFor(1.2);
  scene.menu->playButtonFunction();
  scene.t.runFor(1.2);
  EXPECT_TRUE(scene.menu->raceButton->activeSelf());
  scene.menu->raceSelect();
  scene.t.runFor(1.2);
  EXPECT_EQ(scene.t->activeSceneIndex(), 2);
}

// Unlike the menu's own launch, this one hands the loaded scene a stopped clock.
TEST(LevelSelectTest, ZoomsThenLoadsTheModeAtTimeScaleZero) {
  struct Case {
    void (LevelSelect::*press)();
    int scene;
  };
  for (Case c : {Case{&LevelSelect::combatSelect, 1}, Case{&LevelSelect::raceSelect, 2}}) {
    TestWorld t("Home", 0);
    t.addScene(1, "Combat", [](World&) {});
    t.addScene(2, "Race", [](World&) {});
    LevelSelect* select = nullptr;
    Camera* camera = nullptr;
    t.build([&](World& w) {
      SceneObject& cameraObject = w.createObject("Main Camera");
      cameraObject.setTag("MainCamera");
      camera = &cameraObject.addComponent<Camera>();
      select = &w.createObject("LevelSelect").addComponent<LevelSelect>();
      select->mainCamera = *camera;
      // Half a second is 30 frames, which the waits below are placed around.
      select->transitionDuration = 0.5f;
    });
    t.frame();
    (select->*c.press)();
    t.frame();
    // Each step closes a twelfth of the gap to 150 at 60 frames a second.
    EXPECT_GT(camera->fieldOfView, 60.0f);
    // 1 + 24 frames make about 0.42 s, still short of the 0.5 s transition. The 12 frames of the
    // next wait bring it to about 0.62 s, past the load.
    t.runFor(0.4);
    EXPECT_EQ(t->activeSceneIndex(), 0);
    t.runFor(0.2);
    EXPECT_EQ(t->activeSceneIndex(), c.scene);
    EXPECT_EQ(t->clock().timeScale, 0.0f);
  }
}

TEST(LevelSelectTest, ABuildWithoutTheSceneKeepsTheMenuRunning) {
  TestWorld t("Home", 0);
  // Index 2 is left unregistered, so the race launch has nothing to load.
  t.addScene(1, "Combat", [](World&) {});
  LevelSelect* select = nullptr;
  t.build([&](World& w) {
    SceneObject& cameraObject = w.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    select = &w.createObject("LevelSelect").addComponent<LevelSelect>();
    select->mainCamera = cameraObject.addComponent<Camera>();
    select->transitionDuration = 0.5f;
  });
  t.frame();
  select->raceSelect();
  // Twice the transition, so the attempt to load has certainly been made. The clock must still run
  // afterwards: stopping it for a load that does not happen would freeze the menu.
  t.runFor(1.0);
  EXPECT_EQ(t->activeSceneIndex(), 0);
  EXPECT_EQ(t->clock().timeScale, 1.0f);
}

}  // namespace
