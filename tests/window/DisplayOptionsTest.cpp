// The settings page's display and comfort choices reach the window: fullscreen and vsync from the
// store (the run's own start left alone), F3 and F11 stored as the page's switches, the master
// volume over every sound and silence while the window is not in use.

#include <gtest/gtest.h>

#include "app/core/Session.h"
#include "app/frontend/Frontend.h"
#include "engine/World.h"
#include "menu/StoredSettings.h"
#include "support/TestWorld.h"
#include "window/HeadlessMenuRun.h"

namespace {

struct FakePlatform : Platform {
  std::vector<std::string> calls;
  glm::vec2 windowSize() const override { return {1280.0f, 720.0f}; }
  glm::ivec2 framebufferSize() const override { return {1280, 720}; }
  double nowMilliseconds() const override { return 0.0; }
  void pumpEvents(InputSink&) override {}
  void present() override {}
  bool openAudio(AudioMixer&) override { return false; }
  bool audioOpen() const override { return false; }
  void vibrate() override {}
  void toggleFullscreen() override { calls.push_back("toggle"); }
  void setFullscreen(bool on) override { calls.push_back(on ? "fullscreen" : "window"); }
  void setVsync(bool on) override { calls.push_back(on ? "vsync on" : "vsync off"); }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(DisplayOptions, TheWindowFollowsTheStoredChoices) {
  FakePlatform platform;
  Frontend frontend(platform);
  TestWorld t("Home");
  t.build([](World&) {});
  SettingsStore& store = t.settings();
  store.setInt("windowFullscreen", 1);
  frontend.beforeWorld(t.world());
  EXPECT_EQ(platform.calls, Calls{}) << "the window opened as the run asked";
  EXPECT_FALSE(frontend.overlayShown());

  store.setInt("windowFullscreen", 0);
  store.setInt("vsync", 0);
  store.setInt("frameTimes", 1);
  frontend.beforeWorld(t.world());
  EXPECT_EQ(platform.calls, (Calls{"window", "vsync off"}));
  EXPECT_TRUE(frontend.overlayShown());
  frontend.beforeWorld(t.world());
  EXPECT_EQ(platform.calls.size(), 2u) << "each change once";

  // The window's own keys are the same switches.
  frontend.event(t.world(), InputEvent::keyEvent(Key::F3, true));
  EXPECT_FALSE(frontend.overlayShown());
  EXPECT_EQ(store.getInt("frameTimes"), 0);
  frontend.event(t.world(), InputEvent::keyEvent(Key::F11, true));
  EXPECT_EQ(store.getInt("windowFullscreen"), 1);
  frontend.beforeWorld(t.world());
  EXPECT_EQ(platform.calls.back(), "fullscreen");
  EXPECT_FALSE(frontend.overlayShown());
}

TEST(DisplayOptions, MasterVolumeAndSilenceWhileAway) {
  FakePlatform platform;
  Frontend frontend(platform);
  TestWorld t("Home");
  t.build([](World& w) {
    auto& source = w.createObject("Music").addComponent<AudioSource>();
    source.clip = "boom";  // short: a second of it holds the whole clip
    source.loop = true;
    source.volume = 0.8f;
    source.play();
  });
  t.frame();
  // The loudest sample of the next block the device would be given.
  auto loudest = [&] {
    frontend.afterWorld(t.world(), 0.0f);
    std::vector<float> block(2 * 48000);
    frontend.mixer().mix(block.data(), 1024);  // past the fade to the new volume
    frontend.mixer().mix(block.data(), 48000);
    float peak = 0.0f;
    for (float sample : block) peak = std::max(peak, std::abs(sample));
    return peak;
  };
  const float full = loudest();
  ASSERT_GT(full, 0.05f);
  t.settings().setFloat("masterVolume", 0.5f);
  EXPECT_NEAR(loudest(), full * 0.5f, full * 0.02f);

  t.settings().setInt("muteInactive", 1);
  EXPECT_GT(loudest(), 0.0f) << "in use: heard";
  frontend.event(t.world(), InputEvent::ofType(InputEvent::Type::FocusLost));
  EXPECT_EQ(loudest(), 0.0f);
  frontend.event(t.world(), InputEvent::ofType(InputEvent::Type::FocusGained));
  EXPECT_GT(loudest(), 0.0f);
  t.settings().setInt("muteInactive", 0);
  frontend.event(t.world(), InputEvent::ofType(InputEvent::Type::FocusLost));
  EXPECT_GT(loudest(), 0.0f) << "heard while away unless chosen";
}

// On the settings page: each switch stores its choice at once and shows it, the labels follow a
// change made by the window's keys, and the master slider stores its volume.
TEST(DisplayOptions, TheSettingsPageSwitchesStoreAndShow) {
  HeadlessMenuRun run;
  World& world = run.world;
  auto settle = [&] { run.settle(90); };
  auto caption = [&](const char* name) {
    return world.find(name)->getComponentInChildren<TextLabel>()->text;
  };
  settle();
  world.ui().click(*world.find("settingsButton"));
  settle();
  struct Case {
    const char* button;
    const char* key;
    const char* before;
    const char* after;
  };
  const Case cases[] = {{"fullscreenButton", "windowFullscreen", "Window", "Fullscreen"},
                        {"vsyncButton", "vsync", "On", "Off"},
                        {"frameTimesButton", "frameTimes", "Off", "On"},
                        {"shakeButton", "reducedShake", "Full", "Reduced"},
                        {"muteInactiveButton", "muteInactive", "Off", "On"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(caption(c.button), c.before);
    world.ui().click(*world.find(c.button));
    settle();
    EXPECT_EQ(caption(c.button), c.after);
    EXPECT_EQ(SettingsStore(run.settingsPath()).getInt(c.key, -1), std::string(c.before) == "On" ? 0 : 1)
        << "stored at once";
  }
  world.settings().setInt("windowFullscreen", 0);  // as F11 does
  settle();
  EXPECT_EQ(caption("fullscreenButton"), "Window");

  world.find("masterVolumeSlider")->getComponent<Slider>()->setValue(0.25f);
  EXPECT_FLOAT_EQ(world.settings().getFloat("masterVolume"), 0.25f);
}
