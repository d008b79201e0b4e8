/*
 * Checks how a spawner places disasters on a sphere in timed waves: when a wave comes, how large
 * it is, which tiers it draws, where they land and what the warning panel says. DisasterScene sets
 * an interval so long that no wave comes by itself, and wave() brings the next one forward. The
 * first frame always adds one opening low-tier disaster and counts as wave one, so every expected
 * count below includes it. Bounds and interval change after each wave, and tests that need fixed
 * ones set them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "modes/SpawnObjectivesOnSphere.h"
#include "support/TestWorld.h"

namespace {

// The tag is captured by value because the template runs the function later, when the parameter no
// longer exists.
Template tier(const std::string& tag) {
  return {tag, [tag](SceneObject& root) { root.setTag(tag); }};
}

// A planet, a parent for the disasters, the warning panel and the spawner, not yet started.
struct DisasterScene {
  TestWorld t;
  SceneObject* planet = nullptr;
  SceneObject* parent = nullptr;
  SceneObject* icons = nullptr;
  TextLabel* warnings = nullptr;
  SpawnObjectivesOnSphere* spawner = nullptr;

  DisasterScene() {
    t.log().setCapture(true);
    t.build([&](World& w) {
      planet = &w.createObject("Planet");
      parent = &w.createObject("Disasters");
      icons = &w.createObject("WarningIcons");
      auto& panel = t.canvas("Hud");
      auto& label = w.createObject("Warnings", &panel.transform());
      warnings = &label.addComponent<TextLabel>();
      auto& manager = w.createObject("DisasterManager");
      spawner = &manager.addComponent<SpawnObjectivesOnSphere>();
      spawner->objectiveLow = tier("Low");
      spawner->objectiveMid = tier("Mid");
      spawner->objectiveHigh = tier("High");
      spawner->planetRadius = 50.0f;
      // Far longer than any test runs, so waves come only when wave() asks for them. Tests about
      // timing set their own interval before the first frame.
      spawner->spawnRate = 1000.0f;
      spawner->minSpawnRate = 0.001f;
      // High enough to leave the growth of the bounds unhindered unless a test lowers it.
      spawner->maxMaxObjectives = 1000;
      spawner->parentObject = parent->transform();
      spawner->planet = planet->transform();
      spawner->warningIcons = *icons;
      spawner->Warnings = *warnings;
    });
  }

  // Counts the children of the parent object, so it measures what really stands in the scene,
  // independently of the spawner's own counters.
  std::size_t placed() const { return parent->transform().childCount(); }
  // The next frame runs a wave.
  void wave(float dt = 1.0f / 60.0f) {
    // The interval may have fallen under the floor, which the frame restores first.
    spawner->timeSinceLastWave = std::max(spawner->spawnRate, spawner->minSpawnRate);
    // The timer already stands at the interval, so even a short frame completes it. A frame runs
    // at most one wave, so one call is one wave.
    t.frame(dt);
  }
};

// Compared character for character, so wording, tabs and spaces must match the spawner's text
// exactly. The total is passed in separately instead of being summed here.
std::string warningText(int low, int mid, int high, int total) {
  return "WARNING: Disasters Emerge! \n Disasters: \n\t- " + std::to_string(low) + " Low Tier. \n \t- " +
         std::to_string(mid) + " Mid Tier. \n \t- " + std::to_string(high) +
         " High Tier. \n Total Diasters: " + std::to_string(total) + ".";
}

TEST(SpawnObjectivesOnSphere, FirstFrameWarnsOfTheOpeningLowTierDisaster) {
  DisasterScene s;
  // Switched off first, so that finding it active proves the spawner turned it on.
  s.icons->setActive(false);
  s.t.frame();
  EXPECT_EQ(s.spawner->waveCount, 1);
  EXPECT_EQ(s.spawner->currentTotal, 1);
  ASSERT_EQ(s.placed(), 1u);
  EXPECT_EQ(s.parent->transform().child(0).object().tag(), "Low");
  EXPECT_TRUE(s.icons->activeSelf());
  EXPECT_EQ(s.warnings->text, warningText(1, 0, 0, 1));
}

TEST(SpawnObjectivesOnSphere, NoDisasterTextOnlyAtATotalOfExactlyZero) {
  struct Case {
    int startingLow;
    bool iconsActive;
    std::string text;
  };
  // The start step adds the opening low-tier disaster to the scene's counts.
  const Case cases[] = {
      {-1, false,
       "CONGRATS: No Diasasters Present! \n Disasters Imminent: \n\t T-: 9 Seconds. \n Be Alert! "},
      {-2, true, "untouched"},
      {4, true, warningText(5, 0, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startingLow);
    DisasterScene s;
    // Set before the first frame, whose opening disaster adds one: -1 becomes 0 and gives the
    // all-clear, -2 becomes -1 and changes neither text nor icons, 4 becomes 5 and warns.
    s.spawner->currentLow = c.startingLow;
    s.spawner->spawnRate = 10.0f;
    s.warnings->text = "untouched";
    s.t.frame(0.25f);  // 10 - 0.25 seconds left, truncated
    EXPECT_EQ(s.icons->activeSelf(), c.iconsActive);
    EXPECT_EQ(s.warnings->text, c.text);
  }
}

TEST(SpawnObjectivesOnSphere, DrawBoundsWidenAndSwingAboutTheCap) {
  struct Case {
    int cap;
    std::vector<int> maxAfterEachWave;
  };
  // Uncapped, the steps are 1, 1, 2, 2, 2, 3, 3, 4, 4. With a cap of 6 the bound reaches 7, which
  // is over, so the next wave sets it to 6; 6 is not over, so the wave after that adds 3 and gives
  // 9.
  const Case cases[] = {
      {1000, {1, 2, 3, 5, 7, 9, 12, 15, 19, 23}},
      // Tested before the increase: once over the cap it comes back, then goes over again.
      {6, {1, 2, 3, 5, 7, 6, 9, 6, 10, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    DisasterScene s;
    s.spawner->maxMaxObjectives = c.cap;
    s.t.frame();
    for (std::size_t i = 0; i < c.maxAfterEachWave.size(); ++i) {
      s.wave();
      // The opening disaster made the count 1 and i starts at 0, hence the 2. The lower bound
      // rises to 2 when this count reaches 10, after the ninth wave.
      EXPECT_EQ(s.spawner->waveCount, static_cast<int>(i) + 2);
      EXPECT_EQ(s.spawner->maxObjectives, c.maxAfterEachWave[i]) << "wave " << i + 1;
      EXPECT_EQ(s.spawner->minObjectives, s.spawner->waveCount >= 10 ? 2 : 1) << "wave " << i + 1;
    }
  }
}

TEST(SpawnObjectivesOnSphere, EarlyWavesPlaceOneDisasterEach) {
  DisasterScene s;
  s.t.frame();
  // While the upper bound is 2 or less the draw can only give 1.
  for (int wave = 1; wave <= 3; ++wave) {
    // The draw leaves out its upper bound. The third wave raises that bound to 3, so a fourth
    // could already place two, which is why the loop ends here.
    s.wave();
    EXPECT_EQ(s.spawner->lastWaveSize(), 1);
    EXPECT_EQ(s.placed(), static_cast<std::size_t>(wave + 1));
    EXPECT_EQ(s.spawner->currentTotal, wave + 1);
  }
}

TEST(SpawnObjectivesOnSphere, IntervalShrinksByGrowingPowersOfOnePointTwo) {
  DisasterScene s;
  s.t.frame();
  double expected = 1000.0;
  for (int wave = 1; wave <= 6; ++wave) {
    s.wave();
    // From 1000 the interval goes to 998.56 and then to 996.832. The exponent starts at 2 because
    // the opening disaster already counted as a wave.
    expected -= std::pow(1.2, wave + 1);  // 1.44 after the first wave, 1.728 after the second, ...
    EXPECT_NEAR(s.spawner->spawnRate, expected, 1e-3) << "wave " << wave;
  }
}

TEST(SpawnObjectivesOnSphere, LongFrameRunsOneWaveAndDropsTheRest) {
  DisasterScene s;
  s.spawner->spawnRate = 0.05f;
  s.spawner->minSpawnRate = 0.05f;
  // A third of a second holds 6.67 intervals of 0.05, yet one wave runs and the timer drops to 0
  // instead of carrying the remainder over.
  s.t.frame(1.0f / 3.0f);  // more than six intervals
  EXPECT_EQ(s.spawner->waveCount, 2);
  EXPECT_EQ(s.spawner->timeSinceLastWave, 0.0f);
  EXPECT_EQ(s.placed(), 2u);
}

TEST(SpawnObjectivesOnSphere, AtTheFloorWavesComeEveryMinSpawnRate) {
  DisasterScene s;
  s.spawner->spawnRate = 0.1f;
  // The interval of 0.1 lies below this floor and is raised to it, so a wave takes four frames of
  // 0.25 and not one.
  s.spawner->minSpawnRate = 1.0f;
  for (int frame = 1; frame <= 12; ++frame) {
    s.t.frame(0.25f);
    EXPECT_EQ(s.spawner->waveCount, 1 + frame / 4) << "frame " << frame;
  }
}

TEST(SpawnObjectivesOnSphere, WaveSizeWhenTheBoundsMeetOrCross) {
  struct Case {
    int min, max, placed;
  };
  // Crossed bounds keep the minimum.
  const Case cases[] = {{4, 4, 4}, {1, 1, 1}, {3, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    DisasterScene s;
    s.t.frame();
    // Set after the first frame and drawn from before the wave widens them, so the size depends on
    // these two values alone. With 3 and 1 the spawner places 3.
    s.spawner->minObjectives = c.min;
    s.spawner->maxObjectives = c.max;
    std::size_t before = s.placed();
    s.wave();
    EXPECT_EQ(s.spawner->lastWaveSize(), c.placed);
    EXPECT_EQ(s.placed() - before, static_cast<std::size_t>(c.placed));
  }
}

TEST(SpawnObjectivesOnSphere, TiersComeAtOdds48To36To11) {
  DisasterScene s;
  s.t.frame();
  for (int wave = 0; wave < 60; ++wave) {
    // Equal bounds make the size certain, and each wave widens them again, so they are reset every
    // time: 60 waves of 100 give the 6000 draws used below.
    s.spawner->minObjectives = s.spawner->maxObjectives = 100;
    s.wave();
  }
  std::map<std::string, int> byTag;
  for (Transform* child : s.parent->transform().children()) ++byTag[child->object().tag()];
  // The counters agree with what was placed (the opening low-tier one included).
  EXPECT_EQ(byTag["Low"], s.spawner->currentLow);
  EXPECT_EQ(byTag["Mid"], s.spawner->currentMid);
  EXPECT_EQ(byTag["High"], s.spawner->currentHigh);
  const double draws = 6000.0;
  // The opening disaster was not drawn, so it is taken off. The weights add up to 95, giving
  // shares of about 0.505, 0.379 and 0.116; the margins are more than three standard deviations
  // wide at 6000 draws.
  EXPECT_NEAR((s.spawner->currentLow - 1) / draws, 48.0 / 95.0, 0.025);
  EXPECT_NEAR(s.spawner->currentMid / draws, 36.0 / 95.0, 0.025);
  EXPECT_NEAR(s.spawner->currentHigh / draws, 11.0 / 95.0, 0.015);
}

TEST(SpawnObjectivesOnSphere, DisastersLandOnTheRadiusFacingThePlanet) {
  DisasterScene s;
  // Neither the planet object nor the parent moves the sphere of places off the origin.
  s.planet->transform().setPosition({3.0f, -2.0f, 1.0f});
  s.parent->transform().setPosition({10.0f, 0.0f, 0.0f});
  s.parent->transform().setRotation(math::euler(20.0f, 40.0f, 60.0f));
  s.t.frame();
  for (int wave = 0; wave < 5; ++wave) {
    s.spawner->minObjectives = s.spawner->maxObjectives = 8;
    s.wave();
  }
  // One opening disaster and five waves of eight.
  ASSERT_EQ(s.placed(), 41u);
  for (Transform* child : s.parent->transform().children()) {
    glm::vec3 at = child->position();
    // Measured in world space from the origin, although both the planet and the parent have been
    // moved away from it.
    EXPECT_NEAR(glm::length(at), 50.0f, 1e-3f);
    // Facing, unlike placing, follows the planet object where it really stands. A dot product of 1
    // means the forward axis points straight at it; aiming at the origin instead could be some
    // four degrees off, too much for this margin.
    glm::vec3 toPlanet = glm::normalize(s.planet->transform().position() - at);
    EXPECT_NEAR(glm::dot(child->forward(), toPlanet), 1.0f, 1e-4f);
  }
}

}  // namespace
