#include <gtest/gtest.h>

#include "FlightRig.h"

using namespace flightrig;

namespace {

struct TouchScene {
  TestWorld t{"MainAndroid"};
  Stick stick;
  Craft<PlayerControllerAndroid> craft;
  Camera* camera = nullptr;
  StepCounter* counter = nullptr;

  explicit TouchScene(float rotationSpeed = 50.0f, float moveSpeed = 10.0f) {
    t.build([&](World& w) {
      camera = &makeMainCamera(w);
      stick = makeStick(t);
      craft = makeCraft<PlayerControllerAndroid>(w);
      craft.controller->androidJoystick = *stick.joystick;
      craft.controller->rotationSpeed = rotationSpeed;
      craft.controller->moveSpeed = moveSpeed;
      counter = &w.createObject("Counter").addComponent<StepCounter>();
    });
    t.frame();
  }
  PlayerControllerAndroid& pc() { return *craft.controller; }
  void hold(float x, float z) {
    t.pointerDown(0, stickPoint(x, z));
    t.frame();
  }
};

}  // namespace

TEST(PlayerControllerAndroid, StartStepSetsTheFlightState) {
  TouchScene s;
  EXPECT_EQ(s.pc().speed, 5.0f);
  EXPECT_EQ(s.pc().boostFuel, 100.0f);
  EXPECT_FALSE(s.pc().boosting);
  EXPECT_FALSE(s.pc().turning);
  EXPECT_EQ(s.pc().t, 0.0f);
}

TEST(PlayerControllerAndroid, FuelAboveFullIsCutToExactlyOneHundredBeforeTheDrain) {
  TouchScene s;
  s.pc().AddBoost(30.0f);
  EXPECT_EQ(s.pc().boostFuel, 130.0f);
  s.t.frame();
  EXPECT_EQ(s.pc().boostFuel, 100.0f);

  s.pc().AddBoost(30.0f);
  s.pc().Boost();
  s.t.frame();
  EXPECT_FLOAT_EQ(s.pc().boostFuel, 100.0f - 5.0f * kFrame);
}

TEST(PlayerControllerAndroid, LastBoostedFrameLeavesTheTankSlightlyNegative) {
  TouchScene s;
  s.pc().boostFuel = 0.05f;
  s.pc().Boost();
  s.t.frame();
  EXPECT_EQ(s.pc().speed, 15.0f);
  EXPECT_FLOAT_EQ(s.pc().boostFuel, 0.05f - 5.0f * kFrame);
  EXPECT_LT(s.pc().boostFuel, 0.0f);

  s.t.frame();
  EXPECT_EQ(s.pc().speed, 5.0f);
  EXPECT_FLOAT_EQ(s.pc().boostFuel, 0.05f - 5.0f * kFrame);
  // Still switched on: fuel from a kill starts the boost again by itself.
  EXPECT_TRUE(s.pc().boosting);
  s.pc().AddBoost(10.0f);
  s.t.frame();
  EXPECT_EQ(s.pc().speed, 15.0f);
}

TEST(PlayerControllerAndroid, BoostButtonToggles) {
  TouchScene s;
  s.pc().Boost();
  s.pc().Boost();
  s.t.frame();
  EXPECT_FALSE(s.pc().boosting);
  EXPECT_EQ(s.pc().speed, 5.0f);
  EXPECT_EQ(s.pc().boostFuel, 100.0f);
}

