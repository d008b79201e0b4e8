#include <gtest/gtest.h>

#include <vector>

#include "combat/EnemySpawner.h"
#include "modes/GameManager.h"
#include "support/TestWorld.h"

namespace {

// Frames of 0.5 s of game time: real frames are capped at 1/3 s, so the clock runs double.
void halfSecondFrames(TestWorld& t, int count) {
  t->clock().timeScale = 2.0f;
  t.frames(count, 0.25f);
}

struct SpawnerScene {
  TestWorld t{"MainAndroid"};
  GameManagerAndroid* director = nullptr;
  EnemySpawnerAndroid* spawner = nullptr;
  std::vector<double> placedAt;  // game time of each copy
  std::vector<glm::quat> rotations;

  explicit SpawnerScene(float timeBetweenSessions, float spawnRate, int perSession,
                        glm::quat spawnerRotation = math::kIdentity) {
    t.build([&](World& w) {
      auto& manager = w.createObject("GameManager");
      manager.setTag("GameManager");
      director = &manager.addComponent<GameManagerAndroid>();
      director->enabled = false;  // the test opens the game itself

      auto& at = w.createObject("Spawner");
      at.transform().setPosition({0.0f, 58.0f, 0.0f});
      at.transform().setRotation(spawnerRotation);
      spawner = &at.addComponent<EnemySpawnerAndroid>();
      spawner->timeBetweenSessions = timeBetweenSessions;
      spawner->spawnRate = spawnRate;
      spawner->maxEnemiesPerSession = perSession;
      spawner->enemy = {"Enemy", [this](SceneObject& root) {
                          root.setTag("Enemy");
                          placedAt.push_back(t->clock().time());
                        }};
    });
  }
};

TEST(EnemySpawnerAndroid, SessionsFollowTheirTimeline) {
  SpawnerScene s(3.0f, 2.0f, 2);
  s.director->start = true;
  halfSecondFrames(s.t, 30);  // 15 s
  EXPECT_EQ(s.t.log().count("Initalized"), 1u);
  // Session one begins at 3.0 s and ends at 7.0 s; session two begins at 10.0 s.
  EXPECT_EQ(s.placedAt, (std::vector<double>{4.5, 6.5, 11.5, 13.5}));
  for (const Ref<SceneObject>& enemy : s.t->findAllWithTag("Enemy"))
    EXPECT_EQ(enemy->transform().position(), glm::vec3(0.0f, 58.0f, 0.0f));
}

TEST(EnemySpawnerAndroid, WaitsForTheDirectorToOpenTheGame) {
  SpawnerScene s(1.0f, 0.5f, 3);
  halfSecondFrames(s.t, 120);
  EXPECT_TRUE(s.placedAt.empty());
  // The countdowns did not move while waiting: the first session still comes a full pause later.
  s.director->start = true;
  halfSecondFrames(s.t, 1);
  EXPECT_TRUE(s.placedAt.empty());
  halfSecondFrames(s.t, 1);
  EXPECT_EQ(s.placedAt.size(), 1u);
}

TEST(EnemySpawnerAndroid, EmptySessionsAndZeroRates) {
  SpawnerScene none(1.0f, 0.5f, 0);
  none.director->start = true;
  halfSecondFrames(none.t, 40);
  EXPECT_TRUE(none.placedAt.empty());

  // A spawn rate of 0 releases one enemy per frame: begins at 1.0 s, ends at 2.5 s, next at 3.5 s.
  SpawnerScene eager(1.0f, 0.0f, 3);
  eager.director->start = true;
  halfSecondFrames(eager.t, 9);
  EXPECT_EQ(eager.placedAt, (std::vector<double>{1.0, 1.5, 2.0, 3.5, 4.0, 4.5}));
}

TEST(EnemySpawnerAndroid, EnemiesTakeTheSpawnerRotationWithoutItsX) {
  const glm::quat halfTurnAboutX(0.0f, 1.0f, 0.0f, 0.0f);  // w first
  struct Case {
    const char* name;
    glm::quat spawner;
    glm::quat expected;
  };
  const Case cases[] = {
      {"identity", math::kIdentity, math::kIdentity},
      {"about x", math::angleAxis(120.0f, math::kRight), math::kIdentity},
      {"half turn about x", halfTurnAboutX, math::kIdentity},
      {"about y", math::angleAxis(70.0f, math::kUp), math::angleAxis(70.0f, math::kUp)},
      {"y and z", glm::quat(0.8f, 0.0f, 0.36f, 0.48f), glm::quat(0.8f, 0.0f, 0.36f, 0.48f)},
      {"x, y and z", glm::quat(0.5f, 0.5f, 0.5f, 0.5f), glm::normalize(glm::quat(0.5f, 0.0f, 0.5f, 0.5f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnerScene s(0.0f, 0.0f, 1, c.spawner);
    s.director->start = true;
    halfSecondFrames(s.t, 1);
    auto enemies = s.t->findAllWithTag("Enemy");
    ASSERT_EQ(enemies.size(), 1u);
    glm::quat got = enemies[0]->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(got, c.expected)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(got), 1.0f, 1e-5f);
  }
}

}  // namespace
