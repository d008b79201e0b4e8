/*
 * Checks the bank that ship bodies take from the stick or the keys, and how it changes in a flip,
 * under a pause or once the game is over. TouchCraft and KeyCraft each build a small world holding
 * a craft, a child body with the tilt component and a pause screen. A test sets input or flags
 * first, then asks for the bank after the next frame, and each expected angle is reached within
 * that one frame. Input, flags and bank carry over between the checks of a test, so the order of
 * its steps matters.
 */
#include <gtest/gtest.h>

#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "support/TestWorld.h"

namespace {

// The bank the body shows, from its local rotation, in (-180, 180].
float bankOf(const Transform& body) {
  // An x of 315 becomes -45, the sign the expectations use for a lean to the right; 180 itself is
  // kept.
  float x = body.localEulerAngles().x;
  return x > 180.0f ? x - 360.0f : x;
}

// A craft whose body banks with the touch stick. The controller and the pause screen are
// switched off: the test sets their flags as the game would.
struct TouchCraft {
  explicit TouchCraft(const std::string& scene, bool menuBody = false) : t(scene) {
    t.build([&](World& w) {
      SceneObject& canvas = t.canvas();
      SceneObject& stick = w.createObject("Stick", &canvas.transform());
      stick.addComponent<RectTransform>().place({0.0f, 0.0f}, {200.0f, 200.0f}, {300.0f, 300.0f},
                                                {0.0f, 0.0f});
      stick.addComponent<Image>();
      SceneObject& knob = w.createObject("Knob", &stick.transform());
      knob.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f});
      knob.addComponent<Image>();
      joystick = &stick.addComponent<Joystick>();

      SceneObject& screen = w.createObject("PauseScreen");
      pause = &screen.addComponent<PauseManager>();
      pause->enabled = false;

      SceneObject& craft = w.createObject("Craft");
      craft.setTag("Player");
      controller = &craft.addComponent<PlayerControllerAndroid>();
      controller->enabled = false;
      SceneObject& model = w.createObject("Body", &craft.transform());
      tilt = &model.addComponent<ShipTiltAndroid>();
      // A menu body gets the stick alone. Its other two references stay unset, which the menu body
      // test relies on.
      tilt->menu = menuBody;
      if (!menuBody) {
        tilt->pauseManager = pause;
        tilt->playerControllerAndroid = controller;
      }
      tilt->androidJoystick = joystick;
      body = &model.transform();
    });
    // The first frame runs with the stick centred, before a test gives any input.
    t.frame();
  }

  // Holds the stick at the far right (1.5), the far left (-1.5) or releases it (0).
  void stick(int direction) {
    if (direction == 0) {
      joystick->OnPointerUp(PointerEvent{});
      return;
    }
    Rect r = joystick->object().getComponent<RectTransform>()->canvasRect();
    // Two widths from the centre is well past the edge, which lies half a width out, so the stick
    // sits at its limit whatever the canvas scale. The sign of direction picks the side.
    glm::vec2 point = r.centre() + glm::vec2(direction * r.width * 2.0f, 0.0f);
    joystick->OnDrag(PointerEvent{0, point, point, {0.0f, 0.0f}});
  }

  // Input and flags take effect in the frame run here, so they have to be set before the call.
  float bankAfterFrame() {
    t.frame();
    return bankOf(*body);
  }

  // The pointers below refer to objects built in this world. The build runs in the constructor's
  // body, after their null initialisers, so what it stores is kept.
  TestWorld t;
  Joystick* joystick = nullptr;
  PauseManager* pause = nullptr;
  PlayerControllerAndroid* controller = nullptr;
  ShipTiltAndroid* tilt = nullptr;
  Transform* body = nullptr;
};

TEST(ShipTiltAndroidTest, BanksWithTheStickAndHarderInAFlip) {
  TouchCraft craft("Race_Game_Android");
  EXPECT_NEAR(craft.bankAfterFrame(), 0.0f, 1e-3f);
  craft.stick(1);
  // At its limit of 1.5 the stick gives 45 degrees, which is 30 per unit, with right as negative.
  EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
  EXPECT_NEAR(craft.tilt->tmp.x, -45.0f, 1e-4f);
  craft.stick(-1);
  EXPECT_NEAR(craft.bankAfterFrame(), 45.0f, 1e-3f);

  craft.controller->turning = true;
  // In a flip the bank works out at 50 degrees per unit of stick: 1.5 x 50 = 75.
  EXPECT_NEAR(craft.bankAfterFrame(), 75.0f, 1e-3f);
  // By that rate a centred stick would give 0, yet the flip leans the body by 50, as a stick at 1
  // would.
  craft.stick(0);
  EXPECT_NEAR(craft.bankAfterFrame(), -50.0f, 1e-3f) << "a flip with the stick centred still leans right";
  craft.controller->turning = false;
  EXPECT_NEAR(craft.bankAfterFrame(), 0.0f, 1e-3f) << "back level in the first frame after the flip";
}

TEST(ShipTiltAndroidTest, HoldsItsBankWhilePausedOrOver) {
  // Either flag alone is enough to freeze the bank, so each is tried on a fresh craft.
  for (bool gameOver : {false, true}) {
    TouchCraft craft("Race_Game_Android");
    // This gives the body a bank worth holding: one that levelled out on a pause would show 0, and
    // one still following the stick 45.
    craft.stick(1);
    EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
    (gameOver ? craft.pause->gameOver : craft.pause->paused) = true;
    craft.stick(-1);
    EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
    craft.stick(0);
    EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
    EXPECT_NEAR(craft.tilt->tmp.x, -45.0f, 1e-4f);
  }
}

