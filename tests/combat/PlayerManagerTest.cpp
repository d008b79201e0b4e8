#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "combat/CameraShake.h"
#include "combat/PlayerManager.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "gravity/FauxGravity.h"
#include "menu/PauseManager.h"
#include "modes/GameManager.h"
#include "support/TestWorld.h"

namespace {

constexpr float kPhysicsFrame = 0.05f;  // long enough for a physics step

// A craft with its health, a camera shaker, a pause screen and the touch director.
struct HealthScene {
  TestWorld t;
  SceneObject* craft = nullptr;
  SceneObject* body = nullptr;
  PlayerManager* health = nullptr;
  Image* bar = nullptr;
  CameraShake* shaker = nullptr;
  PauseManager* pause = nullptr;
  GameManagerAndroid* director = nullptr;
  PlayerControllerAndroid* touchController = nullptr;
  PlayerController* desktopController = nullptr;
  int smallExplosions = 0, largeExplosions = 0;

  explicit HealthScene(float startHealth, const std::string& scene = "MainAndroid") : t(scene) {
    t.build([&](World& w) {
      auto& camera = w.createObject("Camera");
      camera.setTag("MainCamera");
      shaker = &camera.addComponent<CameraShake>();
      shaker->enabled = false;  // keep the request visible

      auto& screen = w.createObject("PauseScreen");
      pause = &screen.addComponent<PauseManager>();
      pause->enabled = false;  // only its flag is read here

      auto& manager = w.createObject("GameManager");
      manager.setTag("GameManager");
      director = &manager.addComponent<GameManagerAndroid>();
      // Switched off, the director runs no frames of its own, yet the health component can still
      // call its game over.
      director->enabled = false;
      auto& result = w.createObject("CenterText");
      result.setActive(false);
      director->CenterText = result;
      // The result text of a finished game is read back from this label, whose object starts
      // inactive.
      director->centerText = result.addComponent<TextLabel>();
      director->pauseManager = *pause;

      craft = &w.createObject("Craft");
      craft->setTag("Player");
      craft->addComponent<RigidBody>().isKinematic = true;
      craft->addComponent<SphereCollider>().radius = 1.0f;
      touchController = &craft->addComponent<PlayerControllerAndroid>();
      touchController->enabled = false;
      desktopController = &craft->addComponent<PlayerController>();
      // Both controllers are on the craft so that the boost test can check that the one not in use
      // keeps its fuel of 100.
      desktopController->enabled = false;
      body = &w.createObject("Body", &craft->transform());
      auto& gauge = w.createObject("HealthBar");
      bar = &gauge.addComponent<Image>();

      health = &craft->addComponent<PlayerManager>();
      health->playerHealth = startHealth;
      health->gameManager = *director;  // the touch director is a GameManager
      health->pauseManager = *pause;
      health->playerHealthBar = *bar;
      health->planeBody = *body;
      // Both explosion templates capture this, so a scene must not be copied or moved once it is
      // made.
      health->smallPlayerExplosion = {"SmallExplosion", [this](SceneObject&) { ++smallExplosions; }};
      health->largePlayerExplosion = {"LargeExplosion", [this](SceneObject&) { ++largeExplosions; }};
    });
  }

