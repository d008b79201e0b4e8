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
  if (!platform.open(WindowConfig{}, error) || !run.init(error)) {
    std::cerr << "skyshell: " << error << "; for the headless checks run: skyshell --headless --frames 600"
              << std::endl;
    session.finish();
    return 1;
  }
  while (run.frame()) {
  }
  return run.shutdown();
}
