/*
 * Steps the combat director frame by frame in a scripted world and compares its labels, clock
 * scale, stored settings and log with exact expected values. A CombatScene builds the objects and
 * wires the chosen director; the first frame then runs the start steps, so a test sets state
 * either before that frame or between later ones. Points enter through the touch member in both
 * scenes, and a desktop director reads them through its score keeper. Most checks therefore set
 * something on one member and look for the effect on the other, or on a shared label.
 */
#include <gtest/gtest.h>

#include <string>

#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "menu/PauseManager.h"
#include "modes/GameManager.h"
#include "modes/SpawnTarget.h"
#include "support/TestWorld.h"

namespace {

// Compared character for character, including the space that follows the line break.
const char* kWelcome = "Defend The Planet\n Destroy The Enemy Planes!";

// Which director member runs: the one the scene name calls for, or the desktop one anywhere.
enum class Director { BySceneName, Desktop };

// A combat scene reduced to what the director touches. "MainAndroid" gets the touch member;
// "Main" the desktop member with a disabled touch member beside it as its score keeper.
struct CombatScene {
  // Dot calls drive the harness, arrow calls reach the world inside it. The raw pointers below
  // refer to objects in this world and must not be used after it is gone.
  TestWorld t;
  GameManagerAndroid* touch = nullptr;
  GameManager* desktop = nullptr;
  GameManager* director = nullptr;  // the one that runs
  SpawnTarget* placer = nullptr;
  PauseManager* pause = nullptr;
  PlayerControllerAndroid* touchController = nullptr;
  PlayerController* desktopController = nullptr;
  SceneObject *captureProgress = nullptr, *result = nullptr, *musicPlayer = nullptr;
  AudioSource* music = nullptr;
  TextLabel *center = nullptr, *score = nullptr;
  Image* gauge = nullptr;

  // The arguments are the scene name, a callback that seeds settings, and the member to run. With
  // "MainAndroid" and Director::Desktop the scene keeps its touch name but the desktop member
  // runs, a mix that the name alone would never select.
  explicit CombatScene(const std::string& scene = "MainAndroid",
                       const std::function<void(SettingsStore&)>& stored = {},
                       Director which = Director::BySceneName)
      : t(scene) {
    // Settings are seeded before any component exists, so the start steps of the first frame
    // already find them.
    if (stored) stored(t.settings());
    bool isTouch = which == Director::BySceneName && scene == "MainAndroid";
    t.build([&](World& w) {
      auto& musicObject = w.createObject("Music");
      musicObject.setTag("Music");
      music = &musicObject.addComponent<AudioSource>();
      // A volume that no music case expects (those are 0, 0.3, 0.7 and 1), so a director that
      // leaves it alone fails the check.
      music->volume = 0.5f;
      musicPlayer = &w.createObject("MusicPlayer");

      auto& craft = w.createObject("Craft");
      craft.setTag("Player");
      touchController = &craft.addComponent<PlayerControllerAndroid>();
      // Both controllers are disabled and serve as plain holders of boostFuel, which the gauge
      // test sets by hand.
      touchController->enabled = false;
      desktopController = &craft.addComponent<PlayerController>();
      desktopController->enabled = false;

      auto& screen = w.createObject("PauseScreen");
      pause = &screen.addComponent<PauseManager>();
      pause->enabled = false;

      auto& planet = w.createObject("Planet");
      auto& waveText = w.createObject("WaveText");
      auto& sub = w.createObject("SubManager");
      sub.setTag("SubManager");
      placer = &sub.addComponent<SpawnTarget>();
      placer->centerText = waveText.addComponent<TextLabel>();
      placer->planet = planet.transform();
      placer->planetRadius = 50.0f;
      // The tag is what lets a test count placed zones with findAllWithTag.
      placer->target = {"Zone", [](SceneObject& root) { root.setTag("Zone"); }};

      captureProgress = &w.createObject("CaptureProgress");
      auto& progressBar = captureProgress->addComponent<Image>();
      result = &w.createObject("CenterText");
      center = &result->addComponent<TextLabel>();
      // Hidden at first, so that GameOver has something to switch on. The label sits on this same
      // object, which is why the welcome tests compare its text and not its visibility.
      result->setActive(false);
      auto& scoreObject = w.createObject("Score");
      score = &scoreObject.addComponent<TextLabel>();
      auto& gaugeObject = w.createObject("BoostGauge");
      gauge = &gaugeObject.addComponent<Image>();

      auto& manager = w.createObject("GameManager");
      manager.setTag("GameManager");
      touch = &manager.addComponent<GameManagerAndroid>();
      if (!isTouch) {
        // Disabled but still in use: enemies and zones report to it, and the desktop member reads
        // the score from it through scoreKeeper.
        touch->enabled = false;
        desktop = &manager.addComponent<GameManager>();
        desktop->scoreKeeper = *touch;
      }
      // The zones reach the capture display and the placer through the touch member.
      touch->captureProgress = *captureProgress;
      touch->captureProgressBar = progressBar;
      touch->subManager = sub;
      // In the touch case director and touch are one object, so the capture fields are simply
      // assigned twice. In the desktop case they are two objects, and both sets must be filled.
      director = isTouch ? static_cast<GameManager*>(touch) : desktop;
      director->boostAmountBar = *gauge;
      director->player = craft;
      director->captureProgress = *captureProgress;
      director->captureProgressBar = progressBar;
      if (isTouch)
        touch->scoreText = *score;
      else
        desktop->DayCounter = *score;
      // Two fields that differ only in the case of the first letter: this one takes the label, the
      // next one the object that carries it.
      director->centerText = *center;
      director->CenterText = *result;
      director->pauseManager = *pause;
      director->subManager = sub;
      director->music = *musicPlayer;
    });
  }

