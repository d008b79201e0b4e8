/*
 * Runs projectiles through whole simulated frames and checks when they expire, how they hold their
 * speed, what a contact leaves behind and when the device vibrates. A Range sets up the camera,
 * then fire() and target() place colliders for the next physics step to compare. Results are read
 * from handles turning empty, from effect objects counted by name, and from the device and the
 * log. All of that state belongs to one world, so cases that must not affect each other build a
 * new Range. The closing tests time three self-removing components in the same way through Timers.
 */
#include <gtest/gtest.h>

#include <optional>

#include "combat/CameraShake.h"
#include "combat/Shot.h"
#include "menu/StoredSettings.h"
#include "support/TestWorld.h"

namespace {

// Matches the exact name and passes over objects that are marked destroyed but still listed.
std::size_t live(TestWorld& t, const std::string& name) {
  std::size_t n = 0;
  for (SceneObject* object : t->objects())
    if (object->name() == name && !object->destroyed()) ++n;
  return n;
}

// A scene with the shaking main camera; projectiles are copied from `shot`.
struct Range {
  Range() {
    t.build([this](World& w) {
      SceneObject& camera = w.createObject("Main Camera");
      camera.setTag("MainCamera");
      camera.addComponent<Camera>();
      shaker = Ref<CameraShake>(camera.addComponent<CameraShake>());
    });
  }

  // The lifetime and the effect templates are set in the template callback, before instantiate()
  // returns. The velocity goes onto the finished copy, still ahead of the first frame, so it is
  // the launch velocity that the shot starts with.
  Ref<SceneObject> fire(const std::string& name, glm::vec3 at, glm::vec3 velocity, float lifetime = 5.0f) {
    Template shot{name, [lifetime](SceneObject& root) {
                    root.setTag("Shot");
                    root.addComponent<RigidBody>();
                    root.addComponent<SphereCollider>().isTrigger = true;
                    Shot& s = root.addComponent<Shot>();
                    s.timeToDeath = lifetime;
                    // The effect templates add no components, so no removal timer runs on their
                    // copies and live() can still count them.
                    s.smallExplosionEffect = Template{"SmallExplosion", [](SceneObject&) {}};
                    s.boomShotAudio = Template{"BoomShot", [](SceneObject&) {}};
                  }};
    SceneObject& copy = t->instantiate(shot, at, math::kIdentity);
    copy.getComponent<RigidBody>()->velocity = velocity;
    return Ref<SceneObject>(copy);
  }

  // A target gets neither a body nor the trigger flag. The shot brings both, and a trigger pair
  // needs them.
  Ref<SceneObject> target(const std::string& tag, glm::vec3 at) {
    SceneObject& o = t->createObject("Target");
    o.setTag(tag);
    o.addComponent<SphereCollider>().radius = 1.0f;
    o.transform().setPosition(at);
    return Ref<SceneObject>(o);
  }

  TestWorld t;
  Ref<CameraShake> shaker;
};

// Longer than the 0.02 s physics step, so a single frame of a new world is enough for an overlap
// to be found.
constexpr float kStep = 0.025f;  // one physics step a frame

TEST(Shot, HoldsItsLaunchVelocityEveryFrameWhateverPushesIt) {
  Range r;
  Ref<SceneObject> missile = r.fire("Missile", {0, 0, 0}, {0, 0, 30});
  r.t.frame(kStep);
  Ref<RigidBody> rb = missile->getComponent<RigidBody>();
  for (int i = 0; i < 5; ++i) {
    rb->velocity = {5, 5, 5};
    // At mass 1 and a step of 0.02 s this force alone adds -20 to y. The exact comparison below
    // therefore shows that both disturbances are gone by the end of the frame.
    rb->addForce({0, -1000, 0});
    r.t.frame(kStep);
    EXPECT_EQ(rb->velocity, glm::vec3(0, 0, 30));
  }
  EXPECT_GT(missile->transform().position().z, 0.0f);
}

TEST(Shot, ExpiresAtTheFirstFrameStepPastItsLifetime) {
  for (float lifetime : {0.0f, -1.0f}) {
    Range r;
    // With the clock stopped no time is counted off, so a lifetime of 0 ends the shot only if the
    // expiry test includes equality.
    r.t.world().clock().timeScale = 0.0f;
    Ref<SceneObject> missile = r.fire("Missile", {0, 0, 0}, {0, 0, 30}, lifetime);
    r.t.frame();
    EXPECT_FALSE(missile) << lifetime;
  }
  Range r;
  Ref<SceneObject> missile = r.fire("Missile", {0, 0, 0}, {0, 0, 30}, 0.5f);
  // Brackets the lifetime of 0.5 s: alive after 0.45 s, gone by 0.55 s, with slack for the length
  // of a frame.
  r.t.runFor(0.45);
  EXPECT_TRUE(missile);
  r.t.runFor(0.1);
  EXPECT_FALSE(missile);
}

TEST(Shot, MiniGunColliderKeepsItsOwnVelocityAndLifeButStillExplodes) {
  Range r;
  // A lifetime of 0 removes an ordinary shot in its first frame, so surviving the two seconds
  // below shows that this name is exempt from the countdown.
  Ref<SceneObject> bullet = r.fire(Shot::kMiniGunColliderName, {0, 0, 0}, {0, 0, 30}, 0.0f);
  r.t.frame(kStep);
  bullet->getComponent<RigidBody>()->velocity = {1, 2, 3};
  r.t.runFor(2.0, kStep);
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->getComponent<RigidBody>()->velocity, glm::vec3(1, 2, 3));

