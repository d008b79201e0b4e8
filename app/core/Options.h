#pragma once
// The program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "names/Build.h"

struct Options {
  BuildKind build = BuildKind::Touch;
  bool buildNamed = false;  // --build was given; else settleBuild chooses
  std::string scene;        // name or build index as typed; empty: index 0
  bool headless = false;
  std::optional<std::uint64_t> frames;
  float dt = 1.0f / 60.0f;
  std::uint64_t seed = 1;
  std::string settingsPath;  // empty: the per-user data folder
  std::string tuningPath;    // empty: the installed data folder, or the source tree's
  std::string inputPath;
  std::string dumpPath;
  bool log = false;
  std::string screenshotPath;
  int windowWidth = 0, windowHeight = 0;  // --size WxH of window builds; 0: as the player left it
  bool autopilot = false;
  std::string recordPath;     // --record FILE: the run's replay
  std::string replayPath;     // --replay FILE: play a replay back
  std::string verifyPath;     // --verify FILE: re-simulate a replay and check what it claims
  std::string ghostPath;      // --ghost FILE: race against this replay's craft
  std::uint64_t logHash = 0;  // --log-hash N: a state hash line every N frames; 0: none
  bool help = false;
  bool version = false;
};

// The build of a run without --build: the one that has the scene --scene names when only one
// build has it, else the desktop build on a desktop device (a native window, or a browser with
// no touch screen) and the touch build elsewhere (phones and headless runs).
void settleBuild(Options& options, bool desktopDevice);

// Runs that play by themselves (tests, scripted checks, demos) keep their settings in memory
// unless --settings names a file: what they score or change never reaches the player's own file.
bool usesScratchSettings(const Options& options);

// Parses argv. On bad arguments returns the one-line message to print (exit code 2).
// Options take their value as the next argument or after '=' (--frames=10).
std::variant<Options, std::string> parseOptions(int argc, char** argv);
std::string usageText();
// Every option the command line takes, as typed ("--build", ..., "-h").
std::vector<std::string> optionNames();
// "skyshell <version>".
std::string versionText();