  // Something with this tag touches the craft in the next frame.
  SceneObject& touch(const std::string& tag, glm::vec3 offset = {0.0f, 0.0f, 0.0f}) {
    // With the default offset the object sits exactly on the craft. A larger offset has to leave
    // the two overlapping, or no contact follows.
    return t->instantiate(taggedTrigger(tag), craft->transform().position() + offset, math::kIdentity);
  }
  // The lookup goes by name because the body pointer cannot be used once the object is destroyed.
  bool bodyGone() { return !t->find("Body"); }
};

TEST(PlayerManager, FiveShotsFromFullHealthEndTheGameOnce) {
  HealthScene s(25.0f);
  const char* expected[] = {"Player health: 20", "Player health: 15", "Player health: 10", "Player health: 5",
                            "Player health: 0"};
  // Each shot takes 5 health, so the bar falls from 0.8 to 0 in steps of 0.2. Only the last pass,
  // with hit at 4, is fatal, which is why the checks below switch on that index.
  for (int hit = 0; hit < 5; ++hit) {
    SCOPED_TRACE(hit);
    s.touch("Shot");
    s.t.frame(kPhysicsFrame);
    EXPECT_TRUE(s.t.log().contains(expected[hit]));
    // The killing hit's shake is withdrawn by the same frame's health check.
    EXPECT_EQ(s.shaker->shake, hit < 4);
    EXPECT_EQ(s.smallExplosions, hit + 1);
    EXPECT_FLOAT_EQ(s.bar->fillAmount(), (20.0f - 5.0f * hit) / 25.0f);
    EXPECT_EQ(s.bodyGone(), hit == 4);
    EXPECT_EQ(s.pause->gameOver, hit == 4);
    EXPECT_TRUE(s.t->findAllWithTag("Shot").empty());
  }
  // GameOver ran once: one high-score line and the clock frozen.
  EXPECT_EQ(s.t.log().count("0"), 1u);
  EXPECT_EQ(s.t->clock().timeScale, 0.0f);
  EXPECT_EQ(s.director->centerText->text, "Game Over\nScore 0\nHigh Score 0\nRestart");

  // Dead: the shake request is withdrawn every frame, and no more hits arrive.
  s.shaker->shake = true;
  s.touch("Shot");
  // The clock is frozen, so these frames add no game time and the new shot brings no hit, but the
  // per-frame health check still runs and clears the shake.
  s.t.frames(3, kPhysicsFrame);
  EXPECT_FALSE(s.shaker->shake);
  EXPECT_EQ(s.t.log().count("0"), 1u);
  EXPECT_FLOAT_EQ(s.health->playerHealth, 0.0f);
}

TEST(PlayerManager, AHitBelowZeroEmptiesTheBarAndEndsTheGame) {
  HealthScene s(3.0f);
  s.touch("Shot");
  s.t.frame(kPhysicsFrame);
  // 3 minus 5 leaves -2: health may go below zero, while the bar stops at 0 instead of showing -2
  // / 25.
  EXPECT_TRUE(s.t.log().contains("Player health: -2"));
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 0.0f);
  EXPECT_TRUE(s.bodyGone());
  EXPECT_EQ(s.t->clock().timeScale, 0.0f);
}

TEST(PlayerManager, AnEnemyRamEndsTheGameWithoutTouchingHealth) {
  HealthScene s(25.0f);
  // An offset of 0.5 is less than the craft's radius of 1, so the enemy starts inside it.
  s.touch("Enemy", {0.5f, 0.0f, 0.0f});
  s.t.frame(kPhysicsFrame);
  EXPECT_TRUE(s.t.log().contains("Game Over"));
  // A ram ends the game directly and not through lost health, so health stays at 25 and the bar
  // stays full.
  EXPECT_FLOAT_EQ(s.health->playerHealth, 25.0f);
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 1.0f);
  EXPECT_EQ(s.largeExplosions, 1);
  EXPECT_FALSE(s.shaker->shake);
  EXPECT_TRUE(s.bodyGone());
  EXPECT_TRUE(s.pause->gameOver);
  // The director's game over cleared the rammer too.
  EXPECT_TRUE(s.t->findAllWithTag("Enemy").empty());
  EXPECT_EQ(s.t->clock().timeScale, 0.0f);
}

TEST(PlayerManager, AnyOtherContactOnlyRefreshesTheBar) {
  HealthScene s(25.0f);
  // Health is written directly here, without any contact, so the bar's later value of 10 / 25 =
  // 0.4 must come from the refresh.
  s.health->playerHealth = 10.0f;
  s.touch("target");
  s.t.frame(kPhysicsFrame);
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(s.health->playerHealth, 10.0f);
  EXPECT_FALSE(s.shaker->shake);
  EXPECT_FALSE(s.bodyGone());
  EXPECT_TRUE(s.t.log().lines().empty());
}

// The flag and the amount are captured by value, so the template stays usable after this call
// returns. The amount is set while the copy is being built, before its first contact.
Template pickUp(bool boost, float amount) {
  return {boost ? "BoostItem" : "HealthItem", [boost, amount](SceneObject& root) {
            auto& collider = root.addComponent<SphereCollider>();
            collider.isTrigger = true;
            if (boost) {
              auto& item = root.addComponent<boostItem>();
              item.boostRefuel = amount;
            } else {
              auto& item = root.addComponent<healthItem>();
              item.healAmount = amount;
            }
          }};
}

