#include "app/desktop/DesktopRun.h"

#include <iostream>

#include "app/core/Session.h"
#include "app/desktop/SdlPlatform.h"
#include "app/desktop/UserFolders.h"
#include "app/frontend/WindowRun.h"

int runWindow(Session& session) {
  SdlPlatform platform;
  WindowRun run(session, platform, FrontendConfig{desktopFontFile(), true});
  run.setScreenshotFolder(screenshotFolder());
  std::string error;
  // A picture for a check is taken in the standard window, whatever the player left.
  const bool picture = !session.options().screenshotPath.empty();
  WindowConfig config;
  if (!picture) config.place = WindowPlace::read(session.settings());
  if (!platform.open(config, error) || !run.init(error)) {
    std::cerr << "skyshell: " << error << "; for the headless checks run: skyshell --headless --frames 600"
              << std::endl;
    session.finish();
    return 1;
  }
  while (run.frame()) {
  }
  if (!picture) platform.place().write(session.settings());
  return run.shutdown();
}
