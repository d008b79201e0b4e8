// Without a display or a GL 3.3 context the window game says so in one line, with a headless
// command that ends, and exits 1; SDL's offscreen driver serves only when asked for by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunSkyshell.h"

namespace {

std::string lastLine(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

}  // namespace

TEST(NoDisplay, RefusedRunsSayWhyAndGiveAHeadlessCommandThatEnds) {
  TempDir dir;
  const std::string clean =
      "-i PATH=/usr/bin:/bin HOME='" + dir.dir() + "' XDG_RUNTIME_DIR='" + dir.dir() + "'";
  const std::string args = "--frames 5 --settings '" + dir.path("settings.toml") + "'";
  struct Case {
    std::string environment;
    std::string says;
  };
  const std::vector<Case> cases = {
      {clean, "no display found"},
      // Mesa caps its version here, as a driver without GL 3.3 would.
      {clean + " SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=3.0", "no OpenGL 3.3 core context"},
  };
  for (const Case& c : cases) {
    ProgramResult run = runSkyshell(args, c.environment);
    EXPECT_EQ(run.code, 1) << c.environment << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    std::string line = lastLine(run.err);
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    const std::string advice = "run: skyshell ";
    ASSERT_NE(line.find(advice), std::string::npos) << line;
    ProgramResult advised = runSkyshell(line.substr(line.find(advice) + advice.size()) + " --settings '" +
                                        dir.path("headless.toml") + "'");
    EXPECT_EQ(advised.code, 0) << advised.err;
  }
}

TEST(NoDisplay, OffscreenDriverOpensWhenAskedFor) {
  TempDir dir;
  ProgramResult run = runSkyshell(
      "--frames 3 --settings '" + dir.path("settings.toml") + "'",
      "-i PATH=/usr/bin:/bin HOME='" + dir.dir() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(run.code, 0) << run.err;
}

// A window run leaves the terminal quiet: only the game's own few lines ("skyshell: ..."), none
// of the sound library's or the game log's unless --log asks for the log, on standard output.
TEST(NoDisplay, AWindowRunKeepsTheTerminalQuietUnlessAskedForTheLog) {
  TempDir dir;
  const std::string environment = "-i PATH=/usr/bin:/bin HOME='" + dir.dir() + "' SDL_VIDEODRIVER=offscreen";
  for (bool log : {false, true}) {
    ProgramResult run = runSkyshell(
        std::string(log ? "--log " : "") + "--frames 30 --scene 1 --settings '" + dir.path("s.toml") + "'",
        environment);
    EXPECT_EQ(run.code, 0) << run.err;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("skyshell: ", 0), 0u) << "not the game's own: " << line;
    EXPECT_EQ(run.out.find("Initalized") != std::string::npos, log) << run.out;
  }
}

// A window run that crashes names the window program the launcher handed it to, not the launcher.
TEST(NoDisplay, AWindowRunsCrashLogNamesTheWindowProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized builds leave crashes to the sanitizer";
#endif
  TempDir dir;
  std::ofstream(dir.path("state")) << "a file: the crash goes to standard error";
  ProgramResult run =
      runSkyshell("--frames 3 --settings '" + dir.path("s.toml") + "'",
                  "-i PATH=/usr/bin:/bin HOME='" + dir.dir() + "' XDG_STATE_HOME='" + dir.path("state") +
                      "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SKYSHELL_CRASH_TEST=abort");
  const std::string window =
      (std::filesystem::path(SKYSHELL_BINARY).parent_path() / "window" / "skyshell").string();
  EXPECT_NE(run.err.find("program: " + std::filesystem::canonical(window).string() + " (build-id "),
            std::string::npos)
      << run.err;
}

// A window opens the keyboard build unless --build or a scene of the touch build says otherwise.
TEST(NoDisplay, AWindowOpensTheKeyboardBuildByDefault) {
  TempDir dir;
  struct Case {
    std::string args, scene;
  };
  for (const Case& c : std::vector<Case>{{"--scene 1", "\"Main\""},
                                         {"--scene 1 --build touch", "\"MainAndroid\""},
                                         {"--scene Race_Game_Android", "\"Race_Game_Android\""}}) {
    ProgramResult run = runSkyshell(
        c.args + " --frames 2 --settings '" + dir.path("s.toml") + "' --dump '" + dir.path("dump.json") + "'",
        "-i PATH=/usr/bin:/bin HOME='" + dir.dir() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in(dir.path("dump.json"));
    std::stringstream dump;
    dump << in.rdbuf();
    EXPECT_NE(dump.str().find("\"scene\": " + c.scene), std::string::npos) << c.args;
  }
}
