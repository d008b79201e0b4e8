/*
 * Builds a small world with a planet, a moved or plain parent and a building spawner, then checks
 * what the spawner has put under the parent. Each scene is set up completely before its first
 * frame, because the placing happens in that frame's start step. The tests then read the parent's
 * children for order and number, for the default count ranges, and for position, facing and roll.
 */
#include <gtest/gtest.h>

#include <map>

#include "modes/SpawnOnSphere.h"
#include "support/TestWorld.h"

namespace {

// The tag is captured by copy, so the template can still build after the argument is gone. Tests
// tell the three kinds apart by this tag.
Template building(const std::string& tag) {
  return {tag, [tag](SceneObject& root) { root.setTag(tag); }};
}

// Counts the buildings standing when it starts; created after the spawner, so it starts after it.
class StartProbe : public Behaviour {
 public:
  Ref<Transform> watched;
  std::size_t seenAtStart = 0;
  void onStart() override { seenAtStart = watched->childCount(); }
};

struct BuildingScene {
  TestWorld t;
  SceneObject* planet = nullptr;
  SceneObject* parent = nullptr;
  SpawnOnSphere* spawner = nullptr;
  StartProbe* probe = nullptr;

  // The tune callback runs before any start step, so its counts are in place when the spawner
  // draws. Without one, the spawner's default counts stay.
  explicit BuildingScene(const std::function<void(SpawnOnSphere&)>& tune = {}) {
    t.build([&](World& w) {
      planet = &w.createObject("Planet");
      parent = &w.createObject("Buildings");
      auto& manager = w.createObject("BuildingManager");
      spawner = &manager.addComponent<SpawnOnSphere>();
      spawner->planet = planet->transform();
      spawner->parentObject = parent->transform();
      spawner->shortBuildings = building("Short");
      spawner->tallBuildings = building("Tall");
      spawner->midBuildings = building("Mid");
      spawner->planetRadius = 45.0f;
      if (tune) tune(*spawner);
      probe = &manager.addComponent<StartProbe>();
      probe->watched = parent->transform();
    });
  }

  std::vector<std::string> tagsInOrder() const {
    std::vector<std::string> tags;
    for (Transform* child : parent->transform().children()) tags.push_back(child->object().tag());
    return tags;
  }
};

TEST(SpawnOnSphere, PlacesShortThenTallThenMidWithinTheStartStep) {
  struct Case {
    int shortMin, shortMax, tallMin, tallMax, midMin, midMax;
    std::vector<std::string> tags;
  };
  // A maximum is exclusive unless it equals the minimum: 0 to 1 can give only 0, while 2 to 2
  // gives exactly 2. That makes each list certain without a seed.
  const Case cases[] = {
      {3, 3, 2, 2, 1, 1, {"Short", "Short", "Short", "Tall", "Tall", "Mid"}},
      {0, 1, 0, 1, 0, 1, {}},
      {2, 2, 0, 1, 1, 1, {"Short", "Short", "Mid"}},
  };
  for (const Case& c : cases) {
    BuildingScene s([&](SpawnOnSphere& spawner) {
      spawner.numShortBuildingsMin = c.shortMin;
      spawner.numShortBuildingsMax = c.shortMax;
      spawner.numTallBuildingsMin = c.tallMin;
      spawner.numTallBuildingsMax = c.tallMax;
      spawner.numMidBuildingsMin = c.midMin;
      spawner.numMidBuildingsMax = c.midMax;
    });
    s.t.frame();
    EXPECT_EQ(s.probe->seenAtStart, c.tags.size());
    EXPECT_EQ(s.tagsInOrder(), c.tags);
    s.t.frames(3);
    EXPECT_EQ(s.parent->transform().childCount(), c.tags.size()) << "placed once only";
  }
}

TEST(SpawnOnSphere, DefaultCountsStayWithinTheirRanges) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    BuildingScene s;
    // Seeding must come before the first frame, since the counts are drawn in it.
    s.t->random().seed(seed);
    s.t.frame();
    std::map<std::string, int> count;
    for (const std::string& tag : s.tagsInOrder()) ++count[tag];
    EXPECT_GE(count["Short"], 15);
    EXPECT_LE(count["Short"], 24);
    EXPECT_GE(count["Tall"], 5);
    EXPECT_LE(count["Tall"], 14);
    EXPECT_GE(count["Mid"], 10);
    EXPECT_LE(count["Mid"], 19);
  }
}

TEST(SpawnOnSphere, BuildingsStandOnTheRadiusFacingThePlanetAndRolledAboutThatLine) {
  BuildingScene s;
  // The places are measured from the origin whatever the planet object or the parent do.
  s.planet->transform().setPosition({4.0f, 1.0f, -2.0f});
  s.parent->transform().setPosition({0.0f, 7.0f, 0.0f});
  s.parent->transform().setRotation(math::euler(10.0f, 80.0f, -30.0f));
  s.t.frame();
  // The lowest default counts add up to 15 + 5 + 10 = 30, which also gives the roll check below
  // enough samples.
  ASSERT_GE(s.parent->transform().childCount(), 30u);
  float lowestRoll = 360.0f, highestRoll = 0.0f;
  for (Transform* child : s.parent->transform().children()) {
    glm::vec3 at = child->position();
    EXPECT_NEAR(glm::length(at), 45.0f, 1e-3f);
    glm::vec3 toPlanet = glm::normalize(s.planet->transform().position() - at);
    EXPECT_NEAR(glm::dot(child->forward(), toPlanet), 1.0f, 1e-4f);
    // The roll is the turn about forward away from the upright look-at pose.
    glm::quat upright = math::lookRotation(toPlanet, math::kUp);
    // Both poses share the same forward, so what remains is a turn about local z, and up must keep
    // z at 0.
    glm::quat roll = glm::inverse(upright) * child->rotation();
    glm::vec3 rolledUp = roll * math::kUp;
    EXPECT_NEAR(rolledUp.z, 0.0f, 1e-3f) << "turned about another axis";
    // A turn by a about z takes up to (-sin a, cos a, 0), so this recovers a. A turn of -30
    // degrees gives (0.5, 0.87), and wraps to 330.
    float degrees = math::wrapDegrees(glm::degrees(std::atan2(-rolledUp.x, rolledUp.y)));
    lowestRoll = std::min(lowestRoll, degrees);
    highestRoll = std::max(highestRoll, degrees);
  }
  EXPECT_LT(lowestRoll, 60.0f);
  EXPECT_GT(highestRoll, 300.0f);
}

}  // namespace
