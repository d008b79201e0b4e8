// skyshell: the window game, or headless frame-by-frame runs for tests and scripted checks.
// In a window build it is two programs from this one source: skyshell without the window's
// libraries, which hands window runs to the window program, the same one with the window.

#include <exception>
#include <iostream>
#include <variant>

#include "app/core/CrashLog.h"
#include "app/core/Options.h"
#include "app/core/Session.h"
#include "app/core/StopSignals.h"

#if defined(SKYSHELL_HAS_WINDOW) && __has_include("app/desktop/DesktopRun.h")
#include "app/desktop/DesktopRun.h"
#define SKYSHELL_RUN_WINDOW 1
#elif defined(SKYSHELL_WINDOW_PROGRAM)
// The headless program of a window build: window runs go to the window program.
#include "app/core/WindowProgram.h"
#endif

int main(int argc, char** argv) {
  CrashLog::install(argc, argv);
  auto parsed = parseOptions(argc, argv);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "skyshell: " << *error << std::endl;
    return 2;
  }
  Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  if (options.version) {
    std::cout << versionText() << std::endl;
    return 0;
  }
#if !defined(SKYSHELL_RUN_WINDOW) && defined(SKYSHELL_WINDOW_PROGRAM)
  if (!options.headless) return runWindowProgram(argv, SKYSHELL_WINDOW_PROGRAM);
#elif !defined(SKYSHELL_RUN_WINDOW)
  if (!options.headless) {
    std::cerr
        << "skyshell: this build has no window; for the headless checks run: skyshell --headless --frames 600"
        << std::endl;
    return 1;
  }
#endif

#ifdef SKYSHELL_RUN_WINDOW
  settleBuild(options, !options.headless);
#else
  settleBuild(options, false);
#endif
  catchStopSignals();
  try {
    Session session(options);
#ifdef SKYSHELL_RUN_WINDOW
    if (!options.headless) return runWindow(session);
#endif
    return runHeadless(session);
  } catch (const SessionError& error) {
    std::cerr << "skyshell: " << error.what() << std::endl;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "skyshell: error: " << error.what() << std::endl;
    return 1;
  }
}