  // Puts a tagged enemy 55 units from the origin, outside the placer's radius of 50. Only the tag
  // matters to the tests, which look for it after the game is over.
  void enemy() {
    t->instantiate({"Enemy", [](SceneObject& root) { root.setTag("Enemy"); }}, {0.0f, 55.0f, 0.0f},
                   math::kIdentity);
  }
};

TEST(GameManager, WelcomeOpensTheGameAtFiveAndClearsAtEight) {
  for (const char* scene : {"MainAndroid", "Main"}) {
    SCOPED_TRACE(scene);
    CombatScene s(scene);
    s.t->clock().timeScale = 0.0f;  // as the menu leaves it
    // A frame of zero length runs the start steps without using up any time, so the quarter
    // seconds below count from exactly 0.
    s.t.frame(0.0f);                // start steps at 0 s
    EXPECT_EQ(s.center->text, kWelcome);
    EXPECT_FALSE(s.captureProgress->activeSelf());
    EXPECT_FALSE(s.touch->start);
    EXPECT_EQ(s.t->clock().timeScale, 1.0f);
    // A quarter second is exact in binary: 19 steps give 4.75 and the next lands on 5.0 with no
    // rounding. A step such as 0.1 would blur the boundary being tested.
    s.t.frames(19, 0.25f);  // 4.75 s
    EXPECT_FALSE(s.touch->start);
    EXPECT_TRUE(s.t->findAllWithTag("Zone").empty());
    s.t.frame(0.25f);  // 5.0 s
    // The flag must be set on both members, because in "Main" the running director and the touch
    // member are separate objects.
    EXPECT_TRUE(s.touch->start);
    EXPECT_TRUE(s.director->start);
    EXPECT_EQ(s.center->text, "Enemies Inbound!");
    EXPECT_EQ(s.t->findAllWithTag("Zone").size(), 1u);
    s.t.frames(11, 0.25f);  // 7.75 s
    EXPECT_EQ(s.center->text, "Enemies Inbound!");
    s.t.frame(0.25f);  // 8.0 s
    EXPECT_EQ(s.center->text, "");
  }
}

TEST(GameManager, ShowsTheScoreAndTheBoostGauge) {
  struct Case {
    const char* scene;
    Director which;
    bool touchController;  // whose fuel the gauge must show
  };
  // The desktop member in the touch scene reads the touch controller.
  const Case cases[] = {{"MainAndroid", Director::BySceneName, true},
                        {"Main", Director::BySceneName, false},
                        {"MainAndroid", Director::Desktop, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.which == Director::Desktop ? " desktop member" : ""));
    CombatScene s(c.scene, {}, c.which);
    (c.touchController ? s.touchController->boostFuel : s.desktopController->boostFuel) = 40.0f;
    // Enemies and zones add through the touch member in either scene.
    s.touch->IncreaseScore(1);
    // 1 + 10 gives the 11 on the label, which shows that points add up instead of replacing each
    // other.
    s.touch->IncreaseScore(10);
    s.t.frame();
    EXPECT_EQ(s.score->text, "Score: 11");
    // 40 units of a 100 unit tank.
    EXPECT_FLOAT_EQ(s.gauge->fillAmount(), 0.4f);
  }
}

