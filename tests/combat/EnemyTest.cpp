/*
 * Steps small simulated worlds and checks how enemy planes time their shots, hold their height,
 * turn, die, drop items and switch their night light, then how a turret follows the craft.
 * EnemyScene holds the world; its build() fills the raw pointers, so a test calls it before
 * reading any of them. Effects are mostly checked by count: the templates handed to a plane each
 * raise an int in the scene when copied, and tests compare those ints after stepping frames. Timer
 * tests step by kDt, while contact tests use kPhysicsFrame so that a trigger overlap is noticed
 * within the frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/CameraShake.h"
#include "combat/EnemyMovement.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "modes/GameManager.h"
#include "support/TestWorld.h"

namespace {

constexpr float kDt = 0.125f;           // exact in binary, so countdowns land on whole frames
constexpr float kPhysicsFrame = 0.05f;  // long enough for a physics step

// A template that counts its copies.
Template counted(const std::string& name, const std::string& tag, int* copies, bool body = false) {
  // Captures by value, so the name and tag live on inside the template. The counter is held only
  // by address and must outlive every copy made from it.
  return {name, [=](SceneObject& root) {
            ++*copies;
            if (!tag.empty()) root.setTag(tag);
            if (body) root.addComponent<RigidBody>();
          }};
}

// The few objects an enemy plane needs: camera shaker, director, craft, and the planes.
struct EnemyScene {
  TestWorld t;
  SceneObject* craft = nullptr;
  CameraShake* shaker = nullptr;
  GameManagerAndroid* director = nullptr;
  PlayerControllerAndroid* touchController = nullptr;
  PlayerController* desktopController = nullptr;
  // A plane that is shot down leaves its pointer behind here, so the hit test looks planes up by
  // tag afterwards instead of through this list.
  std::vector<EnemyMovement*> enemies;
  // Templates keep the addresses of these ints, so a scene must not be copied or moved once
  // build() has run.
  int missiles = 0, missileSounds = 0, explosions = 0, explosionSounds = 0, boosts = 0, heals = 0;

  explicit EnemyScene(const std::string& scene = "MainAndroid") : t(scene) {}

  void build(std::vector<glm::vec3> enemyPositions, glm::vec3 craftPosition, float fireRate = 6.0f,
             float fieldOfViewRadius = 30.0f) {
    // The other arguments and the scene are captured by reference, which holds because the
    // callback has run by the time build() returns: tests read enemies[0] right after it.
    t.build([&, enemyPositions](World& w) {
      auto& camera = w.createObject("Camera");
      camera.setTag("MainCamera");
      camera.addComponent<Camera>();
      shaker = &camera.addComponent<CameraShake>();
      shaker->enabled = false;  // keep the request visible

      auto& manager = w.createObject("GameManager");
      manager.setTag("GameManager");
      director = &manager.addComponent<GameManagerAndroid>();
      director->enabled = false;  // only its score is needed

      craft = &w.createObject("Craft");
      craft->setTag("Player");
      craft->transform().setPosition(craftPosition);
      craft->addComponent<RigidBody>().isKinematic = true;
      craft->addComponent<SphereCollider>().radius = 1.0f;
      // The craft carries both controllers, so the hit test can see which one the scene's name
      // selects for the fuel. Disabled, they do not steer, yet their fuel can still be read.
      touchController = &craft->addComponent<PlayerControllerAndroid>();
      touchController->enabled = false;
      desktopController = &craft->addComponent<PlayerController>();
      desktopController->enabled = false;

      for (glm::vec3 position : enemyPositions)
        enemies.push_back(&makeEnemy(w, position, fireRate, fieldOfViewRadius));
    });
  }

  EnemyMovement& makeEnemy(World& w, glm::vec3 position, float fireRate, float fieldOfViewRadius) {
    auto& plane = w.createObject("Enemy");
    plane.setTag("Enemy");
    plane.transform().setPosition(position);
    plane.addComponent<RigidBody>().isKinematic = true;
    auto& hull = plane.addComponent<SphereCollider>();
    hull.isTrigger = true;
    hull.radius = 1.0f;

    // A child of the plane with its own trigger sphere, so the volume travels with the plane and
    // is kept apart from the small hull that shots hit.
    auto& view = w.createObject("FieldOfView", &plane.transform());
    view.addComponent<FieldOfView>();
    auto& volume = view.addComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = fieldOfViewRadius;
    auto& launch = w.createObject("LaunchPoint", &plane.transform());
    launch.transform().localPosition = {0.0f, 0.0f, 2.0f};
    auto& light = w.createObject("NightLight", &plane.transform());
    // Starts dark, so finding it lit later proves that the enemy switched it on.
    light.setActive(false);

    auto& enemy = plane.addComponent<EnemyMovement>();
    enemy.fireRate = fireRate;
    enemy.minLaunchForce = 30.0f;
    enemy.speed = 100.0f;  // the start step sets 7 whatever is stored
    enemy.fieldOfViewObject = view;
    enemy.launchLoc = launch;
    enemy.nightLight = light;
    // The body is needed because the launch velocity is read from it. No collider is added, so a
    // fired missile touches nothing and stays countable.
    enemy.shootObject = counted("EnemyMissile", "Shot", &missiles, true);
    enemy.missleSound = counted("MissileSound", "", &missileSounds);
    enemy.explosionEffect = counted("Explosion", "", &explosions);
    enemy.explosionSound = counted("ExplosionSound", "", &explosionSounds);
    enemy.boostItem = counted("BoostItem", "", &boosts);
    enemy.healthItem = counted("HealthItem", "", &heals);
    return enemy;
  }

  // Puts the trigger right on the plane's centre. The hit itself comes with the next physics step,
  // so a frame has to follow.
  void shootAt(const EnemyMovement& enemy) {
    t->instantiate(taggedTrigger("Shot"), enemy.transform().position(), math::kIdentity);
  }
  // Keeps just the lines a drop writes, so other log output from the same frame does not disturb
  // the count.
  std::vector<std::string> numberLines() {
    std::vector<std::string> numbers;
    for (const std::string& line : t.world().log().lines())
      if (line == "1" || line == "2" || line == "3") numbers.push_back(line);
    return numbers;
  }
};

TEST(EnemyMovement, FirstMissileWaitsAFullFireRateThenFiresOnlyInView) {
  EnemyScene s;
  // The craft is 3 below and 4 ahead, 5 units away: inside the view radius of 30 but beyond the 2
  // units at which the two hulls would touch. A fire rate of 6 outlasts the five-second hold, so
  // the fire timer alone decides here.
  s.build({{0.0f, 55.0f, 0.0f}}, {0.0f, 52.0f, 4.0f}, 6.0f);
  EnemyMovement& enemy = *s.enemies[0];

  s.t.frames(47, kDt);  // 5.875 s
  EXPECT_EQ(s.missiles, 0);
  s.t.frame(kDt);  // 6.0 s
  EXPECT_EQ(s.missiles, 1);
  EXPECT_EQ(s.missileSounds, 1);

  // A missile flies along the launch point's nose at the launch force.
  auto shots = s.t->findAllWithTag("Shot");
  // Stops the test on an empty result, since the next line indexes the first shot.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(glm::length(shots[0]->getComponent<RigidBody>()->velocity), 30.0f, 1e-4f);

  // Out of view: the countdown runs on, nothing is fired.
  s.craft->transform().setPosition({0.0f, 52.0f, 5000.0f});
  // 150 frames are 18.75 s, over three fire rates. A timer that stopped at zero, or one that saved
  // up shots, would fail one of the two checks below.
  s.t.frames(150, kDt);
  EXPECT_EQ(s.missiles, 1);
  EXPECT_LT(enemy.secondsToNextMissile(), 0.0f);

  // Seen again: fires in that very frame.
  glm::vec3 near = enemy.transform().position() * 1.05f;
  s.craft->transform().setPosition(near);
  s.t.frame(kDt);
  EXPECT_EQ(s.missiles, 2);
  // The late shot starts a full six seconds again instead of working off the negative time: 47
  // frames bring nothing, the 48th fires.
  s.t.frames(47, kDt);
  EXPECT_EQ(s.missiles, 2);
  s.t.frame(kDt);
  EXPECT_EQ(s.missiles, 3);
}

TEST(EnemyMovement, ANewPlaneHoldsItsFireForFiveSeconds) {
  EnemyScene s;
  // A fire rate of 2 is shorter than the hold, so the hold decides when the first missile leaves.
  s.build({{0.0f, 55.0f, 0.0f}}, {0.0f, 52.0f, 4.0f}, 2.0f);
  EXPECT_TRUE(s.enemies[0]->holdingFire());
  s.t.frames(39, kDt);  // 4.875 s: the fire timer ran out long ago
  EXPECT_EQ(s.missiles, 0);
  s.t.frame(kDt);  // 5.0 s
  EXPECT_FALSE(s.enemies[0]->holdingFire());
  EXPECT_EQ(s.missiles, 1);
  // 16 frames are 2.0 s, counted from the shot at 5.0 and not from when the timer first ran out.
  s.t.frames(16, kDt);  // 7.0 s
  EXPECT_EQ(s.missiles, 2);
}

TEST(EnemyMovement, KeepsItsAltitudeAfterEveryLateFrame) {
  struct Case {
    const char* name;
    glm::vec3 craft;  // below the plane pulls it inward, above pushes it outward
  };
  const Case cases[] = {{"inward", {3.0f, 20.0f, 8.0f}}, {"outward", {3.0f, 120.0f, 8.0f}}};
  // Mixes smooth frames with very long ones, since a long straight step along a curved path is
  // what would drift off the shell.
  const float deltas[] = {1.0f / 60.0f, 0.05f, 0.1f, 0.3f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyScene s;
    s.build({{0.0f, 55.0f, 0.0f}}, c.craft);
    EnemyMovement& enemy = *s.enemies[0];
    glm::vec3 first = enemy.transform().position();
    for (int i = 0; i < 40; ++i) {
      s.t.frame(deltas[i % 4]);
      ASSERT_NEAR(glm::length(enemy.transform().position()), 55.0f, 1e-3f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(enemy.altitude(), 55.0f);
    // Guards against a pass by standing still, which would keep the altitude too.
    EXPECT_GT(glm::distance(first, enemy.transform().position()), 2.0f);
  }
}

TEST(EnemyMovement, FacesTheCraftWithItsUpAwayFromThePlanet) {
  EnemyScene s;
  s.build({{0.0f, 55.0f, 0.0f}}, {0.0f, 55.0f, 20.0f});
  s.t.frame();
  const Transform& plane = s.enemies[0]->transform();
  glm::vec3 toCraft = glm::normalize(s.craft->transform().position() - plane.position());
  EXPECT_GT(glm::dot(plane.forward(), toCraft), 0.9999f);
  // Looser than the aim above, about 8 degrees against less than 1, because pointing the nose
  // exactly at the craft may tip the plane a little.
  EXPECT_GT(glm::dot(plane.up(), glm::normalize(plane.position())), 0.99f);
}

// With a turn rate, a plane facing away swings toward the craft by at most that many degrees a
// second along the planet, round the side the craft is on, and then holds the craft in its sights,
// dipping toward it as the plain look-at does.
TEST(EnemyMovement, ATurnRateLimitsTheSwingTowardTheCraft) {
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    EnemyScene s;
    // The plane at the top facing +z; the craft behind it and off to one side, a little lower.
    s.build({{0.0f, 55.0f, 0.0f}}, {side * 6.0f, 54.0f, -20.0f});
    EnemyMovement& enemy = *s.enemies[0];
    enemy.turnRate = 40.0f;
    const Transform& plane = enemy.transform();
    // Signed bearing in degrees: 0 is dead ahead, the sign tells the side, and 180 is straight
    // behind. With the craft 6 to the side and 20 behind, atan2(6, -20) gives about 163.
    auto bearingOfCraft = [&] {
      glm::vec3 to = s.craft->transform().position() - plane.position();
      return glm::degrees(std::atan2(glm::dot(to, plane.right()), glm::dot(to, plane.forward())));
    };
    EXPECT_NEAR(std::fabs(bearingOfCraft()), 163.0f, 1.0f);
    float last = std::fabs(bearingOfCraft());
    // Half a second at 40 degrees a second turns about 20 degrees, from 163 to roughly 143. The
    // long way round would instead pass 180 and flip the sign checked after the loop.
    for (int frame = 0; frame < 30; ++frame) {
      s.t.frame(1.0f / 60.0f);
      const float now = std::fabs(bearingOfCraft());
      // Never more than 40/60 of a degree a frame, plus what the plane's own flight changes.
      ASSERT_LT(last - now, 0.67f + 0.3f) << frame;
      ASSERT_GT(last - now, 0.3f) << frame;
      last = now;
    }
    // Round the craft's side: the craft's bearing has the same sign as it had.
    EXPECT_GT(side * bearingOfCraft(), 0.0f);
    // Eight seconds allow up to 320 degrees, ample for what is left of the swing and for settling
    // on the craft.
    s.t.frames(8 * 60, 1.0f / 60.0f);
    const glm::vec3 toCraft = glm::normalize(s.craft->transform().position() - plane.position());
    EXPECT_GT(glm::dot(plane.forward(), toCraft), 0.999f);
  }
}

TEST(EnemyMovement, AnyShotDestroysItWithScoreFuelShakeAndExplosion) {
  struct Case {
    const char* scene;
    bool touch;
  };
  for (Case c : {Case{"MainAndroid", true}, Case{"Main", false}}) {
    SCOPED_TRACE(c.scene);
    EnemyScene s(c.scene);
    // Two planes hit in the same frame each run the whole hit.
    s.build({{0.0f, 55.0f, 0.0f}, {0.0f, -55.0f, 0.0f}}, {0.0f, 0.0f, 300.0f});
    s.shootAt(*s.enemies[0]);
    s.shootAt(*s.enemies[1]);
    s.t.frame(kPhysicsFrame);

    EXPECT_EQ(s.director->score, 2);
    // The scene's name decides who is fed: the two kills together lift that controller from 100 to
    // 120, and the other keeps its 100.
    float fed = c.touch ? s.touchController->boostFuel : s.desktopController->boostFuel;
    float other = c.touch ? s.desktopController->boostFuel : s.touchController->boostFuel;
    EXPECT_FLOAT_EQ(fed, 120.0f);
    EXPECT_FLOAT_EQ(other, 100.0f);
    EXPECT_TRUE(s.shaker->shake);
    EXPECT_EQ(s.explosions, 2);
    EXPECT_EQ(s.explosionSounds, 2);
    // One number for each plane shows that each hit drew its drop exactly once.
    EXPECT_EQ(s.numberLines().size(), 2u);
    EXPECT_TRUE(s.t->findAllWithTag("Enemy").empty());
    EXPECT_TRUE(s.t->findAllWithTag("Shot").empty());
    EXPECT_EQ(s.t->missingReferences(), 0u);
  }
}

TEST(EnemyMovement, EachDropLogsItsNumberThenLeavesTheMatchingItem) {
  EnemyScene s;
  s.build({{0.0f, 55.0f, 0.0f}}, {0.0f, 0.0f, 300.0f});
  s.t.frame();
  bool seen[4] = {};
  for (int i = 0; i < 60; ++i) {
    // Taken before each draw, so the checks below see what this one drop added and not the running
    // total.
    int boosts = s.boosts, heals = s.heals;
    s.t.log().clear();
    s.enemies[0]->spawnItem();
    ASSERT_EQ(s.t.log().lines().size(), 1u);
    const std::string& n = s.t.log().lines()[0];
    ASSERT_TRUE(n == "1" || n == "2" || n == "3") << n;
    // Turns the logged digit into an index, so "2" marks seen[2]; slot 0 stays unused.
    seen[n[0] - '0'] = true;
    // 1 leaves a boost, 2 leaves health, and 3 leaves nothing, so both differences are then zero.
    EXPECT_EQ(s.boosts - boosts, n == "1" ? 1 : 0);
    EXPECT_EQ(s.heals - heals, n == "2" ? 1 : 0);
  }
  // Relies on 60 random draws; if the three numbers are equally likely, missing one has a chance
  // of about one in ten billion.
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

TEST(EnemyMovement, NightLightFollowsTheDarkSide) {
  EnemyScene s;
  SceneObject* dark = nullptr;
  s.build({{0.0f, 55.0f, 0.0f}}, {0.0f, 0.0f, 300.0f});
  dark = &s.t->createObject("DarkSide");
  dark->setTag("darkSide");
  auto& volume = dark->addComponent<SphereCollider>();
  volume.isTrigger = true;
  volume.radius = 5.0f;
  // Parked 555 units from the plane, so the first frame shows the light's state without any
  // overlap.
  dark->transform().setPosition({0.0f, -500.0f, 0.0f});
  s.t.frame();
  Ref<SceneObject> light = s.enemies[0]->nightLight;
  EXPECT_FALSE(light->activeSelf());

  dark->transform().setPosition(s.enemies[0]->transform().position());
  // Entering and leaving the volume are both noticed in a physics step, hence the long frame after
  // each move.
  s.t.frame(kPhysicsFrame);
  EXPECT_TRUE(light->activeSelf());
  dark->transform().setPosition({0.0f, -500.0f, 0.0f});
  s.t.frame(kPhysicsFrame);
  EXPECT_FALSE(light->activeSelf());
}

TEST(LookAtPlayer, TurnsToTheCraftAndStopsOnceItIsGone) {
  TestWorld t;
  SceneObject* craft = nullptr;
  SceneObject* turret = nullptr;
  t.build([&](World& w) {
    craft = &w.createObject("Craft");
    craft->setTag("Player");
    craft->transform().setPosition({10.0f, 0.0f, 0.0f});
    turret = &w.createObject("Turret");
    turret->addComponent<LookAtPlayer>();
  });
  t.frame();
  EXPECT_GT(glm::dot(turret->transform().forward(), glm::vec3(1, 0, 0)), 0.9999f);

  t->destroy(*craft);
  // The rotation is recorded one frame after the craft is destroyed. From then on nothing may
  // write it, so exact equality is the right check.
  t.frame();
  glm::quat kept = turret->transform().rotation();
  t.frames(3);
  EXPECT_EQ(turret->transform().rotation(), kept);
  EXPECT_EQ(t->missingReferences(), 0u);
}

}  // namespace
