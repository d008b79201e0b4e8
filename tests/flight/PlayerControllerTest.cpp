/*
 * Drives the keyboard-steered craft controllers through a simulated world and checks their flips,
 * cooldowns, boost, field of view and turn rates. A scene template builds camera, craft and step
 * counter, lets the test adjust the controller, then runs one frame before handing over. From
 * there a test presses keys, advances frames and reads back the controller, the heading and the
 * camera. Generic lambdas repeat one check over scenes of different controller types; the last
 * test builds its own world because it needs the clock stopped first.
 */
#include <gtest/gtest.h>

#include "FlightRig.h"

using namespace flightrig;

namespace {

template <class Controller>
struct KeyboardScene {
  TestWorld t{"Main"};
  Craft<Controller> craft;
  Camera* camera = nullptr;
  StepCounter* counter = nullptr;

  template <class Setup>
  explicit KeyboardScene(Setup setup) {
    t.build([&](World& w) {
      camera = &makeMainCamera(w);
      craft = makeCraft<Controller>(w);
      // Runs before the first frame, so values such as playerOne are in place when the controller
      // takes its first step.
      setup(*craft.controller);
      counter = &w.createObject("Counter").addComponent<StepCounter>();
    });
    t.frame();
  }
  KeyboardScene() : KeyboardScene([](Controller&) {}) {}
  Controller& pc() { return *craft.controller; }
};

// Holds a key and counts the flips that begin while it stays down.
template <class Controller>
int flipsWhileHeld(KeyboardScene<Controller>& s, Key key, double seconds) {
  s.t.press(key);
  int flips = 0;
  // Taken from the current state, so a flip already under way when the key goes down is not
  // counted as a new one.
  bool was = s.pc().turning;
  // Unscaled time lets the loop end even if the game clock is slowed or stopped.
  double start = s.t->clock().unscaledTime();
  while (s.t->clock().unscaledTime() - start < seconds) {
    s.t.frame();
    if (s.pc().turning && !was) ++flips;
    was = s.pc().turning;
  }
  s.t.release(key);
  return flips;
}

}  // namespace

TEST(PlayerController, HeldFlipKeyStartsOneFlipAndPressesDuringTheCooldownAreIgnored) {
  // With no steering speed, the flip is the only thing that can change the heading.
  KeyboardScene<PlayerController> s([](PlayerController& pc) { pc.rotationSpeed = 0.0f; });
  EXPECT_EQ(flipsWhileHeld(s, Key::F, 6.0), 1);
  // Flip straight ahead: half a turn to the right.
  EXPECT_NEAR(std::fabs(s.craft.heading()), 180.0f, 3.1f);

  KeyboardScene<PlayerController> again([](PlayerController& pc) { pc.rotationSpeed = 0.0f; });
  again.t.tap(Key::F);
  // Long enough for the one-second flip to end, yet well inside the two-second cooldown.
  again.t.runFor(1.2);
  ASSERT_FALSE(again.pc().turning);
  float heading = again.craft.heading();
  again.t.tap(Key::F);
  again.t.frame();
  EXPECT_FALSE(again.pc().turning);
  EXPECT_NEAR(again.craft.heading(), heading, 1e-3f);
}

// The flip key pressed on the pause screen, or held through it: no flip when play goes on.
TEST(KeyboardControllers, AFlipAskedForWhilePausedIsDropped) {
  auto pausedFlip = [](auto& s, Key key) {
    s.t->clock().timeScale = 0.0f;
    s.t.press(key);
    s.t.frames(10);
    s.t.release(key);
    // The release gets its own frame while still paused, so play does not resume with the key
    // down, which would be a fresh request.
    s.t.frame();
    s.t->clock().timeScale = 1.0f;
    const float heading = s.craft.heading();
    s.t.runFor(1.5);
    EXPECT_FALSE(s.pc().turning);
    // A flip lasts only a second, so turning could be false again by now; the unchanged heading
    // shows that none ran.
    EXPECT_NEAR(s.craft.heading(), heading, 1e-3f);
    s.t.tap(key);  // and the key works again once play goes on
    EXPECT_TRUE(s.pc().turning);
  };
  {
    SCOPED_TRACE("desktop");
    KeyboardScene<PlayerController> s([](PlayerController& pc) { pc.rotationSpeed = 0.0f; });
    pausedFlip(s, Key::F);
  }
  {
    SCOPED_TRACE("split screen");
    KeyboardScene<SplitPlayerController> s([](SplitPlayerController& pc) {
      pc.playerOne = true;
      pc.rotationSpeed = 0.0f;
    });
    pausedFlip(s, Key::F);
  }
}