TEST(GameManager, GameOverStoresTheBestAndShowsTheResult) {
  struct Case {
    const char* scene;
    int stored;  // -1: nothing stored
    int score;
    int best;
    int enemies;
  };
  // With 30 stored, a score of 12 leaves 30; with 5 stored it becomes 12. With nothing stored and
  // a score of 0 the best is 0 and no key is written, unlike a stored 0.
  const Case cases[] = {
      {"MainAndroid", 30, 12, 30, 2}, {"MainAndroid", 12, 12, 12, 2}, {"MainAndroid", 5, 12, 12, 0},
      {"MainAndroid", -1, 0, 0, 2},   {"Main", 5, 12, 12, 2},         {"Main", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " score " + std::to_string(c.score));
    CombatScene s(c.scene, [&](SettingsStore& store) {
      if (c.stored >= 0) store.setInt("combatHighScore", c.stored);
    });
    s.t.frame();
    for (int i = 0; i < c.enemies; ++i) s.enemy();
    s.touch->IncreaseScore(c.score);
    // Emptied here so that the count below covers only what GameOver logs.
    s.t.log().clear();
    s.director->GameOver();
    s.t.frame();

    EXPECT_TRUE(s.t->findAllWithTag("Enemy").empty());
    EXPECT_TRUE(s.result->activeSelf());
    EXPECT_EQ(s.t.settings().hasKey("combatHighScore"), c.stored >= 0 || c.score > 0);
    EXPECT_EQ(s.t.settings().getInt("combatHighScore", 0), c.best);
    EXPECT_EQ(s.t.log().count(std::to_string(c.best)), 1u);
    EXPECT_EQ(s.t->clock().timeScale, 0.0f);
    EXPECT_TRUE(s.pause->gameOver);
    EXPECT_EQ(s.center->text, "Game Over\nScore " + std::to_string(c.score) + "\nHigh Score " +
                                  std::to_string(c.best) + "\nRestart");
  }
}

TEST(GameManager, PointsAfterGameOverDoNotCount) {
  for (const char* scene : {"MainAndroid", "Main"}) {
    SCOPED_TRACE(scene);
    CombatScene s(scene);
    s.t.frame();
    // In "Main" GameOver runs on the desktop member while points keep arriving at the touch
    // member, so the stop has to reach across both.
    s.touch->IncreaseScore(3);
    s.director->GameOver();
    s.touch->IncreaseScore(10);  // a zone captured later in the same frame
    s.t.frame();
    EXPECT_EQ(s.director->keeper().score, 3);
    EXPECT_EQ(s.score->text, "Score: 3");
    EXPECT_EQ(s.t.settings().getInt("combatHighScore", 0), 3);
  }
}

TEST(GameManager, GameOverDuringTheWelcomeLeavesTheResultOnScreen) {
  CombatScene s;
  s.t.frames(8, 0.25f);  // 2 s
  s.director->GameOver();
  // Another 20 seconds of frames, far past the five and eight second marks at which the welcome
  // would start the game and clear the label.
  s.t.frames(80, 0.25f);
  EXPECT_EQ(s.center->text, "Game Over\nScore 0\nHigh Score 0\nRestart");
  EXPECT_FALSE(s.touch->start);
  EXPECT_TRUE(s.t->findAllWithTag("Zone").empty());
}

TEST(GameManager, ZoneCompletedAsksForAZoneAndTheTouchMemberSaysSo) {
  CombatScene s;
  s.t.frame();
  // The log line appears on each request, but the placer turns the request down while a zone is in
  // progress, so the wave stays at 0.
  s.placer->inProgress = true;  // a zone is still marked in progress
  s.touch->ZoneCompleted();
  EXPECT_EQ(s.t.log().count("spawning"), 1u);
  EXPECT_EQ(s.placer->wave, 0);

  s.placer->inProgress = false;
  s.touch->ZoneCompleted();
  EXPECT_EQ(s.placer->wave, 1);
  // The log was not cleared, so this is one line from each of the two calls.
  EXPECT_EQ(s.t.log().count("spawning"), 2u);

  CombatScene desk("Main");
  // One short frame leaves the welcome still running, so the wave counted below comes from
  // ZoneCompleted alone.
  desk.t.frame();
  desk.desktop->ZoneCompleted();
  EXPECT_EQ(desk.placer->wave, 1);
  EXPECT_EQ(desk.t.log().count("spawning"), 0u);
}

TEST(GameManager, MusicFollowsTheStoredSettings) {
  struct Case {
    const char* scene;
    int musicStatus;  // -1: nothing stored
    float volume;     // -1: nothing stored
    bool playing;
    float expectedVolume;
  };
  // With nothing stored the volume depends on the member: 1 for touch, 0 for desktop. Status 0
  // plays just like a missing status, while 1 and 2 both switch the player object off; a stored
  // volume applies even then.
  const Case cases[] = {
      {"MainAndroid", -1, -1.0f, true, 1.0f}, {"Main", -1, -1.0f, true, 0.0f},
      {"MainAndroid", 1, 0.3f, false, 0.3f},  {"Main", 2, 0.7f, false, 0.7f},
      {"MainAndroid", 0, -1.0f, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " status " + std::to_string(c.musicStatus));
    CombatScene s(c.scene, [&](SettingsStore& store) {
      // A case value of -1 leaves the key absent instead of storing -1, so the director's own
      // default is what gets tested.
      if (c.musicStatus >= 0) store.setInt("MusicStatus", c.musicStatus);
      if (c.volume >= 0.0f) store.setFloat("musicVolume", c.volume);
    });
    s.t.frame();
    EXPECT_EQ(s.musicPlayer->activeSelf(), c.playing);
    EXPECT_FLOAT_EQ(s.music->volume, c.expectedVolume);
    EXPECT_FALSE(s.captureProgress->activeSelf());
  }
}

}  // namespace