TEST(PlayerControllerAndroid, StickThrottleSetsTheSpeed) {
  struct Case {
    float z;
    float speed;
  };
  const Case cases[] = {
      {1.0f, 15.0f},    // full up: 1.5 x 10, as fast as the boost
      {0.001f, 5.01f},  // smallest push: just above idle
      {-0.4f, 5.0f},    // pulling down never slows below idle
      {0.5f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    TouchScene s;
    s.hold(0.0f, c.z);
    EXPECT_NEAR(s.pc().speed, c.speed, 1e-3f);
  }
}

TEST(PlayerControllerAndroid, FieldOfViewEasesTowardItsTarget) {
  struct Case {
    float dt;
    bool boost;
    float expected;
  };
  const Case cases[] = {
      {1.0f / 60.0f, true, 60.0f + 10.0f / 12.0f},  // a twelfth of the gap per frame
      {1.0f / 60.0f, false, 60.0f + 5.0f / 12.0f},  // stick up: 65
      {0.2f, true, 70.0f},                          // 5 frames a second: at once
      {0.25f, false, 65.0f},                        // factor clamped to 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    TouchScene s;
    if (c.boost)
      s.pc().Boost();
    else
      s.t.pointerDown(0, stickPoint(0.0f, 0.5f));
    s.t.frame(c.dt);
    EXPECT_NEAR(s.camera->fieldOfView, c.expected, 1e-3f);
  }
}

TEST(PlayerControllerAndroid, FliesAlongItsNoseEveryPhysicsStep) {
  TouchScene s;
  int before = s.counter->steps;
  glm::vec3 start = s.craft.object->transform().position();
  s.t.frames(30, kStep);
  int steps = s.counter->steps - before;
  EXPECT_NEAR(glm::length(s.craft.object->transform().position() - start), 5.0f * kStep * steps, 1e-3f);
  EXPECT_NEAR(s.craft.object->transform().position().z - start.z, 5.0f * kStep * steps, 1e-3f);
}

TEST(PlayerControllerAndroid, SteersFiftyDegreesPerSecondPerUnitOfStick) {
  struct Case {
    float x;
    float moveSpeed;
    float degreesPerSecond;
  };
  const Case cases[] = {
      {0.5f, 10.0f, 50.0f},    // Horizontal() 1.0
      {1.0f, 10.0f, 75.0f},    // 1.5
      {-0.5f, 10.0f, -50.0f},  // to the left
      {0.5f, 20.0f, 100.0f},   // the turn rate follows moveSpeed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " at moveSpeed " << c.moveSpeed);
    TouchScene s(50.0f, c.moveSpeed);
    s.hold(c.x, 0.0f);
    float start = s.craft.heading();
    int before = s.counter->steps;
    s.t.frames(25, kStep);
    int steps = s.counter->steps - before;
    EXPECT_NEAR(wrapped(s.craft.heading() - start), c.degreesPerSecond * kStep * steps, 0.05f);
  }
}

TEST(PlayerControllerAndroid, FlipTurnsAboutHalfRoundTimesTheStick) {
  struct Case {
    float x;  // stick deflection; 0 leaves Horizontal() at 0
    float m;
  };
  const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.5f}, {-0.5f, -1.0f}, {0.1f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    TouchScene s(0.0f);  // no physics steering: only the flip turns
    if (c.x != 0.0f) s.hold(c.x, 0.0f);
    s.pc().flip();
    int frames = 0;
    s.t.frame();
    while (s.pc().turning && frames < 200) {
      s.t.frame();
      ++frames;
    }
    EXPECT_NEAR(frames, 61, 1);
    EXPECT_GE(s.pc().t, 1.0f);
    // At most one frame's turn beyond 180 x m.
    EXPECT_NEAR(wrapped(s.craft.heading() - 180.0f * c.m), 0.0f, 180.0f * std::fabs(c.m) / 60.0f + 0.01f);
  }
}

TEST(PlayerControllerAndroid, FlipDuringTheCooldownIsRefused) {
  TouchScene s(0.0f);
  s.pc().flip();
  s.t.runFor(1.1);
  ASSERT_FALSE(s.pc().turning);
  float heading = s.craft.heading();

  s.t.frames(30);
  s.pc().flip();
  s.t.frame();
  EXPECT_FALSE(s.pc().turning);
  EXPECT_NEAR(s.craft.heading(), heading, 1e-3f);

  // Once tCool passes 2 seconds, the flip button works again.
  s.t.runFor(1.5);
  EXPECT_EQ(s.pc().t, 0.0f);
  s.pc().flip();
  s.t.frame();
  EXPECT_TRUE(s.pc().turning);
  EXPECT_GT(std::fabs(wrapped(s.craft.heading() - heading)), 1.0f);
}

