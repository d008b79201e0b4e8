/*
 * Runs the command-line parser on lists of words and checks the options it returns, or the
 * one-line message it gives instead. One helper turns the words into an argument array and returns
 * either outcome; a second, built on it, is for command lines that must be accepted. The choice of
 * build is settled in a step after parsing, because it also depends on the device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/Options.h"

namespace {

// The pointers lead into args, which is held by value, so they stay valid for the whole call. The
// program's name has to be inserted first: a later insert could move the strings and leave the
// pointers dangling. No null ends the array, so the count alone bounds it.
std::variant<Options, std::string> parse(std::vector<std::string> args) {
  args.insert(args.begin(), "skyshell");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data());
}

// An error is recorded as a failure and default options are returned, so the test runs on instead
// of throwing from std::get.
Options parsed(std::vector<std::string> args) {
  auto result = parse(args);
  if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << "unexpected error: " << *error;
  return std::get_if<Options>(&result) ? std::get<Options>(result) : Options{};
}

}  // namespace

TEST(Options, DefaultsWithoutArguments) {
  Options o = parsed({});
  EXPECT_EQ(o.build, BuildKind::Touch);
  EXPECT_EQ(o.scene, "");
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.frames);
  EXPECT_FLOAT_EQ(o.dt, 1.0f / 60.0f);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_FALSE(o.log || o.autopilot || o.help || o.version);
}

// A window on a computer, or a browser without a touch screen, opens the keyboard build; a scene only one
// build has picks that build;
// --build always wins.
TEST(Options, TheBuildWithoutBuildFollowsTheWindowAndTheScene) {
  struct Case {
    std::vector<std::string> args;
    bool desktopDevice;
    BuildKind build;
  };
  const std::vector<Case> cases = {
      {{}, true, BuildKind::Desktop},
      {{}, false, BuildKind::Touch},
      {{"--scene", "2"}, true, BuildKind::Desktop},
      {{"--scene", "SplitScreen"}, false, BuildKind::Touch},
      {{"--scene", "Race_Game_Android"}, true, BuildKind::Touch},
      {{"--scene", "Race_Game"}, false, BuildKind::Desktop},
      {{"--build", "touch"}, true, BuildKind::Touch},
      {{"--build", "touch", "--scene", "Main"}, true, BuildKind::Touch},  // refused later, as asked
  };
  for (const Case& c : cases) {
    Options o = parsed(c.args);
    // Parsing gives Touch both for no arguments and for --build touch, yet on a desktop device the
    // first settles to Desktop and the second stays, so the options must remember that --build was
    // given.
    settleBuild(o, c.desktopDevice);
    EXPECT_EQ(o.build, c.build) << testing::PrintToString(c.args) << " desktop device " << c.desktopDevice;
  }
}

TEST(Options, EveryOptionIsRead) {
  Options o = parsed({"--build",
                      "desktop",
                      "--scene",
                      "Race_Game",
                      "--headless",
                      "--frames",
                      "120",
                      "--dt",
                      "0.02",
                      "--seed",
                      "18446744073709551615",
                      "--settings",
                      "/tmp/s.toml",
                      "--input",
                      "in.txt",
                      "--dump",
                      "out.json",
                      "--log",
                      "--screenshot",
                      "shot.png",
                      "--size",
                      "2532x1170",
                      "--autopilot"});
  EXPECT_EQ(o.build, BuildKind::Desktop);
  EXPECT_EQ(o.scene, "Race_Game");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120u);
  EXPECT_FLOAT_EQ(o.dt, 0.02f);
  // This is 2 to the power 64 minus 1, the largest unsigned 64-bit value; a signed 64-bit type or
  // a double could not hold it exactly.
  EXPECT_EQ(o.seed, 18446744073709551615u);
  EXPECT_EQ(o.settingsPath, "/tmp/s.toml");
  EXPECT_EQ(o.inputPath, "in.txt");
  EXPECT_EQ(o.dumpPath, "out.json");
  EXPECT_TRUE(o.log);
  EXPECT_EQ(o.screenshotPath, "shot.png");
  EXPECT_EQ(o.windowWidth, 2532);
  EXPECT_EQ(o.windowHeight, 1170);
  EXPECT_TRUE(o.autopilot);
}

TEST(Options, ValuesAfterEqualsSignsAndLaterValuesWin) {
  Options o = parsed({"--scene=2", "--frames=0", "--build=desktop", "--build", "touch", "--dt=1e-3"});
  EXPECT_EQ(o.scene, "2");
  EXPECT_EQ(o.frames, 0u);
  EXPECT_EQ(o.build, BuildKind::Touch);
  EXPECT_FLOAT_EQ(o.dt, 0.001f);
  EXPECT_TRUE(parsed({"--help"}).help);
  EXPECT_TRUE(parsed({"-h"}).help);
  EXPECT_TRUE(parsed({"--version"}).version);
}

TEST(Options, BadArgumentsGiveOneLineMessages) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // A number has to be read to its last character, so 0.01s is refused, as is an empty value.
  // 1e-50 is above zero as written but below the smallest float, about 1.4e-45, so as a float it
  // would become a step of 0. The long --frames value is past what 64 bits hold, about 1.8e19.
  const std::vector<Case> cases = {
      {{"--bogus"}, "--bogus"},
      {{"Home"}, "Home"},
      {{"--build", "phone"}, "phone"},
      {{"--build"}, "--build needs a value"},
      {{"--scene", ""}, "--scene"},
      {{"--frames", "-1"}, "-1"},
      {{"--frames", "ten"}, "ten"},
      {{"--frames", "1.5"}, "1.5"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--dt", "0"}, "'0'"},
      {{"--dt", "-0.01"}, "-0.01"},
      {{"--dt", "nan"}, "nan"},
      {{"--dt", "inf"}, "inf"},
      {{"--dt", "1e-50"}, "1e-50"},
      {{"--dt", "0.01s"}, "0.01s"},
      {{"--dt", ""}, "--dt"},
      {{"--seed", "x"}, "x"},
      {{"--seed", "-3"}, "-3"},
      {{"--headless=yes"}, "takes no value"},
      {{"--dump"}, "--dump needs a value"},
      {{"--input="}, "--input"},
      {{"--size", "1280"}, "1280"},
      {{"--size", "1280x"}, "1280x"},
      {{"--size", "0x720"}, "0x720"},
      {{"--size", "99999x720"}, "99999x720"},
  };
  for (const Case& c : cases) {
    // Uses parse and not parsed, since parsed would count the expected error as a failure.
    auto result = parse(c.args);
    const std::string* error = std::get_if<std::string>(&result);
    // Has to stop the test on null, because the checks below read through error.
    ASSERT_NE(error, nullptr) << "accepted: " << ::testing::PrintToString(c.args);
    EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  }
}

TEST(Options, UsageNamesEveryOption) {
  std::string usage = usageText();
  // The list is kept by hand: a new option is checked only once it is added here.
  for (const char* option :
       {"--build", "--scene", "--headless", "--frames", "--dt", "--seed", "--settings", "--input", "--dump",
        "--log", "--screenshot", "--size", "--autopilot", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(versionText(), std::string("skyshell ") + SKYSHELL_VERSION);
}
