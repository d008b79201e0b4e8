/*
 * Fires the touch, desktop and split-screen weapons and counts the live objects they leave, then
 * checks how the mini-gun beam grows. Armed builds one craft with a launch point for whichever
 * weapon type it is given, and its configure() hook adds the mini-gun settings for the touch
 * weapon. Each weapon test steps a frame before the first press, then moves time on to let the
 * fire timer run out. Timers follow the world's clock, so a time scale of zero holds back launches
 * however many frames pass.
 */
#include <gtest/gtest.h>

#include "combat/ShootingController.h"
#include "support/TestWorld.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Matches the exact name and skips objects already marked destroyed, which the world's list may
// still hold.
std::size_t live(TestWorld& t, const std::string& name) {
  std::size_t n = 0;
  for (SceneObject* object : t->objects())
    if (object->name() == name && !object->destroyed()) ++n;
  return n;
}

// The body is what receives the launch velocity, so a projectile needs one; the sound template
// below does without.
Template projectile(const char* name) {
  return Template{name, [](SceneObject& root) { root.addComponent<RigidBody>(); }};
}
const Template kSound{"MissileSound", [](SceneObject&) {}};

// A craft flying sideways, with a launch point ahead of it that aims up and to the right.
template <class Weapon>
struct Armed {
  explicit Armed(const std::string& scene = "MainAndroid") : t(scene) {
    t.build([this](World& w) {
      SceneObject& craft = w.createObject("Craft");
      craft.transform().setPosition({3.0f, 50.0f, -2.0f});
      // The craft moves so that a launch which added the craft's own velocity would miss the
      // expected 70.
      craft.addComponent<RigidBody>().velocity = {0.0f, 0.0f, 40.0f};
      SceneObject& launch = w.createObject("LaunchLoc", &craft.transform());
      launch.transform().localPosition = {0.0f, 0.0f, 2.0f};
      // Turned away from the craft's nose, so a missile that took its direction from the craft
      // instead of the launch point would be caught.
      launch.transform().localRotation = math::euler(-30.0f, 45.0f, 0.0f);
      Weapon& weapon = craft.addComponent<Weapon>();
      weapon.fireRate = 0.5f;
      weapon.shootObject = projectile("Missile");
      weapon.launchLoc = Ref<SceneObject>(launch);
      weapon.minLaunchForce = 70.0f;
      weapon.missleSound = kSound;
      configure(weapon);
      // The local reference hides the member of the same name, so this-> is needed to fill the
      // member.
      this->weapon = Ref<Weapon>(weapon);
      this->launch = Ref<SceneObject>(launch);
    });
  }
  // Does nothing for weapons without extra settings; a weapon type that has some specialises it.
  void configure(Weapon&) {}

  // Declared before the two Refs, so the world is destroyed after them.
  TestWorld t;
  Ref<Weapon> weapon;
  Ref<SceneObject> launch;
};

// Has to stand before the first use of Armed with this weapon, because a member may not be
// specialised once it has been instantiated.
template <>
void Armed<ShootingControllerAndroid>::configure(ShootingControllerAndroid& weapon) {
  weapon.miniGunFireRate = 2.0f;
  weapon.miniGunTimeLeft = 0.1f;
  weapon.miniGunBullet = projectile("Bullet");
}

using Touch = Armed<ShootingControllerAndroid>;

TEST(ShootingControllerAndroid, FiresAtOnceThenWaitsForTheFireRate) {
  Touch a;
  a.t.frame();
  a.weapon->PlayerShoot();
  EXPECT_EQ(live(a.t, "Missile"), 1u);
  EXPECT_EQ(live(a.t, "MissileSound"), 1u);
  a.t.frame();
  a.weapon->PlayerShoot();  // within fireRate: nothing
  EXPECT_EQ(live(a.t, "Missile"), 1u);
  EXPECT_EQ(live(a.t, "MissileSound"), 1u);
  // Exactly one fire rate, after which the next press counts again.
  a.t.runFor(0.5);
  a.weapon->PlayerShoot();
  EXPECT_EQ(live(a.t, "Missile"), 2u);
}

TEST(ShootingControllerAndroid, MissileLeavesAtExactlyTheLaunchSpeedWhateverTheCraftDoes) {
  Touch a;
  a.t.frames(3);
  a.weapon->PlayerShoot();
  Ref<SceneObject> missile = a.t->find("Missile");
  Ref<SceneObject> sound = a.t->find("MissileSound");
  Transform& from = a.launch->transform();
  glm::vec3 expected = from.forward() * 70.0f;
  glm::vec3 velocity = missile->getComponent<RigidBody>()->velocity;
  // Comparing each component pins the direction; the length check after it pins the speed at
  // minLaunchForce.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(velocity[i], expected[i]);
  EXPECT_NEAR(glm::length(velocity), 70.0f, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(missile->transform().position()[i], from.position()[i]);
    // The sound is dropped at the craft, not at the launch point.
    EXPECT_FLOAT_EQ(sound->transform().position()[i], a.weapon->transform().position()[i]);
  }
}

