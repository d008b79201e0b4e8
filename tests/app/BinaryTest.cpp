// The real program, run as a child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RunSkyshell.h"

TEST(Binary, HelpAndVersion) {
  ProgramResult help = runSkyshell("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  ProgramResult version = runSkyshell("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("skyshell ") + SKYSHELL_VERSION + "\n");
}

TEST(Binary, RefusedRunsExitWithCodeTwoAndOneLine) {
  TempDir dir;
  std::ofstream(dir.path("bad.txt")) << "0 key down A\n0.5 key sideways A\n";
  const std::string settings = " --settings '" + dir.path("settings.toml") + "'";
  struct Case {
    std::string args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {"--headless --bogus", "--bogus"},
      {"--headless --dt 0", "--dt"},
      {"--headless --dt -1", "--dt"},
      {"--headless --frames x", "--frames"},
      {"--headless --build phone", "phone"},
      {"--headless --scene Nowhere" + settings, "Nowhere"},
      {"--headless --input '" + dir.path("bad.txt") + "'" + settings, "bad.txt:2:"},
      {"--headless --input '" + dir.path("missing.txt") + "'" + settings, "missing.txt"},
  };
  for (const Case& c : cases) {
    ProgramResult r = runSkyshell(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("settings.toml")));
}