TEST(boostItem, RefuelsByTheTankRule) {
  struct Case {
    const char* scene;
    float fuel, refuel, after;
    bool taken;
  };
  // A tank at exactly 100 refuses the item. From 95 or 90 the fuel stops at 100, but 85 takes the
  // full 20 and ends at 105, above the usual mark. A tank already at 105 uses up the item and
  // drops to 100.
  const Case cases[] = {
      {"MainAndroid", 100.0f, 20.0f, 100.0f, false},    {"MainAndroid", 95.0f, 20.0f, 100.0f, true},
      {"MainAndroid", 90.0f, 20.0f, 100.0f, true},      {"MainAndroid", 85.0f, 20.0f, 105.0f, true},
      {"MainAndroid", 105.0f, 20.0f, 100.0f, true},     {"Main", 85.0f, 20.0f, 105.0f, true},
      {"Race_Game_Android", 40.0f, 20.0f, 60.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " fuel " + std::to_string(c.fuel));
    HealthScene s(25.0f, c.scene);
    bool touch = std::string(c.scene) != "Main";
    // These are references into the live controllers, so the fuel set before the frame and the
    // fuel read after it are the same fields the pick-up works on.
    float& fed = touch ? s.touchController->boostFuel : s.desktopController->boostFuel;
    float& other = touch ? s.desktopController->boostFuel : s.touchController->boostFuel;
    fed = c.fuel;
    Ref<SceneObject> item =
        s.t->instantiate(pickUp(true, c.refuel), s.craft->transform().position(), math::kIdentity);
    s.t.frame(kPhysicsFrame);
    EXPECT_FLOAT_EQ(fed, c.after);
    EXPECT_FLOAT_EQ(other, 100.0f);
    // A Ref tests false once its object is destroyed, so an empty item means the pick-up was used
    // up.
    EXPECT_EQ(!item, c.taken);
  }
}

