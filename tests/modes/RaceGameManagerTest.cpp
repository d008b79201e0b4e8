/*
 * Runs the touch and desktop race directors through whole frames and checks the countdown,
 * scoring, boost refill and end of the race. RaceScene wires one director to a motionless craft,
 * its controller and tilt, the pause screen, the target placer and the music. Meeting a target
 * passes from the physics step through PlayerScore to the director, which then updates clock and
 * labels in the same frame. The first frame runs the start steps and sets the clock, so tests
 * change timeLeft, Score or fuel only after it.
 */
#include <gtest/gtest.h>

#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/RaceGameManager.h"
#include "modes/SpawnTarget.h"
#include "support/TestWorld.h"

namespace {

// Has to equal the step that frame() takes by default, because the expected clock values subtract
// exactly one of these.
constexpr float kDt = 1.0f / 60.0f;

// The world owns the new object; the returned reference is for wiring fields only.
TextLabel& label(World& w, Transform& parent, const std::string& name) {
  SceneObject& object = w.createObject(name, &parent);
  object.addComponent<RectTransform>();
  return object.addComponent<TextLabel>();
}

// It carries an Image as well as a Button, so the same helper also supplies the boost gauge.
SceneObject& button(World& w, Transform& parent, const std::string& name) {
  SceneObject& object = w.createObject(name, &parent);
  object.addComponent<RectTransform>();
  object.addComponent<Image>();
  object.addComponent<Button>();
  return object;
}

// A race scene: the craft (standing still, so no target is met by chance), its banking body, the
// pause screen, the target placer, the music and the director under test.
struct RaceScene {
  // Touch scene with the touch director, or the desktop scene with the desktop one; the desktop
  // director may also run the touch scene.
  explicit RaceScene(bool touch, float timeLimit = 20.0f,
                     const std::function<void(SettingsStore&)>& stored = {}, bool desktopDirector = false)
      : t(touch ? "Race_Game_Android" : "Race_Game", 2) {
    // Seeded before the build, so that the director's start step reads these values and not its
    // defaults.
    if (stored) stored(t.settings());
    t.build([&](World& w) {
      SceneObject& planetObject = w.createObject("Planet");
      music = &w.createObject("Music").addComponent<AudioSource>();
      music->object().setTag("Music");
      // Neither 0 nor 0.4, the two volumes the tests expect, so both must come from a write by the
      // director.
      music->volume = 0.7f;

      SceneObject& cameraObject = w.createObject("Main Camera");
      cameraObject.setTag("MainCamera");
      Camera& camera = cameraObject.addComponent<Camera>();

      SceneObject& canvas = t.canvas();
      Transform& ui = canvas.transform();
      SceneObject& stick = w.createObject("Stick", &ui);
      stick.addComponent<RectTransform>().place({0.0f, 0.0f}, {200.0f, 200.0f}, {300.0f, 300.0f},
                                                {0.0f, 0.0f});
      stick.addComponent<Image>();
      SceneObject& knob = w.createObject("Knob", &stick.transform());
      knob.addComponent<RectTransform>();
      knob.addComponent<Image>();
      Joystick& joystick = stick.addComponent<Joystick>();

      SceneObject& craft = w.createObject("Craft");
      craft.setTag("Player");
      craft.addComponent<RigidBody>();
      craft.addComponent<SphereCollider>().radius = 1.0f;
      SceneObject& model = w.createObject("Body", &craft.transform());
      // Only one controller and one tilt are created. The pointers of the other pair stay null, so
      // a test may use only those that match the scene it asked for.
      if (touch) {
        touchController = &craft.addComponent<PlayerControllerAndroid>();
        touchController->androidJoystick = joystick;
        touchController->idleSpeed = 0.0f;
        touchTilt = &model.addComponent<ShipTiltAndroid>();
        touchTilt->playerControllerAndroid = touchController;
        touchTilt->androidJoystick = joystick;
      } else {
        keyController = &craft.addComponent<PlayerController>();
        keyController->idleSpeed = 0.0f;
        keyTilt = &model.addComponent<ShipTilt>();
        keyTilt->playerController = keyController;
      }
      // The link between physics and score: it sits on the craft, reacts to the target's trigger
      // and reports to whichever director is wired to it further down.
      score = &craft.addComponent<PlayerScore>();
      score->fireworkEffect = Template{"Firework", [](SceneObject& root) { root.setTag("Firework"); }};
      score->fireworkSound =
          Template{"FireworkSound", [](SceneObject& root) { root.setTag("FireworkSound"); }};

      pause = &w.createObject("PauseScreen").addComponent<PauseManager>();
      // Walks over the addresses of all eight button fields and gives each its own button, so no
      // field of the pause screen is left empty.
      for (auto* field :
           {&pause->restartButton, &pause->exitToMenuButton, &pause->exitYesButton, &pause->exitNoButton,
            &pause->restartYesButton, &pause->restartNoButton, &pause->resumeButton, &pause->pauseButton})
        *field = button(w, ui, "Button");
      // One label shared by the pause screen and the director, which is why the tests can read the
      // end text through pause->centerText.
      TextLabel& centre = label(w, ui, "CenterText");
      pause->centerText = centre;
      pause->CenterText = centre.object();
      pause->CanvasObject = canvas;
      pause->transitionDuration = 1.0f;
      pause->mainCamera = camera;
      if (touch)
        touchTilt->pauseManager = pause;
      else
        keyTilt->pauseManager = pause;

      spawner = &w.createObject("SubManager").addComponent<SpawnTarget>();
      spawner->centerText = label(w, ui, "WaveText");
      spawner->target = Template{"Target", [](SceneObject& root) {
                                   root.setTag("target");
                                   SphereCollider& c = root.addComponent<SphereCollider>();
                                   c.isTrigger = true;
                                   c.radius = 1.0f;
                                 }};
      spawner->planetRadius = 500.0f;
      spawner->planet = planetObject.transform();

      SceneObject& directorObject = w.createObject("RaceManager");
      // The auto parameter lets one body wire both director types. It compiles only while the two
      // keep the same field names, so renaming a field in one means renaming it in the other.
      auto wire = [&](auto& director) {
        director.boostAmountBar = button(w, ui, "BoostBar").template getComponent<Image>();
        director.timeLimit = timeLimit;
        director.Timer = label(w, ui, "Timer");
        director.pauseManager = pause;
        director.centerText = centre;
        director.spawnTargets = spawner;
        director.scoreText = label(w, ui, "Score");
        director.boostText = label(w, ui, "BoostText");
        director.player = craft;
        director.body = model;
      };
      if (touch && !desktopDirector) {
        touchDirector = &directorObject.addComponent<RaceGameManagerAndroid>();
        wire(*touchDirector);
        score->raceGameManager = touchDirector;
      } else {
        keyDirector = &directorObject.addComponent<RaceGameManager>();
        wire(*keyDirector);
        // In the touch scene keyController is null, so the desktop director gets no desktop
        // controller and has to work with the touch craft.
        keyDirector->playerController = keyController;
        score->desktopRaceGameManager = keyDirector;
      }
    });
  }

