#include "app/frontend/WindowRun.h"

#include <cstdlib>
#include <iostream>

#include "app/core/Session.h"
#include "app/core/StopSignals.h"
#include "app/render/Gl.h"

// The order matters: input is taken before the world steps, the scene is gathered from the stepped
// world, and the canvas is drawn over the scene before the picture is shown.
const WindowRun::Step WindowRun::kFrame[] = {
    {FramePart::Events, &WindowRun::takeEvents},  {FramePart::World, &WindowRun::stepWorld},
    {FramePart::Gather, &WindowRun::gatherScene}, {FramePart::Scene, &WindowRun::drawScene},
    {FramePart::Ui, &WindowRun::drawCanvas},      {FramePart::Present, &WindowRun::present},
};

WindowRun::WindowRun(Session& session, Platform& platform, FrontendConfig config)
    : session_(session),
      platform_(platform),
      config_(std::move(config)),
      frontend_(platform),
      screenshots_(platform, session.options().screenshotPath),
      profiler_([&platform] { return platform.nowMilliseconds(); }, [] { glFinish(); }) {}

void WindowRun::prepare() {
  start_.mark("session");
  frontend_.prepare(config_);
}

bool WindowRun::init(std::string& error) {
  start_.mark("window");
  frontend_.markStart(&start_);
  if (!frontend_.init(config_, error)) return false;
  frontend_.setPictureBuild(session_.options().build);
  World& world = session_.world();
  session_.setNoticeSink([this](const std::string& line) { frontend_.notify(line); });
  screenshots_.setTeller([this](const std::string& line) { frontend_.notify(line); });
  world.input().controls().load(world.settings());
  world.device().setTouchScreen(
      platform_.touchScreen().value_or(session_.options().build == BuildKind::Touch));
  world.device().setQuitOffered(platform_.canQuit());
  world.device().setReplayListOffered(platform_.offersReplayList());
  profiler_.readEnvironment();
  frontend_.showProfile(&profiler_.profile());
  frontend_.setRendererTiming(profiler_.waitsForGpu());
  lastMilliseconds_ = platform_.nowMilliseconds();
  // SKYSHELL_DRAW_LAST=1: a screenshot check draws only the frame it saves (the gallery); the
  // world and the scene's effects still run every frame.
  const char* drawLast = std::getenv("SKYSHELL_DRAW_LAST");
  const Options& options = session_.options();
  drawLastOnly_ =
      drawLast && std::string(drawLast) == "1" && options.frames && !options.screenshotPath.empty();
  // A player's run spares the GPU on still screens; a run of so many frames (a check, a
  // benchmark) draws every one.
  pacingOn_ = !options.frames;
  return true;
}

void WindowRun::event(const InputEvent& event) {
  inputSinceDrawn_ = true;
  if (event.type == InputEvent::Type::Close) {
    closed_ = true;
    return;
  }
  if (event.type == InputEvent::Type::Key && event.key == Key::F12) {
    if (event.down) screenshots_.ask();
    return;
  }
  // The designer's key: the tuning files read again, the scene started again with them.
  if (event.type == InputEvent::Type::Key && event.key == Key::F5) {
    if (event.down) std::cerr << "skyshell: " << session_.reloadTuning() << std::endl;
    return;
  }
  bool leave = false;
  if (viewer_.event(session_, event, frontend_.mapping(), leave)) {
    // Leaving a replay watched from the menu goes back to it; a --replay run ends.
    if (leave && session_.watching())
      session_.stopWatching();
    else if (leave)
      closed_ = true;
    return;
  }
  frontend_.event(session_.world(), event);
}

// The drawing steps ask this after stepWorld, so a quit requested during this world frame already
// makes it the last.
bool WindowRun::lastFrame() const {
  const Options& options = session_.options();
  return session_.world().quitRequested() || (options.frames && session_.framesRun() >= *options.frames);
}

bool WindowRun::frame() {
  const Options& options = session_.options();
  // The assignment inside the return marks the run as over and gives false in one go.
  if (over_ || stopRequested() || (options.frames && session_.framesRun() >= *options.frames))
    return !(over_ = true);
  profiler_.beginFrame();
  // A Close that arrives in takeEvents ends the frame after that first step, so nothing is drawn
  // and endFrame is not reached.
  for (const Step& step : kFrame) {
    (this->*step.run)();
    profiler_.stepDone(step.part);
    // Closed by the player: no world frame follows the events that closed it.
    if (closed_) return !(over_ = true);
  }
  profiler_.endFrame();
  if (session_.framesRun() == 1) start_.mark("first frame");
  if (session_.world().quitRequested()) over_ = true;
  return !over_;
}

void WindowRun::takeEvents() { platform_.pumpEvents(*this); }