TEST(healthItem, HealsByTheHealthRule) {
  struct Case {
    float health, heal, after;
    bool taken;
  };
  // Health of 25 or more refuses the item, so 30 stays 30, unlike fuel above its mark. From 20 or
  // 15 healing stops at 25, but 10 takes the full 20 and ends at 30. Negative health is simply
  // added to: -5 + 5 = 0.
  const Case cases[] = {
      {25.0f, 20.0f, 25.0f, false}, {30.0f, 20.0f, 30.0f, false}, {20.0f, 20.0f, 25.0f, true},
      {15.0f, 20.0f, 25.0f, true},  {10.0f, 20.0f, 30.0f, true},  {-5.0f, 5.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("health " + std::to_string(c.health));
    HealthScene s(c.health);
    Ref<SceneObject> item =
        s.t->instantiate(pickUp(false, c.heal), s.craft->transform().position(), math::kIdentity);
    s.t.frame(kPhysicsFrame);
    EXPECT_FLOAT_EQ(s.health->playerHealth, c.after);
    EXPECT_EQ(!item, c.taken);
    EXPECT_TRUE(s.t.log().lines().empty());
  }
}

TEST(boostItem, SpinsAboutItsOwnAxesInGameTime) {
  HealthScene s(25.0f);
  SceneObject& item = s.t->instantiate(pickUp(true, 20.0f), {0.0f, 100.0f, 0.0f}, math::kIdentity);
  item.getComponent<boostItem>()->rotSpeed = 90.0f;
  s.t.frame(0.25f);
  // 90 degrees a second over 0.25 s is 22.5 degrees about each axis. The product puts right before
  // up, and swapping them would give another rotation.
  glm::quat expected = math::angleAxis(22.5f, math::kRight) * math::angleAxis(22.5f, math::kUp);
  EXPECT_NEAR(std::abs(glm::dot(item.transform().rotation(), expected)), 1.0f, 1e-6f);

  s.t->clock().timeScale = 0.0f;
  glm::quat frozen = item.transform().rotation();
  s.t.frames(5, 0.25f);
  EXPECT_EQ(item.transform().rotation(), frozen);
}

// Pick-ups share one pair of turns per angle: a new frame length or another spin rate must
// turn each exactly as turning it about its own axes would.
TEST(boostItem, EachSpinTurnsByItsOwnRateAndFrameToTheBit) {
  HealthScene s(25.0f);
  SceneObject& slow = s.t->instantiate(pickUp(true, 20.0f), {0.0f, 100.0f, 0.0f}, math::kIdentity);
  SceneObject& fast = s.t->instantiate(pickUp(true, 20.0f), {0.0f, -100.0f, 0.0f}, math::kIdentity);
  slow.getComponent<boostItem>()->rotSpeed = 90.0f;
  // Two rates spin within the same frame, so a turn worked out for one item and wrongly used for
  // the other would show.
  fast.getComponent<boostItem>()->rotSpeed = 200.0f;
  s.t.frame(0.001f);  // starts, no physics step yet
  glm::quat slowTurned = slow.transform().localRotation, fastTurned = fast.transform().localRotation;
  // 1/60 comes twice in a row, where a kept turn may be used again, and returns after other
  // lengths, where an outdated one would be wrong.
  for (float dt : {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.004f, 1.0f / 60.0f}) {
    s.t->clock().fixedDeltaTime = 1000.0f;  // no righting in between: the spin alone
    s.t.frame(dt);
    Transform twin(slow);
    for (auto [item, speed, turned] : {std::tuple{&slow, 90.0f, &slowTurned}, {&fast, 200.0f, &fastTurned}}) {
      // The twin starts from the rotation expected so far, turns by speed * dt (90 at 1/60 s is
      // 1.5 degrees) and passes its result on to the next frame. Equality is exact, so even a
      // change in the order of the multiplications could fail here.
      twin.localRotation = *turned;
      twin.rotate(math::kRight, speed * dt);
      twin.rotate(math::kUp, speed * dt);
      *turned = twin.localRotation;
      EXPECT_EQ(item->transform().localRotation, *turned)
          << "dt " << dt << ", " << speed << " degrees a second";
    }
  }
}

// Pick-ups on a planet's shell, as the game drops them: a kinematic body the planet holds there,
// a trigger, and the item. One with a body the integrator moves (by nothing) is never parked: it
// is spun and righted frame by frame, the way every pick-up once was.
// The angle of the turn from one rotation to the other (read off its axis part, which keeps its
// precision for small turns where a cosine does not).
float degreesApart(glm::quat a, glm::quat b) {
  const glm::quat turn = a * glm::inverse(b);
  const double half = std::asin(std::min(1.0, glm::length(glm::dvec3(turn.x, turn.y, turn.z))));
  return static_cast<float>(glm::degrees(2.0 * half));
}

struct ShellScene : HealthScene {
  static constexpr float kShell = 50.0f;
  ShellScene(float health) : HealthScene(health) {
    SceneObject& planet = t->createObject("Planet");
    planet.addComponent<SphereCollider>().radius = kShell;
    planet.addComponent<FauxGravityAttractor>();
    craft->transform().setPosition({0.0f, 0.0f, -kShell});
  }
  SceneObject& drop(glm::vec3 direction, bool parks = true, float rotSpeed = 90.0f) {
    Template item{"HealthItem", [&](SceneObject& root) {
                    root.addComponent<RigidBody>().isKinematic = parks;
                    root.addComponent<FauxGravityBody>().placeOnSurface = true;
                    auto& trigger = root.addComponent<SphereCollider>();
                    trigger.isTrigger = true;
                    trigger.radius = 1.0f;
                    root.addComponent<healthItem>().rotSpeed = rotSpeed;
                  }};
    return t->instantiate(item, glm::normalize(direction) * kShell, math::euler(20.0f, 40.0f, 0.0f));
  }
  static bool parked(SceneObject& item) { return item.getComponent<FauxGravityBody>()->parked(); }
};

// A parked pick-up's rotation, read after any frame, is the one spinning and righting it frame
// by frame gives, within a small angle, over frames of any length and spins of any rate.
TEST(healthItem, AParkedPickUpTurnsAsOneSpunFrameByFrame) {
  ShellScene s(25.0f);
  struct Pair {
    SceneObject *parked, *spun;
  };
  // Pick-ups park where setting them on the shell leaves them exactly; the others (stepping
  // between two points a rounding apart) go on frame by frame, so each rate drops a few.
  std::vector<Pair> pairs;
  const float rates[] = {90.0f, 200.0f, -35.0f};
  for (float rate : rates)
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 at{rate, 30.0f - 9.0f * static_cast<float>(i), 7.0f * static_cast<float>(i)};
      pairs.push_back({&s.drop(at, true, rate), &s.drop(at, false, rate)});
    }
  s.t.frames(10, 1.0f / 60.0f);
  std::erase_if(pairs, [](const Pair& pair) { return !ShellScene::parked(*pair.parked); });
  for (float rate : rates)
    ASSERT_TRUE(std::any_of(
        pairs.begin(), pairs.end(),
        [&](const Pair& pair) { return pair.parked->getComponent<healthItem>()->rotSpeed == rate; }))
        << rate << " degrees a second: none parked";
  const float lengths[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.004f, 1.0f / 60.0f, 0.05f};
  float worst = 0.0f;
  for (int frame = 0; frame < 3000; ++frame) {
    s.t.frame(lengths[frame % 6]);
    for (const Pair& pair : pairs) {
      ASSERT_TRUE(ShellScene::parked(*pair.parked)) << "frame " << frame;
      ASSERT_FALSE(ShellScene::parked(*pair.spun));
      worst = std::max(worst,
                       degreesApart(pair.parked->transform().rotation(), pair.spun->transform().rotation()));
      ASSERT_EQ(pair.parked->transform().position(), pair.spun->transform().position());
    }
  }
  EXPECT_LT(worst, 0.001f) << "degrees apart at worst";
}

