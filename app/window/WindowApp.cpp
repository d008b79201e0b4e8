/*
 * Runs the game in a window from opening to exit code. Each pass of the loop polls events,
 * measures the time since the last pass, steps the session, draws, and then shows the picture. It
 * ends on a closed window, a quit or the frame limit. After that come a screenshot if one is still
 * owed, the profile and the session's finish.
 */
#include "app/window/WindowApp.h"

#include <SDL.h>

#include <iostream>

#include "app/core/Session.h"
#include "app/window/GameWindow.h"

int runWindow(Session& session) {
  const Options& options = session.options();
  World& world = session.world();
  GameWindow window;
  std::string error;
  if (!window.open(WindowConfig{}, error)) {
    std::cerr << "skyshell: " << error << "; for the headless checks run: skyshell --headless --frames 600"
              << std::endl;
    session.finish();
    return 1;
  }

  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  // Needs both a frame limit and a screenshot path; otherwise frames follow the clock.
  const bool fixedSteps = options.frames && !options.screenshotPath.empty();
  bool screenshotTaken = false;
  int exitCode = 0;
  while (true) {
    // Tested before any work, so a limit of 0 plays no frame, though a requested screenshot is
    // still drawn after the loop.
    if (options.frames && session.framesRun() >= *options.frames) break;
    window.beginFrame();
    if (!window.pollEvents(world)) break;
    window.markPart(FramePart::Events);
    Uint64 now = SDL_GetPerformanceCounter();
    // Divided as double and narrowed last: 16,000,000 ticks at 1,000,000,000 a second give 0.016.
    auto realDelta = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    // A screenshot check runs on the fixed frame delta, so its picture does not depend on how
    // fast this machine draws.
    if (fixedSteps) realDelta = options.dt;
    window.beforeFrame(world);
    session.frame(realDelta);
    window.afterFrame(world, realDelta);
    window.render(world);
    // Worked out after the step but before present, since GL leaves the back buffer undefined once
    // it is swapped.
    bool lastFrame = world.quitRequested() || (options.frames && session.framesRun() >= *options.frames);
    if (lastFrame && !options.screenshotPath.empty()) {
      if (!window.saveScreenshot(options.screenshotPath, error)) {
        std::cerr << "skyshell: " << error << std::endl;
        exitCode = 1;
      }
      // Set even when saving failed, so the save is not tried again below.
      screenshotTaken = true;
    }
    window.present();
    if (world.quitRequested()) break;
  }
  // Closed by the player: the picture is of the world as it was left.
  if (!screenshotTaken && !options.screenshotPath.empty()) {
    window.render(world);
    if (!window.saveScreenshot(options.screenshotPath, error)) {
      std::cerr << "skyshell: " << error << std::endl;
      exitCode = 1;
    }
  }
  if (window.profiling())
    std::cerr << "skyshell: frame profile (ms, after 120 start-up frames), "
              << FrameProfile::describe(window.profile().summary(120)) << "; scene passes (all frames):";
  if (window.profiling()) {
    if (window.renderer().meanPassMilliseconds(Renderer::OpaquePass) == 0.0)
      std::cerr << " (SKYSHELL_PROFILE=2)";
    for (int pass = 0; pass < Renderer::PassCount; ++pass)
      std::cerr << " " << Renderer::passName(pass) << " " << window.renderer().meanPassMilliseconds(pass);
    std::cerr << std::endl;
  }
  // A failure here can only raise the exit code; an earlier screenshot error stays 1.
  if (!session.finish()) exitCode = 1;
  return exitCode;
}
