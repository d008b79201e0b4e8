// The play scenes of both builds, run headless the way the program runs them: five minutes of
// game time at 60 frames a second, with and without the pilot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "combat/CameraShake.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "scenes/Common.h"
#include "scenes/PlayScenes.h"
#include "scenes/Templates.h"

namespace {

constexpr int kFiveMinutes = 5 * 60 * 60;
// The pilot fights on for many minutes; no game of it lasts this long.
constexpr int kLongestGame = 30 * 60 * 60;
constexpr float kFrame = 1.0f / 60.0f;
// A busy combat scene holds a few hundred objects (buildings, planes, shots, disasters); a leak
// of one object a frame would pass this within a minute.
constexpr std::size_t kObjectCap = 1500;

struct PlayRun {
  TempDir dir;
  std::unique_ptr<Session> session;
  std::vector<std::string> missing;  // "missing reference" lines, for the failure message
  std::map<std::string, int> lines;  // how often each log line was written
  std::size_t mostObjects = 0;

  PlayRun(BuildKind build, const std::string& scene, bool autopilot, std::uint64_t seed = 1) {
    Options options;
    options.seed = seed;
    options.headless = true;
    options.build = build;
    options.scene = scene;
    options.autopilot = autopilot;
    options.settingsPath = dir.path("settings.toml");
    session = std::make_unique<Session>(options);
    world().log().sink = [this](const std::string& line) {
      if (line.rfind("missing reference", 0) == 0 && missing.size() < 5) missing.push_back(line);
      ++lines[line];
    };
  }
  World& world() { return session->world(); }

  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      session->frame(kFrame);
      if (i % 60 == 0) mostObjects = std::max(mostObjects, world().objectCount());
    }
  }
  // Until the game is over (the clock stops), for at most five minutes.
  void playToTheEnd() {
    for (int frames = 0; world().clock().timeScale != 0.0f && frames < kLongestGame; frames += 60) play(60);
  }
  std::string text(const std::string& label) {
    Ref<SceneObject> object = world().find(label);
    return object ? object->getComponent<TextLabel>()->text : "<no " + label + ">";
  }
};

struct Case {
  BuildKind build;
  const char* scene;
  bool autopilot;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::string(buildName(info.param.build)) + "_" + info.param.scene +
         (info.param.autopilot ? "_autopilot" : "_alone");
}

class PlaySceneSoak : public testing::TestWithParam<Case> {};

TEST_P(PlaySceneSoak, RunsFiveMinutesCleanly) {
  const Case& c = GetParam();
  PlayRun run(c.build, c.scene, c.autopilot);
  ASSERT_EQ(run.world().activeSceneName(), c.scene);
  run.play(kFiveMinutes);

  EXPECT_EQ(run.world().activeSceneName(), c.scene) << "nothing in play leaves the scene by itself";
  EXPECT_EQ(run.world().missingReferences(), 0u)
      << (run.missing.empty() ? std::string() : run.missing.front());
  EXPECT_LT(run.mostObjects, kObjectCap);
  EXPECT_LT(run.world().physics().colliderCount(), kObjectCap);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, PlaySceneSoak,
                         testing::Values(Case{BuildKind::Touch, "MainAndroid", false},
                                         Case{BuildKind::Touch, "MainAndroid", true},
                                         Case{BuildKind::Touch, "Race_Game_Android", false},
                                         Case{BuildKind::Touch, "Race_Game_Android", true},
                                         Case{BuildKind::Desktop, "Main", false},
                                         Case{BuildKind::Desktop, "Main", true},
                                         Case{BuildKind::Desktop, "Race_Game", false},
                                         Case{BuildKind::Desktop, "Race_Game", true}),
                         caseName);

