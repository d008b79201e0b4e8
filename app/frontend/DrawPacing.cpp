#include "app/frontend/DrawPacing.h"

bool DrawPacing::due(const Frame& frame) {
  bool draw = !drawnOnce_ || frame.changed || !(frame.stopped || frame.menu);
  if (!draw) {
    const double interval = frame.stopped ? kStillIntervalMs : kMenuIntervalMs;
    // Half a millisecond early is on time: frames come at the display's rate, not exactly.
    draw = frame.nowMs - lastDrawnMs_ >= interval - 0.5;
  }
  if (draw) {
    lastDrawnMs_ = frame.nowMs;
    drawnOnce_ = true;
  }
  return draw;
}
