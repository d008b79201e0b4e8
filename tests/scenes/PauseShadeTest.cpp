#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "scenes/Scenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

bool active(World& world, const std::string& name) { return static_cast<bool>(world.find(name)); }

// A tap at the middle of a widget, hit-tested like a finger.
void tap(Session& session, const std::string& name) {
  World& world = session.world();
  auto widget = world.find(name);
  ASSERT_TRUE(widget) << name;
  glm::vec2 at = widget->getComponent<RectTransform>()->canvasRect().centre();
  world.ui().pointerDown(7, at);
  world.ui().pointerUp(7, at);
  for (int i = 0; i < 10; ++i) session.frame(kDt);
}

// The dim layer comes with the pause screen and goes with it, and never takes the taps meant for
// the pause buttons on it; the disaster panel, which would sit against the exit button, goes with
// it and comes back.
TEST(PauseShade, DimsThePlayScreenOnlyWhilePausedAndLetsTheButtonsBeTapped) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    SCOPED_TRACE(buildName(build));
    TempDir dir;
    Options options;
    options.build = build;
    options.scene = build == BuildKind::Touch ? "MainAndroid" : "Main";
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    Session session(options);
    World& world = session.world();
    for (int i = 0; i < 30; ++i) session.frame(kDt);
    EXPECT_FALSE(active(world, "pauseShade"));
    const bool disasters = build == BuildKind::Desktop;
    EXPECT_EQ(active(world, "warningsPanel"), disasters);

    tap(session, "pauseButton");
    EXPECT_TRUE(active(world, "pauseShade"));
    EXPECT_FALSE(active(world, "warningsPanel"));
    if (auto fire = world.find("fireButton")) {
      // Under the shade the play controls take no presses.
      glm::vec2 at = fire->getComponent<RectTransform>()->canvasRect().centre();
      SceneObject* top = world.ui().hit(at);
      ASSERT_TRUE(top);
      EXPECT_EQ(top->name(), "pauseShade");
    }
    tap(session, "exitToMenuButton");
    EXPECT_TRUE(active(world, "pauseShade"));
    tap(session, "exitNoButton");
    tap(session, "resumeButton");
    EXPECT_FALSE(active(world, "pauseShade"));
    EXPECT_EQ(active(world, "warningsPanel"), disasters);
    EXPECT_EQ(world.clock().timeScale, 1.0f);
  }
}

}  // namespace
