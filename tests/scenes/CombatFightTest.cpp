// The combat scene's fight as a player meets it: planes arriving on a rising curve from places
// the seed chooses, and a plane on a collision course shown before it arrives.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "combat/CollisionWarning.h"
#include "combat/EnemySpawner.h"
#include "combat/PlayerManager.h"
#include "names/GameNames.h"
#include "scenes/Common.h"
#include "scenes/Hud.h"
#include "scenes/PlayScenes.h"
#include "scenes/Templates.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<Session> combat(BuildKind build, std::uint64_t seed) {
  Options options;
  options.headless = true;
  options.build = build;
  options.scene = build == BuildKind::Touch ? "MainAndroid" : "Main";
  options.seed = seed;
  return std::make_unique<Session>(options);
}

// Every plane the spawners place, where and when, whatever becomes of it.
struct Arrivals {
  std::vector<double> times;
  std::vector<Ref<SceneObject>> planes;  // the place is the copy's once the copy is made
};

void watchArrivals(World& world, Arrivals& arrivals) {
  for (SceneObject* object : world.objects())
    if (Ref<EnemySpawnerAndroid> spawner = object->getComponent<EnemySpawnerAndroid>()) {
      Template plane = spawner->enemy;
      spawner->enemy = Template{plane.name, [plane, &arrivals, &world](SceneObject& root) {
                                  arrivals.times.push_back(world.clock().timeSinceSceneLoad());
                                  arrivals.planes.emplace_back(root);
                                  plane.build(root);
                                }};
    }
}

// The craft can neither be rammed nor shot down here: its sphere is switched off.
void playOn(Session& session, double seconds) {
  World& world = session.world();
  Ref<SceneObject> craft = world.findWithTag(tags::Player);
  for (const Ref<SphereCollider>& collider : craft->getComponents<SphereCollider>())
    if (!collider->isTrigger) collider->enabled = false;
  for (double t = 0; t < seconds; t += kFrame) {
    craft->getComponent<PlayerManager>()->playerHealth = PlayerManager::kFullHealth;
    session.frame(kFrame);
  }
}

int arrivedBy(const Arrivals& arrivals, double seconds) {
  int count = 0;
  for (double t : arrivals.times) count += t <= seconds;
  return count;
}

// One lone plane every 20 seconds from 25 s; a pair every 66 s from 68 s, threes every 122 s
// from 119 s and every 182 s from 179 s, each spawner resting between its sessions: 2 planes in
// the first minute, 6 in the second, 7 in the third, 8 in the fourth. The same in both builds.
TEST(CombatFight, PlanesArriveOnARisingCurve) {
  struct Sample {
    double seconds;
    int planes;
  };
  const Sample curve[] = {{24, 0}, {26, 1}, {60, 2}, {70, 4}, {120, 8}, {180, 16}, {240, 23}};
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    SCOPED_TRACE(buildName(build));
    auto session = combat(build, 1);
    Arrivals arrivals;
    watchArrivals(session->world(), arrivals);
    playOn(*session, 241.0);

    for (const Sample& sample : curve)
      EXPECT_EQ(arrivedBy(arrivals, sample.seconds), sample.planes) << sample.seconds << " s";
    // The first minute is a gentle one: never more than three planes.
    EXPECT_LE(arrivedBy(arrivals, 60.0), 3);
  }
}

// The seed chooses where the planes come from; the same seed brings them from the same places.
// Wherever that is, a new plane appears well clear of the craft.
TEST(CombatFight, TheSeedChoosesWhereThePlanesComeFrom) {
  auto firstPlaces = [](std::uint64_t seed) {
    auto session = combat(BuildKind::Touch, seed);
    Arrivals arrivals;
    watchArrivals(session->world(), arrivals);
    Ref<SceneObject> craft = session->world().findWithTag(tags::Player);
    for (const Ref<SphereCollider>& collider : craft->getComponents<SphereCollider>())
      if (!collider->isTrigger) collider->enabled = false;
    std::vector<glm::vec3> places;
    for (int frame = 0; frame < 3 * 60 * 60 && places.size() < 3; ++frame) {
      craft->getComponent<PlayerManager>()->playerHealth = PlayerManager::kFullHealth;
      session->frame(kFrame);
      // Where each new plane is at the end of the frame it arrived in, and how far from the craft.
      for (std::size_t i = places.size(); i < arrivals.planes.size(); ++i) {
        places.push_back(arrivals.planes[i]->transform().position());
        EXPECT_GE(glm::distance(places.back(), craft->transform().position()), 40.0f) << i;
      }
    }
    EXPECT_EQ(places.size(), 3u);
    return places;
  };
  const std::vector<glm::vec3> one = firstPlaces(1), again = firstPlaces(1), two = firstPlaces(2);
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i], again[i]) << i;
    EXPECT_GT(glm::distance(one[i], two[i]), 5.0f) << i;
    EXPECT_NEAR(glm::length(one[i]), scenes::kShellRadius + scenes::kEnemyAltitude, 1e-3f);
  }
}

// A plane flying at the craft is on a collision course some two seconds out: its ring pulses in
// the warning colour and the warning sound plays once, a pause on the way included. A plane flying alongside,
// well off to one side, raises nothing.
TEST(CombatFight, APlaneOnACollisionCourseRaisesTheWarning) {
  for (bool headOn : {true, false}) {
    SCOPED_TRACE(headOn ? "head on" : "alongside");
    auto session = combat(BuildKind::Touch, 1);
    World& world = session->world();
    for (int i = 0; i < 60; ++i) session->frame(kFrame);
    Transform& craft = world.findWithTag(tags::Player)->transform();
    // 20 units ahead (head on, closing at 12 a second) or 12 units to the side.
    const glm::vec3 up = glm::normalize(craft.position());
    const glm::vec3 offset =
        headOn ? craft.forward() * 20.0f : craft.right() * 12.0f + craft.forward() * 2.0f;
    const glm::vec3 direction = glm::normalize(craft.position() + offset);
    const glm::vec3 heading = headOn ? -craft.forward() : craft.forward();
    world.instantiate(scenes::enemyPlane(), direction * (scenes::kShellRadius + scenes::kEnemyAltitude),
                      scenes::surfaceRotation(direction, heading - glm::dot(heading, up) * up));
    CollisionWarning& warning = *world.find(object_names::CollisionWarning)->getComponent<CollisionWarning>();
    std::set<std::uint64_t> sounds;
    bool warned = false, pulsed = false, paused = false;
    for (int i = 0; i < 45 && world.clock().timeScale > 0.0f; ++i) {
      session->frame(kFrame);
      warned = warned || !warning.threats().empty();
      // A pause while warned keeps the plane on the list, so the resume does not warn afresh.
      if (warned && !paused) {
        paused = true;
        world.clock().timeScale = 0.0f;
        for (int still = 0; still < 3; ++still) session->frame(kFrame);
        EXPECT_FALSE(warning.threats().empty());
        world.clock().timeScale = 1.0f;
      }
      for (SceneObject* object : world.objects()) {
        if (object->name() == "CollisionWarningSound") sounds.insert(object->id());
        if (object->name().rfind("enemyIndicatorsMarker", 0) == 0 && object->activeInHierarchy())
          pulsed = pulsed || object->getComponent<Image>()->colour.g > 0.9f;
      }
    }
    EXPECT_EQ(warned, headOn);
    EXPECT_EQ(pulsed, headOn);
    EXPECT_EQ(sounds.size(), headOn ? 1u : 0u);
  }
}

}  // namespace