TEST(ShootingControllerAndroid, FireButtonStreamsBulletsOnlyWhileTheMiniGunIsOn) {
  Touch a;
  a.t.frame();
  a.weapon->PressedFireButton();  // mini-gun off: nothing
  a.t.frames(3);
  EXPECT_EQ(live(a.t, "Bullet"), 0u);
  a.weapon->ReleasedFireButton();
  EXPECT_EQ(a.t.log().count("released"), 1u);

  // The order matters: a press made while the mini-gun is off starts no stream, as the first part
  // of the test showed.
  a.weapon->MiniGun();
  a.weapon->PressedFireButton();
  // A held button gives one bullet a frame, so four frames make four bullets.
  a.t.frames(4);
  EXPECT_EQ(live(a.t, "Bullet"), 4u);
  Ref<SceneObject> bullet = a.t->find("Bullet");
  EXPECT_NEAR(glm::length(bullet->getComponent<RigidBody>()->velocity), 70.0f, 1e-4f);
  EXPECT_EQ(live(a.t, "MissileSound"), 0u);
  EXPECT_EQ(a.t.log().count("over"), 0u);

  // The 0.1 s budget runs out while the button is held: the stream goes on until release.
  a.t.frames(6);
  // Ten frames, about 0.167 s, have passed since MiniGun(), beyond the 0.1 s budget. The end is
  // logged once, not again on each later frame.
  EXPECT_EQ(a.t.log().count("over"), 1u);
  EXPECT_FALSE(a.weapon->isMiniGun);
  a.t.frames(5);
  // 4 + 6 + 5 frames held give 15 bullets, five of them after the mini-gun was already off.
  EXPECT_EQ(live(a.t, "Bullet"), 15u);
  a.weapon->ReleasedFireButton();
  EXPECT_EQ(a.t.log().count("released"), 2u);
  a.t.frames(3);
  EXPECT_EQ(live(a.t, "Bullet"), 15u);

  // A spent budget: the next MiniGun() lasts one frame step, which logs "over" again.
  a.weapon->MiniGun();
  a.t.frame();
  EXPECT_EQ(a.t.log().count("over"), 2u);
  EXPECT_FALSE(a.weapon->isMiniGun);
  a.weapon->PressedFireButton();
  a.t.frames(2);
  EXPECT_EQ(live(a.t, "Bullet"), 15u);
}

TEST(ShootingControllerAndroid, MiniGunDelaysTheNextMissile) {
  Touch a;
  a.t.frame();
  a.weapon->MiniGun();
  // Switching the mini-gun on sets the missile wait to miniGunFireRate, 2 s here. At 1.9 s the
  // usual 0.5 s would be long over, so a missile now would mean the longer wait was ignored.
  a.t.runFor(1.9);
  a.weapon->PlayerShoot();
  EXPECT_EQ(live(a.t, "Missile"), 0u);
  // The extra frame carries the total past 2 s in spite of rounding.
  a.t.runFor(0.1 + kFrame);
  a.weapon->PlayerShoot();
  EXPECT_EQ(live(a.t, "Missile"), 1u);
}

