/*
 * Plays a one-line input script in a fresh headless session for each build and side scene, then
 * checks which scene the click led to.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "scenes/Scenes.h"

namespace {

// The scenes without a pause screen go back to the title menu through their corner button.
TEST(MenuButton, LeadsBackToTheTitleMenuFromEverySceneWithoutAPauseScreen) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop})
    for (const char* scene : {"SplitScreen", "Garage", "Prototype"}) {
      SCOPED_TRACE(std::string(buildName(build)) + " " + scene);
      TempDir dir;
      { std::ofstream(dir.path("back.txt")) << "0.5 click menuButton\n"; }
      Options options;
      options.build = build;
      options.scene = scene;
      options.headless = true;
      options.settingsPath = dir.path("settings.toml");
      options.inputPath = dir.path("back.txt");
      Session session(options);
      World& world = session.world();
      // A failed assert returns from the whole test, so the remaining combinations are skipped.
      ASSERT_EQ(world.activeSceneName(), scene);
      while (session.unscaledTime() < 1.5) session.frame(1.0f / 60.0f);
      // The click is due at 0.5 s and the loop stops at 1.5 s, leaving about 60 frames for the
      // change.
      EXPECT_EQ(world.activeSceneName(), "Home");
      EXPECT_TRUE(world.find("playButton"));
      EXPECT_EQ(world.missingReferences(), 0u);
    }
}

}  // namespace
