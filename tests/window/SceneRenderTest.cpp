// Renders the real combat scene of each build in a window (X, Xvfb or SDL's offscreen driver)
// with the autopilot flying, and checks that the picture shows a world and the HUD's texts.
// Skipped with the reason where no display or GL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "TestWindow.h"
#include "app/core/Session.h"
#include "scenes/Scenes.h"

namespace {

std::string shotDirectory() {
  const char* dir = std::getenv("SKYSHELL_SCREENSHOT_DIR");
  return dir ? dir : ::testing::TempDir();
}

struct Pixels {
  const Screenshot& shot;
  const std::uint8_t* at(int x, int y) const {
    return &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
  }
  std::uint32_t colour(int x, int y) const {
    const std::uint8_t* p = at(x, y);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
};

// The first active label whose text starts with `prefix`.
const TextLabel* labelStartingWith(World& world, const std::string& prefix) {
  for (SceneObject* object : world.objects()) {
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    if (auto label = object->getComponent<TextLabel>(); label && label->text.rfind(prefix, 0) == 0)
      return &*label;
  }
  return nullptr;
}

}  // namespace

class CombatSceneRender : public ::testing::TestWithParam<BuildKind> {};

TEST_P(CombatSceneRender, ShowsTheWorldAndTheHudTexts) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the render check: " << reason;

  const BuildKind build = GetParam();
  const std::vector<SceneEntry> scenes = sceneList(build);
  ASSERT_GT(scenes.size(), 1u);
  const std::string combat = scenes[1].name;  // build index 1: the combat scene

  const std::string settings = shotDirectory() + "/window-render-settings-" + combat + ".toml";
  std::filesystem::remove(settings);
  Options options;
  options.build = build;
  options.scene = combat;
  options.autopilot = true;
  options.settingsPath = settings;
  Session session(options);
  World& world = session.world();
  ASSERT_EQ(world.activeSceneName(), combat);

  // Two seconds of flight: the craft is up, the HUD filled in.
  for (int frame = 0; frame < 120; ++frame) {
    window->beforeFrame(world);
    session.frame(1.0f / 60.0f);
    window->afterFrame(world, 1.0f / 60.0f);
    window->render(world);
    if (frame + 1 < 120) window->present();
  }
  Screenshot shot = window->readPixels();
  std::string error;
  EXPECT_TRUE(window->saveScreenshot(shotDirectory() + "/" + combat + ".png", error)) << error;
  window->present();
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);
  Pixels pixels{shot};

  // Not blank: many colours, and no single colour covering most of the picture.
  std::set<std::uint32_t> colours;
  std::size_t sky = 0, total = 0;
  const std::uint32_t corner = pixels.colour(shot.width / 2, 2);
  for (int y = 0; y < shot.height; y += 3)
    for (int x = 0; x < shot.width; x += 3) {
      colours.insert(pixels.colour(x, y));
      sky += pixels.colour(x, y) == corner;
      ++total;
    }
  EXPECT_GT(colours.size(), 500u) << combat << ": the frame looks flat";
  EXPECT_LT(sky, total * 8 / 10) << combat << ": the frame is mostly one colour";

  // The planet below the craft: lit ground in the lower middle.
  int ground = 0;
  for (int x = shot.width / 3; x < shot.width * 2 / 3; x += 4) {
    const std::uint8_t* p = pixels.at(x, shot.height * 7 / 8);
    ground += (p[0] + p[1] + p[2]) > 90;
  }
  EXPECT_GT(ground, 40) << combat << ": no ground under the craft";

  // The score label's rectangle holds light text pixels over the dark sky.
  const TextLabel* score = labelStartingWith(world, "Score");
  ASSERT_NE(score, nullptr) << combat << " shows no score";
  glm::vec2 topLeft, bottomRight;
  window->mapping().rectToScreen(score->object().getComponent<RectTransform>()->canvasRect(), topLeft,
                                 bottomRight);
  int textPixels = 0, area = 0;
  for (int y = std::max(0, int(topLeft.y)); y < std::min(shot.height, int(bottomRight.y)); ++y)
    for (int x = std::max(0, int(topLeft.x)); x < std::min(shot.width, int(bottomRight.x)); ++x) {
      const std::uint8_t* p = pixels.at(x, y);
      textPixels += p[0] > 200 && p[1] > 200 && p[2] > 200;
      ++area;
    }
  EXPECT_GT(area, 0);
  EXPECT_GT(textPixels, 80) << combat << ": no text where \"" << score->text << "\" should be";
  EXPECT_LT(textPixels, area * 6 / 10) << combat << ": the score's box is a solid block, not text";
  std::filesystem::remove(settings);
}

INSTANTIATE_TEST_SUITE_P(Builds, CombatSceneRender, ::testing::Values(BuildKind::Touch, BuildKind::Desktop),
                         [](const ::testing::TestParamInfo<BuildKind>& info) {
                           return info.param == BuildKind::Touch ? std::string("Touch")
                                                                 : std::string("Desktop");
                         });
