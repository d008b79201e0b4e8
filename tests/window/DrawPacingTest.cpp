/*
 * Feeds made-up frame times and screen states to a fresh DrawPacing for each case and checks how
 * many frames it calls due.
 */
#include <gtest/gtest.h>

#include "app/frontend/DrawPacing.h"

namespace {

// Frames at 60 a second for a second: how many of them a screen of each kind draws.
int drawnInASecond(bool stopped, bool menu, int changedEvery = 0) {
  DrawPacing pacing;
  int drawn = 0;
  for (int i = 0; i < 60; ++i) {
    DrawPacing::Frame frame;
    frame.nowMs = 1000.0 + i * 1000.0 / 60.0;
    frame.stopped = stopped;
    frame.menu = menu;
    // Zero means no changes, and testing it first avoids a modulo by zero. Frame 0 is never marked
    // changed, so 20 marks frames 20 and 40; with the first frame's draw that makes the 3 expected
    // below.
    frame.changed = changedEvery > 0 && i % changedEvery == 0 && i > 0;
    drawn += pacing.due(frame) ? 1 : 0;
  }
  return drawn;
}

TEST(DrawPacing, PlayDrawsEveryFrameStillScreensOnlyWhenTheyChangeOrAFewTimesASecond) {
  struct Case {
    const char* screen;
    bool stopped, menu;
    int changedEvery;
    int drawn;
  };
  const Case cases[] = {
      {"play", false, false, 0, 60},
      {"the menu's scene with its clock stopped", true, true, 0, 1},
      {"the pause screen", true, false, 0, 1},
      {"the pause screen with a button pressed now and then", true, false, 20, 3},
      {"the title menu", false, true, 0, 30},
      {"the title menu in a camera flight", false, true, 1, 60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawnInASecond(c.stopped, c.menu, c.changedEvery), c.drawn) << c.screen;
}

}  // namespace
