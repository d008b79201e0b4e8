#include <gtest/gtest.h>

#include "FlightRig.h"

using namespace flightrig;

namespace {

struct StickScene {
  TestWorld t{"MainAndroid"};
  Stick stick;
  StickScene() {
    t.build([&](World&) { stick = makeStick(t); });
    t.frame();  // start steps bind the pointer handlers
  }
};

}  // namespace

TEST(Joystick, PointerEventsSetTheDeflectionAndTheKnob) {
  struct Case {
    const char* name;
    glm::vec2 press;
    bool dragFarRight;
    float horizontal;
    float vertical;
    glm::vec2 knob;
  };
  const float diagonal = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      // (1, 1) is longer than 1: normalised to about 0.707 each.
      {"top-right corner",
       stickPoint(1.0f, 1.0f),
       false,
       diagonal + 0.5f,
       diagonal + 0.5f,
       {diagonal * 400.0f / 3.0f, diagonal * 400.0f / 3.0f}},
      // Every drag of the press arrives, also outside the background.
      {"drag far right", stickPoint(0.0f, 0.0f), true, 1.5f, 0.0f, {400.0f / 3.0f, 0.0f}},
      {"tiny push right", stickPoint(0.01f, 0.0f), false, 0.51f, 0.0f, {0.01f * 400.0f / 3.0f, 0.0f}},
      {"pull down", stickPoint(0.0f, -0.4f), false, 0.0f, -0.4f, {0.0f, -0.4f * 400.0f / 3.0f}},
      {"left edge, full up",
       stickPoint(-0.6f, 0.8f),
       false,
       -1.1f,
       1.3f,
       {-0.6f * 400.0f / 3.0f, 0.8f * 400.0f / 3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StickScene s;
    s.t.pointerDown(0, c.press);
    s.t.frame();
    if (c.dragFarRight) {
      s.t.pointerMove(0, {1800.0f, c.press.y});
      s.t.frame();
    }
    EXPECT_NEAR(s.stick.joystick->Horizontal(), c.horizontal, 1e-4f);
    EXPECT_NEAR(s.stick.joystick->Vertical(), c.vertical, 1e-4f);
    EXPECT_NEAR(s.stick.knobRect().anchoredPosition.x, c.knob.x, 1e-2f);
    EXPECT_NEAR(s.stick.knobRect().anchoredPosition.y, c.knob.y, 1e-2f);
  }
}

TEST(Joystick, AtRestFallsBackToTheSmoothedAxes) {
  StickScene s;
  s.t.axis("Horizontal", 0.6f);
  s.t.axis("Vertical", -0.3f);
  s.t.runFor(1.0);

  // A finger on the centre (over the knob) gives no deflection.
  s.t.pointerDown(0, stickPoint(0.0f, 0.0f));
  s.t.frame();
  EXPECT_NEAR(s.stick.joystick->Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(s.stick.joystick->Vertical(), -0.3f, 1e-5f);

  EXPECT_EQ(s.stick.knobRect().anchoredPosition, glm::vec2(0.0f)) << "the finger holds the knob";

  // Pushed, then released: back to the axes, the knob showing them as a finger would.
  s.t.pointerMove(0, stickPoint(0.5f, 0.5f));
  s.t.frame();
  EXPECT_NEAR(s.stick.joystick->Horizontal(), 1.0f, 1e-5f);
  s.t.pointerUp(0, stickPoint(0.5f, 0.5f));
  s.t.frame();
  EXPECT_NEAR(s.stick.joystick->Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(s.stick.joystick->Vertical(), -0.3f, 1e-5f);
  EXPECT_NEAR(s.stick.knobRect().anchoredPosition.x, 0.6f * 400.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(s.stick.knobRect().anchoredPosition.y, -0.3f * 400.0f / 3.0f, 1e-3f);

  // Keys let go: the knob comes home with the axes.
  s.t.axis("Horizontal", 0.0f);
  s.t.axis("Vertical", 0.0f);
  s.t.runFor(1.0);
  EXPECT_EQ(s.stick.knobRect().anchoredPosition, glm::vec2(0.0f));
}

TEST(Joystick, AxesSmoothTowardTheirKeys) {
  StickScene s;
  s.t.press(Key::D);
  s.t.frames(6);  // 0.1 s at 3 units a second
  // Smoothed, not raw: part of the way to 1.
  EXPECT_GT(s.stick.joystick->Horizontal(), 0.1f);
  EXPECT_LT(s.stick.joystick->Horizontal(), 0.5f);
  EXPECT_NEAR(s.stick.joystick->Vertical(), 0.0f, 1e-6f);
}

// A background without width or height maps no point: the stick stays at rest instead of going
// to a deflection with no number in it.
TEST(Joystick, BackgroundWithoutAreaLeavesTheStickAtRest) {
  StickScene s;
  s.stick.background->getComponent<RectTransform>()->sizeDelta = {0.0f, 400.0f};
  s.t.pointerDown(0, kStickCorner + glm::vec2(0.0f, 390.0f));
  s.t.frame();
  EXPECT_EQ(s.stick.joystick->Horizontal(), 0.0f);
  EXPECT_EQ(s.stick.joystick->Vertical(), 0.0f);
  EXPECT_EQ(s.stick.knobRect().anchoredPosition, glm::vec2(0.0f));
}
