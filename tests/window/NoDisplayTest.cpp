// Without a display or a GL 3.3 context the window game says so in one line, with a headless
// command that ends, and exits 1; SDL's offscreen driver serves only when asked for by name.

#include <gtest/gtest.h>

#include <algorithm>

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
