// The window's frame contract on the desktop platform: frames until --frames or a close, the
// screenshot of the last frame, and the session finished at shutdown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/core/Session.h"
#include "app/desktop/SdlPlatform.h"
#include "app/frontend/WindowRun.h"

namespace {

bool openPlatform(SdlPlatform& platform, std::string& reason) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowConfig config;
  config.vsync = false;
  return platform.open(config, reason);
}

Options runOptions(const std::string& dir) {
  Options options;
  options.scene = "MainAndroid";
  options.settingsPath = dir + "/settings.toml";
  options.dumpPath = dir + "/dump.json";
  return options;
}

}  // namespace

TEST(WindowRun, RunsToTheFrameCountAndSavesTheLastPicture) {
  const std::string dir = ::testing::TempDir() + "/window-run-frames";
  std::filesystem::create_directories(dir);
  Options options = runOptions(dir);
  options.frames = 5;
  options.screenshotPath = dir + "/last.png";
  std::filesystem::remove(options.screenshotPath);
  Session session(options);
  SdlPlatform platform;
  std::string error;
  if (!openPlatform(platform, error)) GTEST_SKIP() << "no window: " << error;
  WindowRun run(session, platform, FrontendConfig{desktopFontFile(), false});
  ASSERT_TRUE(run.init(error)) << error;
  int frames = 0;
  while (run.frame()) ++frames;
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(session.framesRun(), 5u);
  EXPECT_FALSE(run.frame()) << "an ended run stays ended";
  EXPECT_EQ(run.shutdown(), 0);
  EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
  EXPECT_TRUE(std::filesystem::exists(options.dumpPath)) << "shutdown finishes the session";
  std::filesystem::remove_all(dir);
}

TEST(WindowRun, AClosedWindowEndsTheRunBeforeAnotherWorldFrame) {
  const std::string dir = ::testing::TempDir() + "/window-run-close";
  std::filesystem::create_directories(dir);
  Session session(runOptions(dir));
  SdlPlatform platform;
  std::string error;
  if (!openPlatform(platform, error)) GTEST_SKIP() << "no window: " << error;
  WindowRun run(session, platform, FrontendConfig{desktopFontFile(), false});
  ASSERT_TRUE(run.init(error)) << error;
  EXPECT_TRUE(run.frame());
  EXPECT_TRUE(run.frame());
  run.event(InputEvent::ofType(InputEvent::Type::Close));
  EXPECT_FALSE(run.frame());
  EXPECT_EQ(session.framesRun(), 2u);
  EXPECT_EQ(run.shutdown(), 0);
  std::filesystem::remove_all(dir);
}

TEST(WindowRun, F12SavesThePictureInTheScreenshotFolderAndSaysWhere) {
  const std::string dir = ::testing::TempDir() + "/window-run-f12";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Session session(runOptions(dir));
  SdlPlatform platform;
  std::string error;
  if (!openPlatform(platform, error)) GTEST_SKIP() << "no window: " << error;
  WindowRun run(session, platform, FrontendConfig{desktopFontFile(), false});
  run.setScreenshotFolder(dir + "/pictures");
  ASSERT_TRUE(run.init(error)) << error;
  ASSERT_TRUE(run.frame());
  run.event(InputEvent::keyEvent(Key::F12, true));
  run.event(InputEvent::keyEvent(Key::F12, false));
  run.event(InputEvent::keyEvent(Key::F12, true));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run.frame());
  ASSERT_TRUE(run.frame());
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/pictures"))
    pictures.push_back(entry.path());
  ASSERT_EQ(pictures.size(), 1u) << "one picture a press";
  EXPECT_EQ(pictures[0].extension(), ".png");
  EXPECT_EQ(pictures[0].filename().string().rfind("skyshell-", 0), 0u);
  EXPECT_NE(said.find("screenshot saved to " + pictures[0].string()), std::string::npos) << said;
  EXPECT_FALSE(session.world().input().getKey(Key::F12)) << "the front end's key, not the game's";
  EXPECT_EQ(run.shutdown(), 0);
  std::filesystem::remove_all(dir);
}

TEST(WindowRun, APlayScenePausesWhenTheWindowLosesFocus) {
  const std::string dir = ::testing::TempDir() + "/window-run-focus";
  std::filesystem::create_directories(dir);
  Session session(runOptions(dir));
  SdlPlatform platform;
  std::string error;
  if (!openPlatform(platform, error)) GTEST_SKIP() << "no window: " << error;
  WindowRun run(session, platform, FrontendConfig{desktopFontFile(), false});
  ASSERT_TRUE(run.init(error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.frame());
  ASSERT_GT(session.world().clock().timeScale, 0.0f);
  run.event(InputEvent::ofType(InputEvent::Type::FocusLost));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.frame());
  EXPECT_EQ(session.world().clock().timeScale, 0.0f);
  EXPECT_EQ(run.shutdown(), 0);
  std::filesystem::remove_all(dir);
}