TEST(ShipTiltAndroidTest, KeepsFollowingTheStickWhenPausedMidFlip) {
  TouchCraft craft("Race_Game_Android");
  // The flip wins over the pause. Both flags are up before the stick moves, and the body still
  // takes the flip's angles, -75 and then -50.
  craft.controller->turning = true;
  craft.pause->paused = true;
  craft.stick(1);
  EXPECT_NEAR(craft.bankAfterFrame(), -75.0f, 1e-3f);
  craft.stick(0);
  EXPECT_NEAR(craft.bankAfterFrame(), -50.0f, 1e-3f);
}

TEST(ShipTiltAndroidTest, TheMenuSceneIgnoresThePauseScreen) {
  // The pause screen is wired as in the freeze test, and both flags are raised; the scene name is
  // what makes the difference.
  TouchCraft craft("Home");
  craft.pause->paused = true;
  craft.pause->gameOver = true;
  craft.stick(1);
  EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
}

TEST(ShipTiltAndroidTest, AMenuBodyReadsOnlyTheStick) {
  // No controller and no pause screen wired: neither is read.
  TouchCraft craft("Race_Game_Android", /*menuBody=*/true);
  craft.stick(-1);
  EXPECT_NEAR(craft.bankAfterFrame(), 45.0f, 1e-3f);
  // The unset references would be counted here if the body had tried to use them.
  EXPECT_EQ(craft.t->missingReferences(), 0u);
}

TEST(ShipTiltAndroidTest, ASwitchedOffBodyKeepsItsLastBank) {
  TouchCraft craft("Race_Game_Android");
  craft.stick(1);
  craft.bankAfterFrame();
  // Switching the tilt off stops the updates without levelling the body; left on, it would show 45
  // for the stick at the left.
  craft.tilt->enabled = false;
  craft.stick(-1);
  EXPECT_NEAR(craft.bankAfterFrame(), -45.0f, 1e-3f);
}

// Keyboard members: the raw axis gives -25 or +25, and -50 or +50 in a flip.
template <class Tilt, class Controller>
struct KeyCraft {
  // No frame runs here, because the field for the controller has a different name in each tilt
  // class: the test has to wire it before its first frame.
  KeyCraft() : t("Race_Game") {
    t.build([&](World& w) {
      pause = &w.createObject("PauseScreen").addComponent<PauseManager>();
      pause->enabled = false;
      SceneObject& craft = w.createObject("Craft");
      controller = &craft.addComponent<Controller>();
      controller->enabled = false;
      tilt = &w.createObject("Body", &craft.transform()).addComponent<Tilt>();
      tilt->pauseManager = pause;
    });
  }
  float bankAfterFrame() {
    t.frame();
    return bankOf(tilt->transform());
  }
  TestWorld t;
  PauseManager* pause = nullptr;
  Controller* controller = nullptr;
  Tilt* tilt = nullptr;
};

TEST(ShipTiltTest, BanksWithTheHorizontalKeys) {
  KeyCraft<ShipTilt, PlayerController> craft;
  craft.tilt->playerController = craft.controller;
  craft.t.frame();

  craft.t.press(Key::D);
  EXPECT_NEAR(craft.bankAfterFrame(), -25.0f, 1e-3f);
  craft.t.press(Key::A);
  EXPECT_NEAR(craft.bankAfterFrame(), 0.0f, 1e-3f) << "both keys held cancel out";
  craft.controller->turning = true;
  EXPECT_NEAR(craft.bankAfterFrame(), -50.0f, 1e-3f) << "no net input in a flip still leans right";
  // Only A is left down, so the flip now leans the body to the left.
  craft.t.release(Key::D);
  EXPECT_NEAR(craft.bankAfterFrame(), 50.0f, 1e-3f);

  // The flip ends before the pause is checked, which leaves its 50 degrees as the bank to hold.
  // With A released as well, a body that was not frozen would return to 0.
  craft.controller->turning = false;
  craft.pause->paused = true;
  craft.t.release(Key::A);
  EXPECT_NEAR(craft.bankAfterFrame(), 50.0f, 1e-3f) << "frozen while paused";
}

TEST(SplitShipTiltTest, EachPlayerBanksWithTheirOwnKeys) {
  struct Case {
    bool playerOne;
    Key right;
    Key otherPlayersRight;
  };
  for (Case c : {Case{true, Key::D, Key::Right}, Case{false, Key::Right, Key::D}}) {
    KeyCraft<SplitShipTilt, SplitPlayerController> craft;
    craft.controller->playerOne = c.playerOne;
    craft.tilt->splitPlayerController = craft.controller;
    craft.t.frame();

    // This key stays down to the end, so the -25 and -50 below also show that it adds nothing to
    // the player's own input.
    craft.t.press(c.otherPlayersRight);
    EXPECT_NEAR(craft.bankAfterFrame(), 0.0f, 1e-3f);
    craft.t.press(c.right);
    EXPECT_NEAR(craft.bankAfterFrame(), -25.0f, 1e-3f);
    craft.controller->turning = true;
    EXPECT_NEAR(craft.bankAfterFrame(), -50.0f, 1e-3f);
    craft.controller->turning = false;
    EXPECT_NEAR(craft.bankAfterFrame(), -25.0f, 1e-3f);
    craft.pause->gameOver = true;
    // With the player's own key up, a body still following input would level out to 0.
    craft.t.release(c.right);
    EXPECT_NEAR(craft.bankAfterFrame(), -25.0f, 1e-3f) << "frozen once the game is over";
  }
}

}  // namespace
