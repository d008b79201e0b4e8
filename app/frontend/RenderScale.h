#pragma once
// The share of the screen's pixels the 3D scene is drawn at, lowered on its own when frames run
// long and raised again once they have been quick for a while; the canvas (HUD, menus, text) is
// always drawn at the screen's own pixels. A phone's GPU fills a 3x screen slower than it can
// show it: fewer scene pixels keep the frame on time, and the text stays sharp.

class RenderScale {
 public:
  static constexpr float kLowest = 0.5f;
  static constexpr float kStep = 0.1f;
  // A frame that takes longer than this (ms, start to start) runs long: a 60 Hz display's frame
  // and some slack.
  static constexpr double kLongFrameMs = 20.0;
  // Judged over this many drawn frames; raised only after this many quick ones in a row.
  static constexpr int kWindow = 30;
  static constexpr int kQuickBeforeRaising = 300;

  // One drawn frame took this long; the scale to draw the next one at.
  float frameTook(double milliseconds);
  float scale() const { return scale_; }

 private:
  float scale_ = 1.0f;
  int frames_ = 0, long_ = 0, quickInARow_ = 0;
};