// Knocked round or carried off, a parked pick-up leaves parking: it is placed on the shell afresh
// and spins on its own from there, as one spun frame by frame does, and parks again once still.
TEST(healthItem, AKnockedOrMovedPickUpLeavesParkingAndSpinsAgain) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& item)> change;
  };
  const Case cases[] = {
      {"knocked", [](SceneObject& item) { item.transform().setRotation(math::euler(170.0f, 20.0f, 5.0f)); }},
      {"moved",
       [](SceneObject& item) {
         item.transform().setPosition({3.0f, -70.0f, 20.0f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellScene s(25.0f);
    SceneObject& parked = s.drop({0.0f, 1.0f, 0.2f});
    SceneObject& spun = s.drop({0.0f, 1.0f, 0.2f}, false);
    s.t.frames(20, 1.0f / 60.0f);
    ASSERT_TRUE(ShellScene::parked(parked));
    c.change(parked);
    c.change(spun);
    for (int frame = 0; frame < 20; ++frame) {
      s.t.frame(1.0f / 60.0f);
      EXPECT_EQ(parked.transform().position(), spun.transform().position()) << "frame " << frame;
      EXPECT_LT(degreesApart(parked.transform().rotation(), spun.transform().rotation()), 0.001f)
          << "frame " << frame;
    }
    EXPECT_TRUE(ShellScene::parked(parked));
    EXPECT_NEAR(glm::length(parked.transform().position()), ShellScene::kShell, 1e-3f);
  }
}

// The craft touching a pick-up it cannot take (health full) wakes it for a frame; it parks again
// where it lies.
TEST(healthItem, ATouchedPickUpLeavesParkingUntilItLiesStillAgain) {
  ShellScene s(25.0f);
  SceneObject& item = s.drop({0.0f, 1.0f, 0.2f});
  s.t.frames(5, 0.02f);
  ASSERT_TRUE(ShellScene::parked(item));
  s.craft->transform().setPosition(item.transform().position());
  s.t.frame(0.02f);
  EXPECT_FALSE(ShellScene::parked(item));
  s.t.frame(0.02f);
  EXPECT_TRUE(ShellScene::parked(item));
  EXPECT_FLOAT_EQ(s.health->playerHealth, 25.0f);
}

// A parked pick-up the craft flies through is collected as any other.
TEST(healthItem, AParkedPickUpTheCraftTouchesIsCollected) {
  ShellScene s(10.0f);
  Ref<SceneObject> item(s.drop({0.0f, 1.0f, 0.2f}));
  s.t.frames(5, 1.0f / 60.0f);
  ASSERT_TRUE(ShellScene::parked(*item));
  s.craft->transform().setPosition(item->transform().position());
  s.t.frames(3, 1.0f / 60.0f);
  EXPECT_FALSE(item);
  EXPECT_FLOAT_EQ(s.health->playerHealth, 20.0f);
}

}  // namespace
