#pragma once
// The game in a window, as the five calls every platform makes: prepare and init once, event for
// each input event, frame once a displayed frame, shutdown once. The desktop calls them from its
// loop, the browser from its callbacks. The frame's steps run in the order of one table, and
// the profiler beside them times each step; the pictures saved are the screenshots' own.

#include <optional>
#include <string>

#include "app/frontend/DrawPacing.h"
#include "app/frontend/Frontend.h"
#include "app/frontend/RenderScale.h"
#include "app/frontend/ReplayViewer.h"
#include "app/frontend/Screenshots.h"

class Session;

class WindowRun : public InputSink {
 public:
  WindowRun(Session& session, Platform& platform, FrontendConfig config);

  // Before the platform opens the window: the work that needs none begins.
  void prepare();
  // The front end on the platform's GL context. False with a message when it cannot draw.
  bool init(std::string& error);
  void event(const InputEvent& event) override;
  // One displayed frame. False once the run is over: the window closed, the game quit, or
  // --frames reached.
  bool frame();
  // The screenshot if still due, the profile summary, the session's finish. The exit code.
  int shutdown();

  Frontend& frontend() { return frontend_; }
  // The scene drawn at this share of the screen's pixels from now on, whatever the frames take
  // (a measurement at a known size); none: chosen on its own again (RenderScale).
  void fixRenderScale(std::optional<float> scale) {
    fixedScale_ = scale;
    frontend_.setRenderScale(scale.value_or(renderScale_.scale()));
  }
  Screenshots& screenshots() { return screenshots_; }

 private:
  // The steps of a frame, in order.
  void takeEvents();
  void stepWorld();
  void gatherScene();
  void drawScene();
  void drawCanvas();
  void present();
  struct Step {
    FramePart part;
    void (WindowRun::*run)();
  };
  static const Step kFrame[];

  bool lastFrame() const;

  Session& session_;
  Platform& platform_;
  FrontendConfig config_;
  Frontend frontend_;
  ReplayViewer viewer_;
  Screenshots screenshots_;
  FrameProfiler profiler_;
  StartProfile start_;
  double lastMilliseconds_ = -1.0;
  bool closed_ = false, over_ = false;
  bool drawLastOnly_ = false;  // SKYSHELL_DRAW_LAST=1 with --frames and --screenshot
  // Still screens drawn only when they change (DrawPacing), in a player's run.
  bool dueToDraw();
  struct Drawn {
    std::string scene;
    glm::ivec2 pixels{0};
    glm::vec3 eye{0.0f};
    glm::quat look{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
  };
  DrawPacing pacing_;
  RenderScale renderScale_;
  std::optional<float> fixedScale_;
  double lastDrawnAt_ = 0.0;
  Drawn drawn_;
  bool pacingOn_ = false, drawing_ = true, inputSinceDrawn_ = true;
  int exitCode_ = 0;
};
