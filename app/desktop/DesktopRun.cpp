/*
 * Plays a session in an SDL window: it chooses the window's configuration, opens the platform,
 * runs frames until run.frame() returns false, then shuts down. The window's place goes into the
 * settings store before shutdown, so a save made there can include it.
 */
#include "app/desktop/DesktopRun.h"

#include <iostream>

#include "app/core/Session.h"
#include "app/desktop/SdlPlatform.h"
#include "app/desktop/UserFolders.h"
#include "app/frontend/WindowRun.h"
#include "names/OptionKeys.h"

int runWindow(Session& session) {
  SdlPlatform platform;
  WindowRun run(session, platform,
                FrontendConfig{desktopFontFile(), true, desktopDisplayFontFile(), desktopIconFontFile()});
  run.screenshots().setFolder(screenshotFolder());
  std::string error;
  // A picture for a check is taken in the standard window, whatever the player left, or in the
  // size asked for.
  const Options& options = session.options();
  // With a screenshot or a given size, the stored place is neither read here nor overwritten at
  // the end.
  const bool asLeft = options.screenshotPath.empty() && options.windowWidth == 0;
  WindowConfig config;
  if (asLeft) config.place = WindowPlace::read(session.settings());
  config.fitToDisplay = asLeft;
  config.vsync = option_keys::isOn(session.settings(), option_keys::vsync);
  config.holdToDisplayRate = !options.frames;
  if (options.windowWidth > 0) {
    config.place.width = options.windowWidth;
    config.place.height = options.windowHeight;
  }
  run.prepare();
  if (!platform.open(config, error) || !run.init(error)) {
    std::cerr << "skyshell: " << error << "; for the headless checks run: skyshell --headless --frames 600"
              << std::endl;
    // This path skips run.shutdown(), so the session is finished here to save the settings.
    session.finish();
    return 1;
  }
  while (run.frame()) {
  }
  if (asLeft) platform.place().write(session.settings());
  return run.shutdown();
}
