#include "app/frontend/RenderScale.h"

#include <algorithm>
#include <cmath>

float RenderScale::frameTook(double milliseconds) {
  const bool isLong = milliseconds > kLongFrameMs;
  long_ += isLong ? 1 : 0;
  quickInARow_ = isLong ? 0 : quickInARow_ + 1;
  if (++frames_ >= kWindow) {
    // Most of a window long: a step down (a few long frames are a hitch, not a slow screen).
    if (long_ * 2 > frames_ && scale_ > kLowest) {
      scale_ = std::max(kLowest, std::round((scale_ - kStep) * 10.0f) / 10.0f);
      quickInARow_ = 0;
    }
    frames_ = long_ = 0;
  }
  if (quickInARow_ >= kQuickBeforeRaising && scale_ < 1.0f) {
    scale_ = std::min(1.0f, std::round((scale_ + kStep) * 10.0f) / 10.0f);
    quickInARow_ = 0;
  }
  return scale_;
}