// A pause or the end of the game stops the clock; a press then (a key, a click on the pause
// screen, a finger still on the fire button) launches nothing, and play goes on as before.
TEST(Weapons, NothingIsLaunchedWhileTheClockIsStopped) {
  {
    SCOPED_TRACE("touch");
    Touch a;
    a.t.frame();
    a.t.world().clock().timeScale = 0.0f;
    a.weapon->PlayerShoot();
    EXPECT_EQ(live(a.t, "Missile"), 0u);
    EXPECT_EQ(live(a.t, "MissileSound"), 0u);
    a.weapon->MiniGun();  // its one budget would run from the resume on
    EXPECT_FALSE(a.weapon->isMiniGun);
    a.t.world().clock().timeScale = 1.0f;
    // Fires with no frame in between, so the refused press did not start the fire timer.
    a.weapon->PlayerShoot();
    EXPECT_EQ(live(a.t, "Missile"), 1u);

    // A budget this long outlasts the few running frames, so the mini-gun does not run out during
    // the pause check.
    a.weapon->miniGunTimeLeft = 10.0f;
    a.weapon->MiniGun();
    a.weapon->PressedFireButton();
    a.t.frames(2);
    EXPECT_EQ(live(a.t, "Bullet"), 2u);
    a.t.world().clock().timeScale = 0.0f;  // held through the pause
    a.t.frames(120);
    EXPECT_EQ(live(a.t, "Bullet"), 2u);
    a.t.world().clock().timeScale = 1.0f;
    a.t.frames(2);
    EXPECT_EQ(live(a.t, "Bullet"), 4u);
  }
  {
    SCOPED_TRACE("desktop");
    Armed<ShootingController> a("Main");
    a.t.frame();
    a.t.world().clock().timeScale = 0.0f;
    a.t.tap(Key::Space);
    a.t->input().setMouseButton(0, true);
    a.t.frame();
    a.t->input().setMouseButton(0, false);
    EXPECT_EQ(live(a.t, "Missile"), 0u);
    a.t.world().clock().timeScale = 1.0f;
    a.t.tap(Key::Space);
    // Exactly one missile: neither the key nor the mouse press made during the pause was kept for
    // later.
    EXPECT_EQ(live(a.t, "Missile"), 1u);
  }
  {
    SCOPED_TRACE("split screen");
    Armed<SplitShootingController> a("SplitScreen");
    a.weapon->playerOne = true;
    a.t.frame();
    a.t.world().clock().timeScale = 0.0f;
    a.t.press(Key::Space);
    a.t.frames(60);
    EXPECT_EQ(live(a.t, "Missile"), 0u);
    a.t.world().clock().timeScale = 1.0f;
    // This weapon reads the held key, so a key pressed during the pause and still down fires on
    // the first running frame.
    a.t.frame();
    EXPECT_EQ(live(a.t, "Missile"), 1u);
  }
}

TEST(ShootingController, OnePressOneMissileAndPressesDuringTheTimerAreLost) {
  Armed<ShootingController> a("Main");
  a.t.frame();
  a.t.press(Key::Space);
  // One second is two fire rates, so a weapon that read the held key would have fired again.
  a.t.frames(60);  // held for a second: one missile
  EXPECT_EQ(live(a.t, "Missile"), 1u);
  EXPECT_EQ(live(a.t, "MissileSound"), 1u);
  a.t.release(Key::Space);
  a.t.frame();

  a.t.tap(Key::Space);
  EXPECT_EQ(live(a.t, "Missile"), 2u);
  a.t.frames(5);
  a.t.tap(Key::Space);  // the timer still runs: lost, and not kept for later
  // Gives the timer ample time to run out, when a remembered press would show up as a third
  // missile.
  a.t.frames(60);
  EXPECT_EQ(live(a.t, "Missile"), 2u);

  a.t->input().setMouseButton(0, true);
  a.t.frame();
  a.t->input().setMouseButton(0, false);
  EXPECT_EQ(live(a.t, "Missile"), 3u);
}

TEST(SplitShootingController, HeldKeyFiresEveryFireRate) {
  struct Case {
    bool playerOne;
    Key key;
    Key otherKey;
  };
  for (const Case& c : {Case{true, Key::Space, Key::Comma}, Case{false, Key::Comma, Key::Space}}) {
    SCOPED_TRACE(c.playerOne ? "player one" : "player two");
    Armed<SplitShootingController> a("SplitScreen");
    a.weapon->playerOne = c.playerOne;
    a.t.frame();
    // Holds the other player's key first, to show that it does not fire this weapon.
    a.t.press(c.otherKey);
    a.t.frames(30);
    EXPECT_EQ(live(a.t, "Missile"), 0u);
    a.t.release(c.otherKey);

    a.t.press(c.key);
    // Stops midway between the shot at 1.0 s and the one due at 1.5 s, so rounding in the frame
    // times cannot change the count.
    a.t.runFor(1.25);  // fires at once, at 0.5 and at 1.0
    EXPECT_EQ(live(a.t, "Missile"), 3u);
    Ref<SceneObject> missile = a.t->find("Missile");
    EXPECT_NEAR(glm::length(missile->getComponent<RigidBody>()->velocity), 70.0f, 1e-4f);
  }
}

TEST(MiniGunGrowth, StretchesOnceAtItsFirstFrame) {
  TestWorld t;
  Ref<SceneObject> beam;
  t.build([&](World& w) {
    SceneObject& o = w.createObject("MiniGunBeam");
    o.addComponent<MiniGunGrowth>();
    beam = Ref<SceneObject>(o);
  });
  t.world().clock().timeScale = 0.0f;  // per frame, not per second
  t.frame();
  glm::vec3 scale = beam->transform().localScale;
  EXPECT_FLOAT_EQ(scale.x, 5.0f);
  EXPECT_FLOAT_EQ(scale.y, 103.77f);
  EXPECT_FLOAT_EQ(scale.z, 7.0f);
  // Further frames must leave the length as it is; a stretch applied on every frame would show
  // here.
  t.frames(5);
  EXPECT_FLOAT_EQ(beam->transform().localScale.y, 103.77f);
}

}  // namespace
