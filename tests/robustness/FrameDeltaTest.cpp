// Bad frame deltas reaching a running game: zero, negative, not a number, infinite, ten
// seconds, and a window minimised for a minute (one frame of 60 s when it comes back). The clock
// takes at most a third of a second from any frame and nothing from a bad one; the game goes on.

#include <gtest/gtest.h>

#include <cmath>

#include "SoakRun.h"

namespace {

bool everyObjectIsSomewhere(World& world) {
  for (SceneObject* object : world.objects()) {
    glm::vec3 p = object->transform().position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

struct Scene {
  BuildKind build;
  const char* name;
};

class BadDeltas : public testing::TestWithParam<Scene> {};

TEST_P(BadDeltas, TheGameKeepsRunningAndTheClockTakesOnlyWhatTheCapAllows) {
  TempDir dir;
  BusyGame game(GetParam().build, GetParam().name, dir.path("settings.toml"), 3);
  World& world = game.world();
  game.play(20.0);
  ASSERT_GT(world.clock().timeScale, 0.0f);

  struct Case {
    float delta;
    double taken;  // scaled seconds the clock may take from it
  };
  for (Case c : {Case{0.0f, 0.0}, Case{-1.0f, 0.0}, Case{std::nanf(""), 0.0}, Case{INFINITY, 0.0},
                 Case{-INFINITY, 0.0}, Case{10.0f, Clock::kMaxDelta}, Case{60.0f, Clock::kMaxDelta}}) {
    double before = world.clock().time();
    game.frame(c.delta);
    double taken = world.clock().time() - before;
    EXPECT_NEAR(taken, c.taken * world.clock().timeScale, 1e-6) << c.delta;
    EXPECT_TRUE(std::isfinite(world.clock().deltaTime())) << c.delta;
    EXPECT_TRUE(everyObjectIsSomewhere(world)) << c.delta;
  }

  // Back to normal frames: the craft flies on and nothing is left broken.
  Ref<SceneObject> craft = world.findWithTag("Player");
  ASSERT_TRUE(craft);
  glm::vec3 from = craft->transform().position();
  game.play(5.0);
  EXPECT_GT(glm::distance(craft->transform().position(), from), 1.0f);
  EXPECT_TRUE(everyObjectIsSomewhere(world));
  EXPECT_EQ(world.missingReferences(), 0u) << game.firstMissingReference();
  EXPECT_EQ(world.activeSceneName(), GetParam().name);
}

TEST_P(BadDeltas, AMinuteOfOneSecondFramesTakesAThirdOfASecondEach) {
  TempDir dir;
  BusyGame game(GetParam().build, GetParam().name, dir.path("settings.toml"), 4);
  World& world = game.world();
  game.play(5.0);
  // A stalled machine: every frame takes a whole second for a minute of real time.
  // A plane may ram the craft meanwhile: the clock then stands still until the restart.
  double before = world.clock().time();
  double expected = 0.0;
  for (int i = 0; i < 60; ++i) {
    expected += Clock::kMaxDelta * world.clock().timeScale;
    game.frame(1.0f);
  }
  EXPECT_GT(expected, 50 * Clock::kMaxDelta);
  EXPECT_NEAR(world.clock().time() - before, expected, 1e-3);
  EXPECT_TRUE(everyObjectIsSomewhere(world));
  EXPECT_EQ(world.missingReferences(), 0u) << game.firstMissingReference();
}

INSTANTIATE_TEST_SUITE_P(CombatScenes, BadDeltas,
                         testing::Values(Scene{BuildKind::Touch, "MainAndroid"},
                                         Scene{BuildKind::Desktop, "Main"}),
                         [](const testing::TestParamInfo<Scene>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