// The pilot fights until the planes get it: enemies shot down and zones captured add to the score
// the director keeps (in the desktop scene, the touch member that keeps it for the desktop one),
// shows, stores as the high score and puts in the game-over text.
TEST(PlayScenes, PilotScoresInCombatUntilShotDown) {
  for (auto [build, scene, scoreLabel] : {std::tuple{BuildKind::Touch, "MainAndroid", "scoreText"},
                                          std::tuple{BuildKind::Desktop, "Main", "DayCounter"}}) {
    SCOPED_TRACE(scene);
    PlayRun run(build, scene, true);
    run.playToTheEnd();
    Ref<SceneObject> directors = run.world().findWithTag("GameManager");
    ASSERT_TRUE(directors);
    const int score = directors->getComponent<GameManagerAndroid>()->score;
    EXPECT_GT(score, 0);
    EXPECT_EQ(run.text(scoreLabel), "Score: " + std::to_string(score));
    // Zones on the flight shell get captured ("spawning" is the next zone being asked for).
    EXPECT_GE(run.lines["spawning"], 1);
    EXPECT_GE(run.lines["Player health: 0"] + run.lines["Game Over"], 1) << "the enemies can hit the craft";
    const std::string s = std::to_string(score);
    EXPECT_EQ(run.text("CenterText"), "Game Over\nScore " + s + "\nHigh Score " + s + "\nRestart");
    EXPECT_EQ(run.world().settings().getInt("combatHighScore", -1), score);
    EXPECT_TRUE(run.world().find("restartButton"));
    EXPECT_EQ(run.world().missingReferences(), 0u);
  }
}

// At game over (a craft left to itself, shot down or rammed) the picture holds still: the fatal
// hit's shake neither starts nor keeps running on the stopped clock, the camera rests where it belongs, and
// the wave message and key hints are gone from over the result.
TEST(PlayScenes, GameOverScreenHoldsStill) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop})
    for (std::uint64_t seed : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(buildName(build)) + " seed " + std::to_string(seed));
      PlayRun run(build, build == BuildKind::Touch ? "MainAndroid" : "Main", false, seed);
      const glm::vec3 rest = run.world().findWithTag("MainCamera")->transform().localPosition;
      ASSERT_EQ(glm::vec2(rest), glm::vec2(0.0f));
      run.playToTheEnd();
      ASSERT_EQ(run.world().clock().timeScale, 0.0f);
      run.play(1);
      for (int frame = 0; frame < 300; ++frame) {
        run.play(1);
        ASSERT_EQ(run.world().findWithTag("MainCamera")->transform().localPosition, rest) << frame;
      }
      EXPECT_FALSE(run.world().find("waveCenterText"));
      EXPECT_FALSE(run.world().find("keysHint"));
      EXPECT_EQ(run.text("CenterText").rfind("Game Over\nScore ", 0), 0u);
    }
}

// The mini-gun stream keeps every bullet at any frame rate: a bullet leaves every rendered frame
// and lives 1.2 s, so after 1.5 s of streaming with no enemy near, the last 1.2 s of frames are
// all in the air and none burst against each other.
TEST(PlayScenes, MiniGunStreamKeepsEveryBulletAtAnyFrameRate) {
  for (int fps : {30, 50, 60, 100, 120, 144, 240}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    const float dt = 1.0f / static_cast<float>(fps);
    PlayRun run(BuildKind::Touch, "MainAndroid", false);
    run.play(1);
    run.world().ui().click(*run.world().find("miniGunButton"));
    run.world().ui().pointerDown(
        1, run.world().find("fireButton")->getComponent<RectTransform>()->canvasRect().centre());
    for (int frame = 0; frame < fps * 3 / 2; ++frame) run.session->frame(dt);

    int bullets = 0, bursts = 0;
    for (SceneObject* object : run.world().objects()) {
      bullets += object->name() == "MiniGunCollider";
      bursts += object->name() == "SmallExplosion";
    }
    EXPECT_NEAR(bullets, 1.2f * static_cast<float>(fps), 2.0f);
    EXPECT_EQ(bursts, 0);
    EXPECT_EQ(run.lines["Vibrating"], 0);
    EXPECT_EQ(run.lines["Player health: 20"], 0);
  }
}

// A plane on the craft's path, `range` ahead of its launch point at the planes' height, flying
// on away from it.
void planeAhead(World& world, float range) {
  const Transform& craft = world.findWithTag("Player")->transform();
  const float angle = (range + scenes::kCraftLaunchDistance) / scenes::kShellRadius;
  const glm::vec3 up = glm::normalize(craft.position());
  const glm::vec3 direction = up * std::cos(angle) + craft.forward() * std::sin(angle);
  const glm::vec3 heading = craft.forward() * std::cos(angle) - up * std::sin(angle);
  world.instantiate(scenes::enemyPlane(), direction * (scenes::kShellRadius + scenes::kEnemyAltitude),
                    scenes::surfaceRotation(direction, heading));
}