void WindowRun::stepWorld() {
  const Options& options = session_.options();
  const double now = platform_.nowMilliseconds();
  auto realDelta = static_cast<float>((now - lastMilliseconds_) / 1000.0);
  lastMilliseconds_ = now;
  // A screenshot check runs on the fixed frame delta, so its picture does not depend on how
  // fast this machine draws.
  if (options.frames && !options.screenshotPath.empty()) realDelta = options.dt;
  World& world = session_.world();
  // A replay keeps the canvas and insets it was recorded on: the layout and what a press hits
  // depend on them.
  const glm::vec2 canvas = world.ui().canvasSize();
  const auto insets = world.ui().screenInsets();
  frontend_.beforeWorld(world);
  if (session_.playback()) {
    world.ui().restoreCanvasSize(canvas);
    world.ui().restoreScreenInsets(insets);
  }
  session_.frame(realDelta);
  // Watching may have begun or ended in that frame: the sounds and the strip follow the world shown now.
  frontend_.afterWorld(session_.world(), realDelta);
  viewer_.update(session_, frontend_, realDelta);
}

void WindowRun::gatherScene() {
  World& world = session_.world();
  // The player's picture is of the game alone. A replay's HUD is laid out for the screen it is
  // watched on, above the replay's bar, only while it is painted: the game goes on on the canvas
  // and insets it was recorded on.
  const glm::vec2 recorded = world.ui().canvasSize();
  const auto recordedInsets = world.ui().screenInsets();
  if (session_.playback()) {
    world.ui().restoreCanvasSize(Canvas::sizeFor(frontend_.mapping().aspect()));
    EventSystem::ScreenInsets shown = recordedInsets.value_or(EventSystem::ScreenInsets{});
    if (!recordedInsets) {  // the margin a device that never said would have had
      const glm::vec2 size = world.ui().canvasSize();
      const Rect safe = Canvas::safeArea(size);
      shown.left = shown.right = safe.x / size.x;
    }
    shown.bottom = std::max(shown.bottom, frontend_.replayBarShare());
    world.ui().restoreScreenInsets(shown);
  }
  frontend_.paintCanvas(world, !screenshots_.asked());
  world.ui().restoreCanvasSize(recorded);
  world.ui().restoreScreenInsets(recordedInsets);
  const bool drewLast = drawing_;
  drawing_ = (!drawLastOnly_ || lastFrame()) && (!pacingOn_ || dueToDraw());
  // Frames drawn one after another tell how long a frame of play takes to show.
  const double now = platform_.nowMilliseconds();
  if (pacingOn_ && !fixedScale_ && drawing_ && drewLast && lastDrawnAt_ > 0.0)
    frontend_.setRenderScale(renderScale_.frameTook(now - lastDrawnAt_));
  if (drawing_) {
    lastDrawnAt_ = now;
    frontend_.gatherScene(world);
    // The race's ghost flies beside the player, drawn from its own world.
    if (World* ghost = session_.ghostWorld(); ghost && !session_.playback()) frontend_.addGhost(*ghost);
  }
}

bool WindowRun::dueToDraw() {
  World& world = session_.world();
  DrawPacing::Frame frame;
  frame.nowMs = platform_.nowMilliseconds();
  frame.stopped = world.clock().timeScale == 0.0f;
  frame.menu = world.activeSceneName() == scene_names::Home;
  Drawn now;
  now.scene = world.activeSceneName();
  now.pixels = platform_.framebufferSize();
  if (Ref<Camera> camera = world.mainCamera()) {
    now.eye = camera->transform().position();
    now.look = camera->transform().rotation();
    now.fieldOfView = camera->fieldOfView;
  }
  frame.changed = inputSinceDrawn_ || !frontend_.canvasAsDrawn() || now.scene != drawn_.scene ||
                  now.pixels != drawn_.pixels || now.eye != drawn_.eye || now.look != drawn_.look ||
                  now.fieldOfView != drawn_.fieldOfView;
  if (!pacing_.due(frame)) return false;
  drawn_ = now;
  inputSinceDrawn_ = false;
  return true;
}

void WindowRun::drawScene() {
  if (drawing_) frontend_.drawScene(session_.world());
}

void WindowRun::drawCanvas() {
  if (drawing_) frontend_.drawCanvas();
}

void WindowRun::present() {
  if (!drawing_) {
    // The last picture stays up; the platform waits as long as a shown frame would take.
    if (!drawLastOnly_) platform_.skipFrame();
    return;
  }
  screenshots_.beforePresent(lastFrame());
  platform_.present();
}

int WindowRun::shutdown() {
  // The front end goes with the window: later warnings reach the terminal alone.
  session_.setNoticeSink({});
  // Closed by the player: the picture is of the world as it was left.
  screenshots_.atEnd([this] { frontend_.render(session_.world()); });
  if (screenshots_.failed()) exitCode_ = 1;
  if (profiler_.printsSummary()) {
    const Renderer& renderer = frontend_.renderer();
    std::cerr << "skyshell: frame profile (ms, after 120 start-up frames), "
              << FrameProfile::describe(profiler_.profile().summary(120)) << "; scene passes (all frames):";
    if (renderer.meanPassMilliseconds(Renderer::OpaquePass) == 0.0) std::cerr << " (SKYSHELL_PROFILE=2)";
    for (int pass = 0; pass < Renderer::PassCount; ++pass)
      std::cerr << " " << Renderer::passName(pass) << " " << renderer.meanPassMilliseconds(pass);
    std::cerr << std::endl;
    std::cerr << "skyshell: start (ms from the launch):" << start_.describe() << std::endl;
  }
  if (!session_.finish()) exitCode_ = 1;
  return exitCode_;
}
