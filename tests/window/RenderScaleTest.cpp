#include <gtest/gtest.h>

#include "app/frontend/RenderScale.h"

namespace {

float after(RenderScale& scale, int frames, double ms) {
  for (int i = 0; i < frames; ++i) scale.frameTook(ms);
  return scale.scale();
}

// Slow frames lower the scene's pixels a step at a time down to half; a hitch does not; quick
// frames for a long while bring them back a step at a time.
TEST(RenderScale, StepsDownWhileFramesRunLongAndBackUpOnceTheyAreQuick) {
  RenderScale scale;
  EXPECT_FLOAT_EQ(after(scale, 600, 16.7), 1.0f) << "on time";
  for (int i = 0; i < 60; ++i) scale.frameTook(i % 10 == 0 ? 80.0 : 16.7);
  EXPECT_FLOAT_EQ(scale.scale(), 1.0f) << "a hitch now and then";
  EXPECT_FLOAT_EQ(after(scale, RenderScale::kWindow, 33.0), 0.9f);
  EXPECT_FLOAT_EQ(after(scale, RenderScale::kWindow * 3, 33.0), 0.6f);
  EXPECT_FLOAT_EQ(after(scale, RenderScale::kWindow * 10, 33.0), 0.5f) << "no lower than half";
  EXPECT_FLOAT_EQ(after(scale, RenderScale::kQuickBeforeRaising - 1, 12.0), 0.5f);
  EXPECT_FLOAT_EQ(after(scale, 1, 12.0), 0.6f);
  EXPECT_FLOAT_EQ(after(scale, RenderScale::kQuickBeforeRaising * 10, 12.0), 1.0f) << "no higher than whole";
}

}  // namespace