// A player closing on a plane from behind hits it with one missile at any range from 3 to 35,
// though the plane flies on away as it swings round: the missiles follow the shell the planes fly
// over.
TEST(PlayScenes, MissileHitsAPlaneAheadAtAnyRange) {
  for (float range : {3.0f, 5.0f, 15.0f, 30.0f, 35.0f}) {
    SCOPED_TRACE(range);
    PlayRun run(BuildKind::Touch, "MainAndroid", false);
    run.play(1);
    planeAhead(run.world(), range);
    run.world().ui().click(*run.world().find("fireButton"));
    run.play(90);
    EXPECT_FALSE(run.world().findWithTag("Enemy")) << "the plane is still flying";
    EXPECT_EQ(run.world().findWithTag("GameManager")->getComponent<GameManagerAndroid>()->score, 1);
    EXPECT_EQ(run.lines["Game Over"], 0);
  }
}

// A craft that flies on without shooting is rammed by the plane it meets: the plane swings round
// after it, wide of it at first, and catches it up from behind. The game ends.
TEST(PlayScenes, APlaneRamsACarelessCraft) {
  PlayRun run(BuildKind::Touch, "MainAndroid", false);
  run.play(1);
  planeAhead(run.world(), 20.0f);
  run.play(30 * 60);
  EXPECT_EQ(run.lines["Game Over"], 1);
  EXPECT_FALSE(run.world().find("planeBody"));
  EXPECT_EQ(run.world().clock().timeScale, 0.0f);
}

// Missiles leave from clear of the craft at any speed and through a flip: a craft alone (no enemy
// arrives in the first seconds) firing as fast as it can never hits itself.
TEST(PlayScenes, CraftNeverHitsItselfAtLaunch) {
  PlayRun run(BuildKind::Touch, "MainAndroid", false);
  SceneObject& fire = *run.world().find("fireButton");
  SceneObject& boost = *run.world().find("boostButton");
  SceneObject& flip = *run.world().find("flipButton");
  run.play(1);  // the weapon takes its launch speed at its start step
  run.world().ui().click(boost);
  for (int i = 0; i < 40; ++i) {
    run.world().ui().click(fire);
    if (i % 8 == 0) run.world().ui().click(flip);
    run.play(12);
  }
  EXPECT_GE(run.lines["released"], 40);
  EXPECT_EQ(run.lines["Player health: 20"], 0);
  EXPECT_EQ(run.lines["Vibrating"], 0) << "no missile met another";
}

// Steering right on the stick rolls the plane into the turn about its nose (the bank turns the
// body about its parent's x axis, so the scene mounts the model for it), and the propeller spins
// about the nose too.
TEST(PlayScenes, BankRollsThePlaneAboutItsNose) {
  PlayRun run(BuildKind::Touch, "MainAndroid", false);
  run.play(1);
  Ref<SceneObject> stick = run.world().find("androidJoystick");
  Rect area = stick->getComponent<RectTransform>()->canvasRect();
  run.world().ui().pointerDown(1, {area.x + area.width, area.y + area.height * 0.5f});
  run.play(10);

  const Transform& craft = run.world().find("Player")->transform();
  const Transform& model =
      run.world().find("planeBody")->transform().children().front()->object().transform();
  EXPECT_GT(glm::dot(model.forward(), craft.forward()), 0.999f);
  // The right wing dips: the model's up leans toward the craft's right.
  EXPECT_NEAR(glm::dot(model.up(), craft.right()), std::sin(glm::radians(45.0f)), 0.01f);

  const Transform& propeller = run.world().find("Propeller")->transform();
  EXPECT_GT(std::fabs(glm::dot(propeller.right(), craft.forward())), 0.999f);
}