TEST(SplitPlayerController, HeldFlipKeyFlipsAgainAfterEachCooldown) {
  for (bool playerOne : {true, false}) {
    SCOPED_TRACE(playerOne ? "player one" : "player two");
    KeyboardScene<SplitPlayerController> s([&](SplitPlayerController& pc) {
      pc.playerOne = playerOne;
      pc.rotationSpeed = 0.0f;
    });
    // Each round: a second of flip, then two of cooldown.
    EXPECT_EQ(flipsWhileHeld(s, playerOne ? Key::F : Key::Period, 9.5), 4);
    // The other player's flip key does nothing to this craft.
    EXPECT_EQ(flipsWhileHeld(s, playerOne ? Key::Period : Key::F, 4.0), 0);
  }
}

TEST(KeyboardControllers, BoostNeedsFuelAndTheBoostKeyHeld) {
  struct Case {
    const char* name;
    Key boostKey;
    Key speedKey;
    float fuel;
    float speed;
    float fieldOfViewTarget;
  };
  // Idle speed is 5, the speed key gives 10 and a fuelled boost 15. With an empty tank the boost
  // key adds nothing, leaving the speed key's 10 and 65.
  const Case cases[] = {
      {"desktop, empty", Key::LeftShift, Key::W, 0.0f, 10.0f, 65.0f},
      {"desktop, fuel", Key::LeftShift, Key::W, 50.0f, 15.0f, 70.0f},
      {"player one, empty", Key::LeftShift, Key::W, 0.0f, 10.0f, 65.0f},
      {"player two, empty", Key::Slash, Key::Up, 0.0f, 10.0f, 65.0f},
      {"player two, fuel", Key::Slash, Key::Up, 50.0f, 15.0f, 70.0f},
      {"player two, speed key only", Key::None, Key::Up, 50.0f, 10.0f, 65.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    bool split = std::string(c.name).rfind("player", 0) == 0;
    bool playerOne = std::string(c.name).rfind("player one", 0) == 0;
    auto check = [&](auto& s) {
      s.pc().boostFuel = c.fuel;
      if (c.boostKey != Key::None) s.t.press(c.boostKey);
      s.t.press(c.speedKey);
      s.t.frame(0.2f);  // the eased field of view arrives at once
      EXPECT_EQ(s.pc().speed, c.speed);
      EXPECT_NEAR(s.camera->fieldOfView, c.fieldOfViewTarget, 1e-4f);
      // Only the boosted rows burn fuel: 5 a second for 0.2 s takes 50 down to 49.
      float drained = c.speed == 15.0f ? 5.0f * 0.2f : 0.0f;
      EXPECT_NEAR(s.pc().boostFuel, c.fuel - drained, 1e-4f);
      s.t.release(c.speedKey);
      if (c.boostKey != Key::None) s.t.release(c.boostKey);
      s.t.frame();
      EXPECT_EQ(s.pc().speed, 5.0f);
    };
    if (split) {
      KeyboardScene<SplitPlayerController> s([&](SplitPlayerController& pc) { pc.playerOne = playerOne; });
      check(s);
    } else {
      KeyboardScene<PlayerController> s;
      check(s);
    }
  }
}

// The order shows in the result: cutting to 100 and then draining leaves just under 100, while
// draining first would leave exactly 100.
TEST(KeyboardControllers, FuelAboveFullIsCutBeforeTheFrame) {
  KeyboardScene<PlayerController> s;
  s.pc().AddBoost(30.0f);
  s.t.press(Key::LeftShift);
  s.t.frame();
  EXPECT_FLOAT_EQ(s.pc().boostFuel, 100.0f - 5.0f * kFrame);
}

TEST(KeyboardControllers, TurnRatesWithATurnKeyHeld) {
  struct Case {
    const char* name;
    Key key;
    float degreesPerSecond;
  };
  const Case cases[] = {
      {"desktop", Key::D, 50.0f}, {"desktop left", Key::A, -50.0f}, {"simplified", Key::D, 10.0f},
      {"menu", Key::D, 50.0f},    {"split one", Key::D, 50.0f},     {"split two", Key::Left, -50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = [&](auto& s) {
      s.t.press(c.key);
      // One frame with the key down passes before measuring, so the turn is already under way at
      // the starting heading.
      s.t.frame(kStep);
      float start = s.craft.heading();
      int before = s.counter->steps;
      s.t.frames(40, kStep);
      // The expected angle uses the physics steps that really ran, since a frame need not match
      // exactly one step.
      int steps = s.counter->steps - before;
      EXPECT_NEAR(wrapped(s.craft.heading() - start), c.degreesPerSecond * kStep * steps, 0.05f);
    };
    std::string name = c.name;
    if (name.rfind("desktop", 0) == 0) {
      KeyboardScene<PlayerController> s;
      check(s);
    } else if (name == "simplified") {
      KeyboardScene<PlayerControllerSimplify> s;
      check(s);
    } else if (name == "menu") {
      KeyboardScene<PlayerControllerMenu> s([](PlayerControllerMenu& pc) { pc.speed = 3.0f; });
      check(s);
    } else {
      KeyboardScene<SplitPlayerController> s(
          [&](SplitPlayerController& pc) { pc.playerOne = name == "split one"; });
      check(s);
    }
  }
}

TEST(PlayerControllerSimplify, SetsTheFieldOfViewAtOnceAndHasNoFlip) {
  KeyboardScene<PlayerControllerSimplify> s;
  s.t.press(Key::W);
  s.t.press(Key::F);
  s.t.frame();
  EXPECT_EQ(s.pc().speed, 10.0f);
  // Exact after a single frame; an eased view would have covered only part of the way from 60.
  EXPECT_EQ(s.camera->fieldOfView, 65.0f);
  s.t.press(Key::LeftShift);
  s.t.frame();
  EXPECT_EQ(s.camera->fieldOfView, 70.0f);
  EXPECT_FLOAT_EQ(s.pc().boostFuel, 100.0f - 5.0f * kFrame);
  // F has been down for both frames, and a flip would have turned the craft by about 3 degrees in
  // each.
  EXPECT_NEAR(s.craft.heading(), 0.0f, 1e-4f);
}

TEST(PlayerControllerMenu, TurnsOnTheSpotAtSpeedZeroAndRestartsTheClock) {
  TestWorld t{"Home", 0};
  // Stopped before the craft exists, so the 1.0 read after the first frame comes from the
  // controller.
  t->clock().timeScale = 0.0f;
  Craft<PlayerControllerMenu> craft;
  t.build([&](World& w) { craft = makeCraft<PlayerControllerMenu>(w, {0.0f, 50.0f, 0.0f}); });
  t.press(Key::D);
  t.frame();
  EXPECT_EQ(t->clock().timeScale, 1.0f);
  t.runFor(1.0);

  EXPECT_NEAR(glm::length(craft.object->transform().position() - glm::vec3(0.0f, 50.0f, 0.0f)), 0.0f, 1e-5f);
  // About 50 degrees are due after a second at 50 a second; 40 leaves room for the first steps.
  EXPECT_GT(craft.heading(), 40.0f);
}
