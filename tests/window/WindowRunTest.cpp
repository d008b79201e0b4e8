// The window's frame contract on the desktop platform: frames until --frames or a close, the
// screenshot of the last frame, the session finished at shutdown, and the front end's own keys
// and focus handling.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/core/Replay.h"
#include "app/core/ReplayPlayback.h"
#include "app/core/Session.h"
#include "app/desktop/SdlPlatform.h"
#include "app/frontend/WindowRun.h"
#include "combat/EnemySpawner.h"
#include "support/TestWorld.h"

namespace {

// The touch combat scene run in a window, with its files in a folder of its own.
struct OpenRun {
  TempDir dir;
  Options options;
  std::optional<Session> session;
  SdlPlatform platform;
  std::optional<WindowRun> run;
  std::string error;

  explicit OpenRun(const std::function<void(Options&, const TempDir&)>& adjust = {}) {
    options.scene = "MainAndroid";
    options.settingsPath = dir.path("settings.toml");
    options.dumpPath = dir.path("dump.json");
    if (adjust) adjust(options, dir);
    session.emplace(options);
  }
  // False with the reason in `error` where no window can be had.
  bool open() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowConfig config;
    config.vsync = false;
    // As the desktop starts: the font is baked while the window opens.
    run.emplace(*session, platform,
                FrontendConfig{desktopFontFile(), false, desktopDisplayFontFile(), desktopIconFontFile()});
    run->prepare();
    return platform.open(config, error);
  }
};

}  // namespace

TEST(WindowRun, RunsToTheFrameCountAndSavesTheLastPicture) {
  OpenRun t([](Options& options, const TempDir& dir) {
    options.frames = 5;
    options.screenshotPath = dir.path("last.png");
  });
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  int frames = 0;
  while (t.run->frame()) ++frames;
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(t.session->framesRun(), 5u);
  EXPECT_FALSE(t.run->frame()) << "an ended run stays ended";
  EXPECT_EQ(t.run->shutdown(), 0);
  EXPECT_TRUE(std::filesystem::exists(t.options.screenshotPath));
  EXPECT_TRUE(std::filesystem::exists(t.options.dumpPath)) << "shutdown finishes the session";
}

TEST(WindowRun, AClosedWindowEndsTheRunBeforeAnotherWorldFrame) {
  OpenRun t;
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  EXPECT_TRUE(t.run->frame());
  EXPECT_TRUE(t.run->frame());
  t.run->event(InputEvent::ofType(InputEvent::Type::Close));
  EXPECT_FALSE(t.run->frame());
  EXPECT_EQ(t.session->framesRun(), 2u);
  EXPECT_EQ(t.run->shutdown(), 0);
}

TEST(WindowRun, F12SavesThePictureInTheScreenshotFolderAndSaysWhere) {
  OpenRun t;
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  const std::string folder = t.dir.path("pictures");
  t.run->screenshots().setFolder(folder);
  // Links planted at the names of the next few seconds are never followed nor replaced.
  std::filesystem::create_directories(folder);
  std::vector<std::string> planted;
  for (std::time_t now = std::time(nullptr), second = now; second < now + 5; ++second) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&second));
    planted.push_back(folder + "/skyshell-" + stamp + ".png");
    std::filesystem::create_symlink(t.dir.path("elsewhere.png"), planted.back());
  }
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  ASSERT_TRUE(t.run->frame());
  t.run->event(InputEvent::keyEvent(Key::F12, true));
  t.run->event(InputEvent::keyEvent(Key::F12, false));
  t.run->event(InputEvent::keyEvent(Key::F12, true));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(t.run->frame());
  ASSERT_TRUE(t.run->frame());
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!entry.is_symlink()) pictures.push_back(entry.path());
  ASSERT_EQ(pictures.size(), 1u) << "one picture a press";
  EXPECT_FALSE(std::filesystem::exists(t.dir.path("elsewhere.png"))) << "written through a planted link";
  for (const std::string& link : planted) EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(pictures[0].extension(), ".png");
  EXPECT_EQ(pictures[0].filename().string().rfind("skyshell-", 0), 0u);
  EXPECT_NE(said.find("screenshot saved to " + pictures[0].string()), std::string::npos) << said;
  EXPECT_EQ(t.run->frontend().notice(), "screenshot saved to " + pictures[0].string()) << "on screen too";
  EXPECT_FALSE(t.session->world().input().getKey(Key::F12)) << "the front end's key, not the game's";
  EXPECT_EQ(t.run->shutdown(), 0);
}