  // Two seconds at {1, 2, 3} carry the bullet about 7.5 units, far beyond the reach of 1.0 that
  // two default radii give, so the missile has to start where the bullet is now.
  Ref<SceneObject> missile = r.fire("Missile", bullet->transform().position(), {0, 0, 0});
  r.t.frame(kStep);
  EXPECT_FALSE(bullet);
  EXPECT_FALSE(missile);
  EXPECT_EQ(live(r.t, "SmallExplosion"), 2u);
}

TEST(Shot, TwoProjectilesMeetingExplodeTogetherAndShakeTheCamera) {
  Range r;
  Ref<SceneObject> a = r.fire("Missile", {0, 0, 0}, {0, 0, 0});
  Ref<SceneObject> b = r.fire("Missile", {0, 0, 0.5f}, {0, 0, 0});
  r.t.frame(kStep);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  // Each side leaves its own explosion and sound.
  EXPECT_EQ(live(r.t, "SmallExplosion"), 2u);
  EXPECT_EQ(live(r.t, "BoomShot"), 2u);
  EXPECT_FALSE(r.shaker->shake);  // taken up by the camera in the same frame
  // Two explosions in one frame still leave a single shake sequence running.
  EXPECT_EQ(r.t->runningSequences(), 1u);
}

// Bullets of one gun's stream pass through each other; a bullet from another gun, or any
// missile, still meets them.
TEST(Shot, BulletsOfOneStreamNeverMeet) {
  enum class Other { SameGun, OtherGun, Missile };
  for (Other other : {Other::SameGun, Other::OtherGun, Other::Missile}) {
    SCOPED_TRACE(static_cast<int>(other));
    Range r;
    // The guns serve only as identities for firedFrom. A hundred units up or down keeps their own
    // colliders away from the shots.
    Ref<SceneObject> gun = r.target("Gun", {0, 100, 0});
    Ref<SceneObject> otherGun = r.target("OtherGun", {0, -100, 0});
    auto bullet = [&](glm::vec3 at, const Ref<SceneObject>& from) {
      Ref<SceneObject> shot = r.fire(Shot::kMiniGunColliderName, at, {0, 0, 0});
      // Has to be set before the next frame, whose contact search is the first to see the two
      // shots overlap.
      shot->getComponent<Shot>()->firedFrom = from;
      return shot;
    };
    Ref<SceneObject> first = bullet({0, 0, 0}, gun);
    Ref<SceneObject> second = other == Other::Missile
                                  ? r.fire("Missile", {0, 0, 0.1f}, {0, 0, 0})
                                  : bullet({0, 0, 0.1f}, other == Other::SameGun ? gun : otherGun);
    r.t.frame(kStep);
    const bool meet = other != Other::SameGun;
    EXPECT_EQ(static_cast<bool>(first), !meet);
    EXPECT_EQ(static_cast<bool>(second), !meet);
    EXPECT_EQ(live(r.t, "SmallExplosion"), meet ? 2u : 0u);
    // The missing log entry shows that the contact itself is ignored between bullets of one gun,
    // not merely survived.
    EXPECT_EQ(r.t.log().contains("Vibrating"), meet);
  }
}