  // A target right where the craft is: met at the next physics step.
  SceneObject& targetAtCraft(const std::string& tag = "target") {
    SceneObject& target = t->createObject("Target");
    target.setTag(tag);
    // The score component sits on the craft, so its transform gives the craft's position. Both
    // spheres have radius 1 and share a centre, so they overlap at once.
    target.transform().setPosition(score->transform().position());
    SphereCollider& c = target.addComponent<SphereCollider>();
    c.isTrigger = true;
    c.radius = 1.0f;
    // The object is destroyed once the craft meets it, so a test that looks at it afterwards must
    // hold a Ref, not this reference.
    return target;
  }

  // The constructor sets exactly one of the two directors, so a null touchDirector means the
  // desktop one is running. The result refers to the live label text and changes with it.
  const std::string& boostText() {
    return touchDirector ? touchDirector->boostText->text : keyDirector->boostText->text;
  }
  const std::string& timer() { return touchDirector ? touchDirector->Timer->text : keyDirector->Timer->text; }

  // First in the list because the constructor initialises it from the scene name. The null
  // defaults below are applied before the constructor body runs, so the pointers set during the
  // build are kept.
  TestWorld t;
  AudioSource* music = nullptr;
  PlayerControllerAndroid* touchController = nullptr;
  PlayerController* keyController = nullptr;
  ShipTiltAndroid* touchTilt = nullptr;
  ShipTilt* keyTilt = nullptr;
  PlayerScore* score = nullptr;
  PauseManager* pause = nullptr;
  SpawnTarget* spawner = nullptr;
  RaceGameManagerAndroid* touchDirector = nullptr;
  RaceGameManager* keyDirector = nullptr;
};

TEST(RaceGameManagerAndroidTest, StartsTheClockWithTenSecondsToSpareAndTheStoredMusicVolume) {
  RaceScene fresh(true, 20.0f);
  fresh.t->clock().timeScale = 0.0f;  // as left by the scene that loaded this one
  fresh.t.frame();
  EXPECT_EQ(fresh.t->clock().timeScale, 1.0f);
  // The clock had already taken this frame's delta at time scale 0.
  EXPECT_EQ(fresh.touchDirector->timeLeft, 30.0f);
  // The label shows the whole seconds plus one: 30.0 gives 31.
  EXPECT_EQ(fresh.timer(), "31 Seconds");
  EXPECT_EQ(fresh.touchDirector->scoreText->text, "Score: 0");
  EXPECT_EQ(fresh.music->volume, 0.0f) << "no stored volume: silent, whatever the music status";

  RaceScene stored(true, 20.0f, [](SettingsStore& s) {
    settings_keys::musicVolume.write(s, 0.4f);
    settings_keys::MusicStatus.write(s, 1);
  });
  stored.t.frame();
  EXPECT_EQ(stored.music->volume, 0.4f);
}

TEST(RaceGameManagerAndroidTest, ClockLabelShowsSecondsRoundedUp) {
  struct Case {
    float timeLeft;
    const char* text;
  };
  // Minutes are split off before the one is added. 59.99 is 0 minutes and 59 seconds, shown as 60
  // seconds and not as a full minute; 60.0 is 1 minute and 0 seconds, shown as 1 and 1; 130 is 2
  // minutes and 10 seconds, shown as 2 and 11.
  for (Case c :
       {Case{60.0f, "1 Minutes 1 Seconds"}, Case{59.99f, "60 Seconds"}, Case{75.5f, "1 Minutes 16 Seconds"},
        Case{0.2f, "1 Seconds"}, Case{130.0f, "2 Minutes 11 Seconds"}}) {
    RaceScene race(true);
    // The start step sets timeLeft from the time limit, so it has to run before the case puts in
    // its own value.
    race.t.frame();
    race.touchDirector->timeLeft = c.timeLeft;
    race.t.frame();
    EXPECT_EQ(race.timer(), c.text) << c.timeLeft;
    EXPECT_NEAR(race.touchDirector->timeLeft, c.timeLeft - kDt, 1e-4f)
        << "the label shows the value before the step";
    EXPECT_FALSE(race.touchDirector->ended);
  }
}

TEST(RaceGameManagerAndroidTest, RunningOutOfTimeEndsTheGameOnce) {
  RaceScene race(true);
  race.t.frame();
  race.touchDirector->Score = 3;
  // Exactly zero already counts as out of time; the next test ends the race from a negative value.
  race.touchDirector->timeLeft = 0.0f;
  race.t.frame();
  EXPECT_TRUE(race.touchDirector->ended);
  EXPECT_EQ(race.timer(), "OUT OF TIME");
  EXPECT_EQ(race.t->clock().timeScale, 0.0f);
  EXPECT_TRUE(race.pause->gameOver);
  EXPECT_FALSE(race.touchController->enabled) << "the pause screen switches the controller off";
  EXPECT_FALSE(race.touchTilt->enabled);
  // The high score still reads 0 although 3 points were made, because the text shows the best from
  // before this race.
  EXPECT_EQ(race.pause->centerText->text, "Game Over\nScore 3\nHigh Score 0\nRestart or Exit?");
  EXPECT_EQ(race.t.log().count("3"), 1u);

  // The ended director keeps getting frames. A second pass through the ending would log the score
  // again.
  race.t.frames(30);
  EXPECT_EQ(race.t.log().count("3"), 1u);
  EXPECT_EQ(race.timer(), "OUT OF TIME");
}

TEST(RaceGameManagerAndroidTest, ANewBestIsStoredWhileTheTextShowsThePreviousOne) {
  struct Case {
    int stored;
    int score;
    int storedAfter;
  };
  // Beating 5 with 8 stores 8 while the text still says 5. An equal or a lower score leaves 5 in
  // place.
  for (Case c : {Case{5, 8, 8}, Case{5, 5, 5}, Case{5, 2, 5}}) {
    RaceScene race(true, 20.0f, [&](SettingsStore& s) { settings_keys::raceHighScore.write(s, c.stored); });
    race.t.frame();
    race.touchDirector->Score = c.score;
    race.touchDirector->timeLeft = -0.5f;
    race.t.frame();
    EXPECT_EQ(race.pause->centerText->text, "Game Over\nScore " + std::to_string(c.score) + "\nHigh Score " +
                                                std::to_string(c.stored) + "\nRestart or Exit?");
    EXPECT_EQ(settings_keys::raceHighScore.read(race.t.settings()), c.storedAfter);
    // The log gets the best after the update, unlike the text on screen.
    EXPECT_TRUE(race.t.log().contains(std::to_string(c.storedAfter)));
  }

  RaceScene nothing(true);
  nothing.t.frame();
  nothing.touchDirector->timeLeft = 0.0f;
  nothing.t.frame();
  EXPECT_FALSE(settings_keys::raceHighScore.isStored(nothing.t.settings())) << "a score of 0 writes nothing";
}

TEST(RaceGameManagerAndroidTest, FlyingThroughATargetScoresAndResetsTheClockToTwelve) {
  RaceScene race(true);
  race.t.frame();
  race.touchDirector->timeLeft = 1.0f;
  // Set by hand so that the clearing of the flag on a hit can be seen.
  race.spawner->inProgress = true;
  SceneObject& target = race.targetAtCraft();
  // Turns false once the object is destroyed, so it can still be tested after the frame.
  Ref<SceneObject> targetRef(target);
  race.t.frame();

  EXPECT_EQ(race.touchDirector->Score, 1);
  EXPECT_EQ(race.touchDirector->scoreText->text, "Score: 1");
  EXPECT_FALSE(race.spawner->inProgress);
  // The hit comes before the director's own step within the frame, so the clock is set to 12 and
  // then loses one step. The time limit of 20 plays no part in this reset.
  EXPECT_NEAR(race.touchDirector->timeLeft, 12.0f - kDt, 1e-4f);
  EXPECT_EQ(race.timer(), "13 Seconds") << "12 seconds, not 12 plus what was left";
  EXPECT_EQ(race.t.log().count("Score"), 1u);
  EXPECT_TRUE(race.t->findWithTag("Firework"));
  EXPECT_TRUE(race.t->findWithTag("FireworkSound"));
  EXPECT_FALSE(targetRef);

  race.t.frame();
  // Same place and same collider, only another tag, so a changed score could come only from a
  // missing tag check.
  race.targetAtCraft("Enemy");
  race.t.frame();
  EXPECT_EQ(race.touchDirector->Score, 1) << "only targets count";
}

TEST(RaceGameManagerAndroidTest, TheFirstRefillWaitsFourteenSecondsAndLaterOnesFive) {
  RaceScene race(true, 100.0f);
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Full");

  PlayerControllerAndroid& craft = *race.touchController;
  // Boost() is a toggle: this call switches boosting on, the next one switches it off.
  craft.Boost();
  race.t.runFor(1.0);
  EXPECT_EQ(race.boostText(), "Stop Boosting to Refuel!");
  // The countdown field already holds the later wait of five seconds while the craft boosts; the
  // long first wait is applied on top of that when boosting stops.
  EXPECT_EQ(race.touchDirector->boostCountDown, 5.0f);
  craft.Boost();
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Refueling: 14");
  // Together with the frame above about 13.92 seconds have passed, just short of 14. The 0.2
  // seconds that follow take it to about 14.12, and the refill begins.
  race.t.runFor(13.9);
  EXPECT_EQ(race.boostText(), "Boost Refueling: 1");
  race.t.runFor(0.2);
  EXPECT_EQ(race.boostText(), "Boost Refueling!");
  race.t.runFor(1.5);
  EXPECT_EQ(race.boostText(), "Boost Full");
  // Exactly 100, because the controller caps the tank after the last refill step.
  EXPECT_EQ(craft.boostFuel, 100.0f);

  craft.Boost();
  race.t.runFor(0.5);
  craft.Boost();
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Refueling: 5");

  // Boosting again mid-countdown re-arms the wait at five seconds.
  race.t.runFor(2.0);
  // Two of the five seconds have gone.
  EXPECT_EQ(race.boostText(), "Boost Refueling: 3");
  craft.Boost();
  // A frame has to pass between the two toggles, or the director would never see the craft
  // boosting and the wait would run on.
  race.t.frame();
  craft.Boost();
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Refueling: 5");
}

TEST(RaceGameManagerAndroidTest, ADryTankSwitchesBoostOffInTheSameFrame) {
  RaceScene race(true);
  race.t.frame();
  PlayerControllerAndroid& craft = *race.touchController;
  // Less than one frame of boosting burns, so a single frame empties the tank.
  craft.boostFuel = 0.05f;
  craft.Boost();
  race.t.frame();  // the controller drains to just below 0, the director sees the empty tank
  EXPECT_LE(craft.boostFuel, 0.0f);
  EXPECT_FALSE(craft.boosting);
  EXPECT_TRUE(race.touchDirector->refueling);
  // Running dry starts the same long first wait as switching boost off by hand.
  EXPECT_EQ(race.boostText(), "Boost Refueling: 14");
}

TEST(RaceGameManagerAndroidTest, ARefillFrameMayOvershootUntilTheControllerCapsIt) {
  RaceScene race(true, 100.0f);
  race.t.frame();
  PlayerControllerAndroid& craft = *race.touchController;
  // Only 0.01 short of full, yet enough to start the wait for a refill.
  craft.boostFuel = 99.99f;
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Refueling: 14");
  while (race.boostText() != "Boost Refueling!") race.t.frame();
  // Stepping frame by frame stops on the very first refill frame. That one step adds more than the
  // missing 0.01, so the tank stands above 100 until the controller's next step.
  EXPECT_GT(craft.boostFuel, 100.0f);
  race.t.frame();
  EXPECT_EQ(craft.boostFuel, 100.0f);
  EXPECT_EQ(race.boostText(), "Boost Full");
}

TEST(RaceGameManagerAndroidTest, AfterTheEndTheBoostLabelStandsStill) {
  RaceScene race(true);
  race.t.frame();
  race.touchController->boostFuel = 50.0f;
  race.t.frame();
  race.touchDirector->timeLeft = 0.0f;
  race.t.frame();
  // A copy, not a reference: boostText() returns the live text, and a reference would end up being
  // compared with itself.
  const std::string shown = race.boostText();
  race.t.frames(60);
  EXPECT_EQ(race.boostText(), shown);
  // The tank was half full and waiting for its refill, so standing still means that the countdown
  // stopped and no fuel was added.
  EXPECT_EQ(race.touchController->boostFuel, 50.0f);
}

TEST(RaceGameManagerTest, DesktopRaceScoresFlyThroughsAndRefillsAfterShift) {
  RaceScene race(false, 20.0f);
  race.t.frame();
  RaceGameManager& director = *race.keyDirector;
  // The desktop start adds five seconds to the limit, not ten. The time scale is 1 here, so the
  // first frame already takes its step off.
  EXPECT_NEAR(director.timeLeft, 25.0f - kDt, 1e-4f);
  EXPECT_EQ(race.boostText(), "Boost Full: Shift");

  race.targetAtCraft();
  race.t.frame();
  EXPECT_EQ(director.Score, 1);
  EXPECT_NEAR(director.timeLeft, 20.0f - kDt, 1e-4f) << "each target gives the full time limit";
  EXPECT_EQ(race.t.log().count("Score"), 1u);

  // On desktop the boost lasts as long as the key is held, so it is ended by a release and not by
  // a second press.
  race.t.press(Key::LeftShift);
  race.t.runFor(1.0);
  EXPECT_EQ(race.boostText(), "Stop Boosting to Refuel!");
  race.t.release(Key::LeftShift);
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Boost Refueling: 5") << "no longer first wait on desktop";

  director.timeLeft = 0.0f;
  race.t.frame();
  EXPECT_TRUE(director.ended);
  EXPECT_FALSE(race.keyTilt->enabled);
}

TEST(RaceGameManagerTest, InTheTouchSceneTheDesktopDirectorRunsTheTouchCraft) {
  RaceScene race(true, 20.0f, {}, /*desktopDirector=*/true);
  race.t.frame();
  RaceGameManager& director = *race.keyDirector;
  PlayerControllerAndroid& craft = *race.touchController;
  EXPECT_EQ(race.boostText(), "Boost Full") << "no Shift key to name on a phone";

  // Half of the 100 unit tank, so the gauge should read 0.5 if the director looks at the touch
  // controller.
  craft.boostFuel = 50.0f;
  race.t.frame();
  EXPECT_NEAR(director.boostAmountBar->fillAmount(), 0.5f, 1e-4f) << "the gauge shows the touch craft";
  EXPECT_EQ(race.boostText(), "Boost Refueling: 5") << "no long first wait on this member";

  craft.Boost();
  race.t.frame();
  EXPECT_EQ(race.boostText(), "Stop Boosting to Refuel!");
  // Boosting interrupts the refill that the previous frame had begun to wait for.
  EXPECT_FALSE(director.refueling);
  // Emptied while boosting is still on, so the director itself has to switch it off.
  craft.boostFuel = 0.0f;
  race.t.frame();
  EXPECT_FALSE(craft.boosting) << "a dry tank switches the touch boost off";
  EXPECT_TRUE(director.refueling);

  director.timeLeft = 0.0f;
  race.t.frame();
  EXPECT_TRUE(director.ended);
  EXPECT_FALSE(race.touchTilt->enabled);
  // The director's playerController was wired from a null pointer, so a count of zero shows that
  // no step went through that empty reference.
  EXPECT_EQ(race.t->missingReferences(), 0u);
}

}  // namespace