TEST(PlayerControllerAndroid, FlipAndBoostButtonsPressedWhilePausedAreDropped) {
  TouchScene s(0.0f);
  s.t.frame();
  s.t->clock().timeScale = 0.0f;
  s.pc().flip();
  s.pc().Boost();
  EXPECT_FALSE(s.pc().boosting);
  s.t.frames(10);
  s.t->clock().timeScale = 1.0f;
  const float heading = s.craft.heading();
  s.t.runFor(1.5);
  EXPECT_FALSE(s.pc().turning);
  EXPECT_NEAR(s.craft.heading(), heading, 1e-3f);
  EXPECT_FALSE(s.pc().boosting);
  s.pc().Boost();
  EXPECT_TRUE(s.pc().boosting) << "and works again once play goes on";
}

TEST(PlayerControllerAndroid, NoSteeringDuringAFlip) {
  TouchScene s(50.0f);
  s.hold(0.5f, 0.0f);
  s.pc().flip();
  s.t.frame();
  // One frame of flip at m = 1: 3 degrees, no physics yaw on top.
  float before = s.craft.heading();
  s.t.frame(kStep);
  EXPECT_NEAR(wrapped(s.craft.heading() - before), 180.0f * kStep, 1e-2f);
}

TEST(PlayerControllerAndroid, NightLightFollowsTheDarkSide) {
  TouchScene s;
  SceneObject& dark = s.t->createObject("DarkSide");
  dark.setTag("darkSide");
  dark.transform().setPosition({0.0f, 0.0f, 5.0f});
  auto& volume = dark.addComponent<SphereCollider>();
  volume.radius = 2.0f;
  volume.isTrigger = true;
  SceneObject& other = s.t->createObject("Cloud");
  other.transform().setPosition({0.0f, 0.0f, -5.0f});
  auto& cloud = other.addComponent<SphereCollider>();
  cloud.radius = 2.0f;
  cloud.isTrigger = true;

  // At 5 units a second the craft reaches the volume after about 0.4 s and leaves after 1.2 s.
  s.t.runFor(0.8);
  EXPECT_TRUE(s.craft.light->activeSelf());
  s.t.runFor(1.0);
  EXPECT_FALSE(s.craft.light->activeSelf());

  // Other volumes change nothing; the triggers still arrive while the controller is off.
  s.pc().enabled = false;
  s.craft.object->transform().setPosition({0.0f, 0.0f, -5.0f});
  s.t.frames(5, kStep);
  EXPECT_FALSE(s.craft.light->activeSelf());
  s.craft.object->transform().setPosition({0.0f, 0.0f, 5.0f});
  s.t.frames(5, kStep);
  EXPECT_TRUE(s.craft.light->activeSelf());
}

// The cooldown clock is not reset when a flip begins: the wait after it is 2 s less what the
// clock held at the flip.
TEST(PlayerControllerAndroid, WaitAfterAFlipShortensByTheCooldownAlreadyRun) {
  TouchScene s(0.0f);
  s.t.runFor(1.5);
  float heldAtFlip = s.pc().tCool;
  ASSERT_GT(heldAtFlip, 1.4f);
  s.pc().flip();
  s.t.frame();
  EXPECT_EQ(s.pc().tCool, heldAtFlip);  // does not run during the flip
  while (s.pc().turning) s.t.frame();
  int frames = 0;
  while (s.pc().t != 0.0f && frames < 300) {
    s.t.frame();
    ++frames;
  }
  EXPECT_NEAR(frames * kFrame, 2.0f - heldAtFlip, 2.5f * kFrame);
}

// A stopped clock: nothing moves, drains or flips, though the frame step still sets its targets.
TEST(PlayerControllerAndroid, StandsStillWhileTheClockIsStopped) {
  TouchScene s;
  s.pc().Boost();
  s.pc().flip();
  s.t->clock().timeScale = 0.0f;
  glm::vec3 at = s.craft.object->transform().position();
  float heading = s.craft.heading();
  s.t.frames(30);
  EXPECT_EQ(s.pc().speed, 15.0f);
  EXPECT_EQ(s.pc().boostFuel, 100.0f);
  EXPECT_EQ(s.craft.object->transform().position(), at);
  EXPECT_EQ(s.craft.heading(), heading);
  EXPECT_EQ(s.pc().t, 0.0f);
  EXPECT_EQ(s.camera->fieldOfView, 60.0f);
}
