#pragma once
// Whether a displayed frame is drawn. In play, every frame. On a still screen (the game clock
// stopped: the pause screen, game over) only when something on it changed, and once a second
// besides for the effects that still age there (on a phone's software or small GPU a full frame
// costs a tenth of a second of work, so a few a second would cost a third of play's); on the
// title menu, whose backdrop moves slowly, when something changed (a camera flight, the canvas)
// and otherwise at half rate. A frame not drawn keeps the last picture on the screen.

class DrawPacing {
 public:
  static constexpr double kStillIntervalMs = 1000.0;
  static constexpr double kMenuIntervalMs = 1000.0 / 30.0;

  struct Frame {
    double nowMs = 0.0;
    bool stopped = false;  // the game clock's time scale is 0
    bool menu = false;     // the title menu's scene
    // Since the last drawn frame: input, the canvas, the camera, the screen's size or the scene.
    bool changed = false;
  };
  // True when this frame is to be drawn; the frame then counts as the last drawn.
  bool due(const Frame& frame);

 private:
  double lastDrawnMs_ = 0.0;
  bool drawnOnce_ = false;
};
