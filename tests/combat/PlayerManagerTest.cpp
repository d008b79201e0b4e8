/*
 * Puts one craft with health into a test world and checks what contacts do to it: shots, a ramming
 * enemy, a harmless object and pick-ups. HealthScene wires the health component to the bar, the
 * pause flag and the director, so a test only places an object on the craft and runs a frame long
 * enough for a physics step. The outcome is read from the log, the clock's time scale, the bar and
 * the scene's counters. The last two tests watch pick-ups spin away from the craft.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "combat/CameraShake.h"
#include "combat/PlayerManager.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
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

}  // namespace