// F5 reads the tuning files again: sound ones start the scene again with their values, bad ones
// leave the old values and say why.
TEST(WindowRun, F5ReloadsTheTuningFiles) {
  namespace fs = std::filesystem;
  OpenRun t([](Options& options, const TempDir& dir) {
    fs::copy(Tuning::sourceTreeFolder(), dir.path("tuning"));
    options.tuningPath = dir.path("tuning");
  });
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  ASSERT_TRUE(t.run->frame());
  auto firstWait = [&] {
    Ref<SceneObject> spawner = t.session->world().find("EnemySpawner1");
    return spawner ? spawner->getComponent<EnemySpawnerAndroid>()->timeBetweenSessions : -1.0f;
  };
  auto rewrite = [&](const std::string& value) {
    const std::string path = t.dir.path("tuning/combat.toml");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string changed = text.str();
    const std::size_t at = changed.find("timeBetweenSessions = ");
    changed.replace(at, std::string("timeBetweenSessions = ").size(),
                    "timeBetweenSessions = " + value + " #");
    std::ofstream(path) << changed;
  };
  auto pressF5 = [&] {
    ::testing::internal::CaptureStderr();
    t.run->event(InputEvent::keyEvent(Key::F5, true));
    t.run->event(InputEvent::keyEvent(Key::F5, false));
    EXPECT_TRUE(t.run->frame());
    EXPECT_TRUE(t.run->frame());
    return ::testing::internal::GetCapturedStderr();
  };
  const float shipped = firstWait();

  rewrite("33.0");
  std::string said = pressF5();
  EXPECT_NE(said.find("tuning reloaded"), std::string::npos) << said;
  EXPECT_EQ(firstWait(), 33.0f);
  EXPECT_NE(shipped, 33.0f);

  rewrite("\"soon\"");
  said = pressF5();
  EXPECT_NE(said.find("not reloaded"), std::string::npos) << said;
  EXPECT_NE(said.find("combat.toml:"), std::string::npos) << said;
  EXPECT_EQ(firstWait(), 33.0f) << "the old values stay";
  EXPECT_FALSE(t.session->world().input().getKey(Key::F5)) << "the front end's key, not the game's";
  EXPECT_EQ(t.run->shutdown(), 0);
}

// What went wrong is on the screen, not only on a terminal the player may not see: a picture
// that could not be saved, settings that cannot be saved.
TEST(WindowRun, TheScreenSaysWhatCouldNotBeSaved) {
  OpenRun t([](Options& options, const TempDir& dir) {
    std::ofstream(dir.path("file")) << "not a folder";
    options.settingsPath = dir.path("file") + "/settings.toml";
  });
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  t.run->screenshots().setFolder(t.dir.path("file") + "/pictures");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  // As a slider let go or a new best stores them.
  t.session->settings().setFloat("musicVolume", 0.5f);
  t.session->settings().save();
  ASSERT_TRUE(t.run->frame());
  EXPECT_NE(t.run->frontend().notice().find("cannot save settings"), std::string::npos)
      << t.run->frontend().notice();
  t.run->event(InputEvent::keyEvent(Key::F12, true));
  ASSERT_TRUE(t.run->frame());
  EXPECT_EQ(t.run->frontend().notice().rfind("no screenshot: ", 0), 0u) << t.run->frontend().notice();
  t.run->shutdown();
  ::testing::internal::GetCapturedStderr();
}

TEST(WindowRun, APlayScenePausesWhenTheWindowLosesFocus) {
  OpenRun t;
  if (!t.open()) GTEST_SKIP() << "no window: " << t.error;
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.run->frame());
  ASSERT_GT(t.session->world().clock().timeScale, 0.0f);
  t.run->event(InputEvent::ofType(InputEvent::Type::FocusLost));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.run->frame());
  EXPECT_EQ(t.session->world().clock().timeScale, 0.0f);
  EXPECT_EQ(t.run->shutdown(), 0);
}

// A replay watched in a window of another shape than it was recorded on: paused, sped up to 8x
// and jumped on by keys, it plays to the end its file claims, on the canvas it was recorded on
// (the HUD is laid out for the window only while it is painted).
TEST(WindowRun, AReplayWatchedOnAWiderScreenPlaysToItsOwnEnd) {
  TempDir recorded;
  {
    Options options;
    options.scene = "MainAndroid";
    options.autopilot = true;
    options.frames = 900;
    options.recordPath = recorded.path("game.skyreplay");
    Session session(options);
    ASSERT_EQ(runHeadless(session), 0);
  }
  const Replay replay = loadReplay(recorded.path("game.skyreplay"));
  OpenRun t([&](Options& options, const TempDir&) {
    options.scene.clear();
    options.replayPath = recorded.path("game.skyreplay");
  });
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowConfig config;
  config.vsync = false;
  config.holdToDisplayRate = false;
  config.place.width = 1266;
  config.place.height = 585;
  t.run.emplace(*t.session, t.platform,
                FrontendConfig{desktopFontFile(), false, desktopDisplayFontFile(), desktopIconFontFile()});
  t.run->prepare();
  if (!t.platform.open(config, t.error)) GTEST_SKIP() << "no window: " << t.error;
  ASSERT_TRUE(t.run->init(t.error)) << t.error;
  ReplayPlayback& playback = *t.session->playback();
  auto press = [&](Key key) {
    t.run->event(InputEvent::keyEvent(key, true));
    t.run->event(InputEvent::keyEvent(key, false));
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.run->frame());
  press(Key::Space);
  ASSERT_TRUE(t.run->frame());
  const std::size_t held = playback.framesPlayed();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.run->frame());
  EXPECT_EQ(playback.framesPlayed(), held) << "paused";
  press(Key::Space);
  for (int i = 0; i < 3; ++i) press(Key::Period);
  EXPECT_EQ(playback.speed, 8.0f);
  press(Key::Num5);
  for (int i = 0; i < 20000 && !playback.atEnd(); ++i) {
    ASSERT_TRUE(t.run->frame());
    ASSERT_EQ(playback.world().ui().canvasSize(), replay.start.canvasSize)
        << "frame " << playback.framesPlayed();
  }
  ASSERT_TRUE(playback.atEnd());
  EXPECT_GT(Canvas::sizeFor(t.run->frontend().mapping().aspect()).x, replay.start.canvasSize.x)
      << "a wider window";
  EXPECT_EQ(playback.framesPlayed(), replay.claim.frames);
  EXPECT_EQ(playback.finalScore(), replay.claim.score);
  EXPECT_EQ(playback.finalStateHash(), replay.claim.stateHash);
  EXPECT_EQ(t.run->shutdown(), 0);
}
