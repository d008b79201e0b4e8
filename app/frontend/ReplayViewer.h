#pragma once
// Watching a replay in the window: keys and clicks steer the playback instead of the game (pause,
// 0.5x to 8x, jumps by re-simulating from the start, a chase or free camera), and a strip along
// the bottom shows where it is.
//   Space pause   , and . slower and faster   Left and Right 10 s back and on   0-9 jump to 0-90%
//   C chase or free camera (free: W A S D turn round the planet, Q E nearer and farther)
//   Escape leave (back to the game, or the end of a --replay run)
// By touch: a tap on the bar jumps there, the top right corner leaves, a tap elsewhere pauses.

#include <memory>

#include "app/frontend/Frontend.h"
#include "app/frontend/InputEvents.h"

class Session;
class SceneObject;

class ReplayViewer {
 public:
  ReplayViewer();
  ~ReplayViewer();

  // True when the event went to the viewer (a replay is on screen); `leave` is set by Escape.
  bool event(Session& session, const InputEvent& event, const CanvasMapping& mapping, bool& leave);
  // Once a frame, after the world's step: the strip and the camera to draw through.
  void update(Session& session, Frontend& frontend, float realDelta);

  static constexpr float kSpeeds[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

 private:
  int speedIndex_ = 1;
  bool freeCamera_ = false;
  float yaw_ = 0.0f, pitch_ = 20.0f, distance_ = 140.0f;  // the free camera round the planet's centre
  bool held_[6] = {};                                     // W A S D Q E
  struct ViewWorld;
  std::unique_ptr<ViewWorld> view_;
};