TEST(Shot, VibratesOnShotAndEnemyContactsUnlessSwitchedOff) {
  struct Case {
    // Empty leaves the setting unwritten, so those rows test its default, which behaves like 0. A
    // stored 1 switches vibration off.
    std::optional<int> stored;
    const char* tag;
    unsigned vibrations;
  };
  const Case cases[] = {
      {std::nullopt, "Shot", 2u},  // both projectiles handle the contact
      {std::nullopt, "Enemy", 1u},
      {0, "Enemy", 1u},
      {0, "Shot", 2u},
      {1, "Shot", 0u},
      {1, "Enemy", 0u},
      {0, "Player", 0u},
      {std::nullopt, "Untagged", 0u},
  };
  for (const Case& c : cases) {
    Range r;
    if (c.stored) settings_keys::ExplosionVibrate.write(r.t.settings(), *c.stored);
    // A target() merely tagged "Shot" would have no Shot component and could not handle the
    // contact, so a second missile is fired to get both handlers.
    if (std::string(c.tag) == "Shot")
      r.fire("Missile", {0, 0, 0}, {0, 0, 0});
    else
      r.target(c.tag, {0, 0, 0});
    r.fire("Missile", {0, 0, 0.5f}, {0, 0, 0});
    r.t.frame(kStep);
    EXPECT_EQ(r.t->device().vibrations(), c.vibrations) << c.tag << " " << c.stored.value_or(-1);
    EXPECT_EQ(r.t.log().count("Vibrating"), c.vibrations) << c.tag << " " << c.stored.value_or(-1);
  }
}

TEST(Shot, ReadsTheVibrationSwitchAnewAtEveryContact) {
  Range r;
  r.target("Enemy", {0, 0, 0});
  r.target("Enemy", {20, 0, 0});
  // A missile outlives its contact with an enemy, so the same one can be moved on to the second. A
  // switch value kept from the start would give a second vibration there.
  Ref<SceneObject> missile = r.fire("Missile", {0, 0, 0}, {0, 0, 0});
  r.t.frame(kStep);
  EXPECT_EQ(r.t->device().vibrations(), 1u);
  settings_keys::ExplosionVibrate.write(r.t.settings(), 1);
  missile->transform().setPosition({20, 0, 0});
  r.t.frame(kStep);
  EXPECT_EQ(r.t->device().vibrations(), 1u);
}

// One object with each removal timer, all set to the same number of seconds.
struct Timers {
  explicit Timers(float seconds) {
    t.build([&](World& w) {
      SceneObject& e = w.createObject("Explosion");
      e.addComponent<ExplosionKiller>().count = seconds;
      SceneObject& s = w.createObject("Sound");
      s.addComponent<DestroyMe>().totalTime = seconds;
      SceneObject& m = w.createObject("Shot");
      m.addComponent<ShotManager>().timeUntilDeath = seconds;
      explosion = Ref<SceneObject>(e);
      sound = Ref<SceneObject>(s);
      shot = Ref<SceneObject>(m);
    });
  }

  TestWorld t;
  Ref<SceneObject> explosion, sound, shot;
};

TEST(SelfRemovalTimers, ZeroTimeAndAStoppedClock) {
  Timers timers(0.0f);
  TestWorld& t = timers.t;
  // Elapsed time and limit are both 0 here, which is the one point where an inclusive and a strict
  // comparison differ.
  t.world().clock().timeScale = 0.0f;
  t.frame();
  EXPECT_FALSE(timers.explosion);
  EXPECT_FALSE(timers.sound);
  // Its test is strict: a frame that stands still never removes it.
  EXPECT_TRUE(timers.shot);
  t.frames(3);
  EXPECT_TRUE(timers.shot);
  t.world().clock().timeScale = 1.0f;
  t.frame();
  EXPECT_FALSE(timers.shot);
}

TEST(SelfRemovalTimers, LiveForTheirConfiguredGameTime) {
  Timers timers(0.5f);
  timers.t.runFor(0.45);
  EXPECT_TRUE(timers.explosion && timers.sound && timers.shot);
  timers.t.runFor(0.1);
  // Joined with || so that a single late timer fails the test; with && one removed object would be
  // enough to pass.
  EXPECT_FALSE(timers.explosion || timers.sound || timers.shot);
}

}  // namespace