// An enemy plane circling over a craft that sits still fires at it again and again; none of its
// missiles touches the plane that fired it.
TEST(PlayScenes, EnemyNeverHitsItselfAtLaunch) {
  TestWorld t("Main");
  t.build([](World& w) {
    scenes::buildPlanet(w, false);
    SceneObject& camera = w.createObject("MainCamera");
    camera.setTag("MainCamera");
    camera.addComponent<Camera>();
    camera.addComponent<CameraShake>();
    SceneObject& directors = w.createObject("GameManager");
    directors.setTag("GameManager");
    directors.addComponent<GameManagerAndroid>().enabled = false;
    SceneObject& craft = w.createObject("Player");
    craft.setTag("Player");
    craft.transform().setPosition({0.0f, scenes::kShellRadius, 0.0f});
    craft.addComponent<RigidBody>().isKinematic = true;
    craft.addComponent<SphereCollider>().radius = scenes::kCraftColliderRadius;
    w.instantiate(scenes::enemyPlane(), {12.0f, scenes::kShellRadius + 6.0f, 0.0f}, math::kIdentity);
  });
  int missilesSeen = 0;
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 20 * 60; ++i) {
    t.frame();
    for (const Ref<SceneObject>& shot : t->findAllWithTag("Shot"))
      if (seen.insert(shot->id()).second) ++missilesSeen;
  }
  EXPECT_GE(missilesSeen, 4);
  EXPECT_TRUE(t->findWithTag("Enemy")) << "the plane is still flying";
  EXPECT_EQ(t.world().missingReferences(), 0u);
}

// The pilot races: it flies through targets for a while, then a far target beats the clock. The
// next run's help page shows the stored best.
TEST(PlayScenes, PilotWinsTargetsThenRunsOutOfTime) {
  for (auto [build, scene] :
       {std::pair{BuildKind::Touch, "Race_Game_Android"}, std::pair{BuildKind::Desktop, "Race_Game"}}) {
    SCOPED_TRACE(scene);
    PlayRun run(build, scene, true);
    run.playToTheEnd();
    EXPECT_EQ(run.text("Timer"), "OUT OF TIME");
    const std::string scoreText = run.text("scoreText");
    ASSERT_EQ(scoreText.rfind("Score: ", 0), 0u) << scoreText;
    const int score = std::stoi(scoreText.substr(7));
    EXPECT_GT(score, 1);
    EXPECT_EQ(run.world().settings().getInt("raceHighScore", -1), score);
    EXPECT_EQ(run.text("CenterText"),
              "Game Over\nScore " + std::to_string(score) + "\nHigh Score 0\nRestart or Exit?");
    // The end screen offers restart and exit.
    EXPECT_TRUE(run.world().find("restartButton"));
    EXPECT_TRUE(run.world().find("exitToMenuButton"));
    EXPECT_FALSE(run.world().find("pauseButton"));
    EXPECT_FALSE(run.world().find("waveCenterText")) << "no wave message over the result";

    // The program ends normally (the store is saved), and starts again at the menu.
    Options next = run.session->options();
    ASSERT_TRUE(run.session->finish());
    run.session.reset();
    next.scene = "Home";
    next.autopilot = false;
    Session again(next);
    again.frame(kFrame);
    again.world().ui().click(*again.world().find("creditsButton"));
    for (int i = 0; i < 120; ++i) again.frame(kFrame);
    EXPECT_EQ(again.world().find("raceHighScoreText")->getComponent<TextLabel>()->text,
              std::to_string(score));
  }
}

}  // namespace

// A fresh install started straight in a play scene (--scene, ?scene=) plays its music at full
// volume, as one started from the menu does; a volume the player chose is kept.
TEST(PlayScenes, AFreshInstallStartedInAPlaySceneHearsItsMusic) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop})
    for (const char* scene : {"1", "2"})
      for (float chosen : {-1.0f, 0.3f}) {
        SCOPED_TRACE(std::string(buildName(build)) + " scene " + scene + " chosen " + std::to_string(chosen));
        TempDir dir;
        Options options;
        options.headless = true;
        options.build = build;
        options.scene = scene;
        options.settingsPath = dir.path("settings.toml");
        if (chosen >= 0.0f) {
          SettingsStore stored(options.settingsPath);
          stored.setFloat("musicVolume", chosen);
          stored.save();
        }
        Session session(options);
        session.frame(kFrame);
        EXPECT_FLOAT_EQ(session.world().findWithTag("Music")->getComponent<AudioSource>()->volume,
                        chosen >= 0.0f ? chosen : 1.0f);
      }
}
