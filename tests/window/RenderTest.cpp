// Opens a real window (X, Xvfb or SDL's offscreen driver) and renders a small combat-like
// world. Skipped with the reason where no display or GL context can be had.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <set>

#include "DemoWorld.h"
#include "TestWindow.h"
#include "support/TestWorld.h"

namespace {

// The temporary string from TempDir() lives until the whole return expression is done, so its
// c_str() is still valid while the path is copied.
std::string shotPath(const std::string& name) {
  const char* dir = std::getenv("SKYSHELL_SCREENSHOT_DIR");
  return std::string(dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
}

// Where a point of the world lands in a 16:9 picture taken through this camera.
glm::ivec2 pixelOf(const Screenshot& shot, const Camera& camera, glm::vec3 world) {
  const glm::mat4 viewProjection =
      projectionMatrix(camera, 1280.0f / 720.0f) * viewMatrix(camera.object().transform());
  const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {static_cast<int>((ndc.x * 0.5f + 0.5f) * shot.width),
          static_cast<int>((0.5f - ndc.y * 0.5f) * shot.height)};
}

}  // namespace

TEST(WindowRender, CombatLikeFrameIsNotBlank) {
  // open() fills the reason only on failure, so a machine without a window reports a skip, not a
  // failed render.
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;

  TestWorld t("MainAndroid");
  t.build([](World& w) { demo::build(w); });
  // A few frames, so the missile leaves a trail and the explosion grows.
  for (int i = 0; i < 12; ++i) {
    window.beforeFrame(t.world());
    // Twelve steps of 0.25 move the shot 3 units in all, spread over the frames so that a trail
    // has positions to join.
    if (auto shot = t->find("Shot")) shot->transform().translate({0.0f, 0.0f, 0.25f});
    t.frame();
    window.afterFrame(t.world(), 1.0f / 60.0f);
    window.render(t.world());
    // The twelfth frame is not presented here: readPixels() and saveScreenshot() both read the
    // back buffer, whose contents are undefined once it is swapped.
    if (i + 1 < 12) window.present();
  }
  Screenshot shot = window.readPixels();
  std::string error;
  ASSERT_TRUE(window.saveScreenshot(shotPath("combat.png"), error)) << error;
  window.present();

  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);
  std::set<std::uint32_t> colours;
  std::size_t background = 0, total = 0;
  // Packs a pixel as 0xRRGGBB and drops alpha. Rows count from the top of the picture, four bytes
  // a pixel.
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  };
  // The bottom left pixel, (0, 719), stands in for the background when looking for a picture of
  // nearly one colour.
  const std::uint32_t corner = pixel(0, shot.height - 1);
  // Every third pixel both ways gives 427 by 240, or 102480 samples; the background must match
  // fewer than 92232 of them.
  for (int y = 0; y < shot.height; y += 3)
    for (int x = 0; x < shot.width; x += 3) {
      colours.insert(pixel(x, y));
      background += pixel(x, y) == corner;
      ++total;
    }
  EXPECT_GT(colours.size(), 500u) << "the frame looks flat";
  EXPECT_LT(background, total * 9 / 10) << "the frame is mostly one colour";

  // The planet fills the lower middle of the picture; the sky above the craft is dark.
  const std::uint8_t* middle =
      &shot.rgba[(static_cast<std::size_t>(shot.height * 3 / 4) * shot.width + shot.width / 2) * 4];
  // The three channels add up to at most 765, so 60 asks for a little light at pixel (640, 540),
  // not for a certain colour.
  EXPECT_GT(int(middle[0]) + middle[1] + middle[2], 60) << "no lit ground below the craft";
}

// Building the programs ahead draws nothing and leaves no state behind that changes a frame.
TEST(WindowRender, ProgramsBuiltAheadLeaveTheFrameAsItWas) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;
  TestWorld t("MainAndroid");
  t.build([](World& w) { demo::build(w); });
  for (int i = 0; i < 3; ++i) {
    window.beforeFrame(t.world());
    t.frame();
    window.afterFrame(t.world(), 1.0f / 60.0f);
    window.render(t.world());
    if (i < 2) window.present();
  }
  const Screenshot drawn = window.readPixels();
  window.frontend->renderer().prepareDraws([] { return true; });
  EXPECT_TRUE(window.readPixels().rgba == drawn.rgba) << "building the programs drew on the frame";
  window.render(t.world());
  EXPECT_TRUE(window.readPixels().rgba == drawn.rgba) << "the next frame is not the same";
  window.present();
}

TEST(WindowRender, SplitScreenDrawsEachCameraIntoItsViewport) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;

  TestWorld t("SplitScreen");
  t.build([](World& w) {
    demo::build(w, {0, false});
    auto main = w.findWithTag("MainCamera");
    // A viewport is x, y, width and height as fractions of the window: the main camera gets the
    // left half, and the second one starts at 0.5.
    main->getComponent<Camera>()->viewport = {0.0f, 0.0f, 0.5f, 1.0f};
    SceneObject& second = w.createObject("Camera2");
    second.transform().setPosition({0.0f, 0.0f, -140.0f});
    second.transform().lookAt({0.0f, 0.0f, 0.0f});
    auto& camera = second.addComponent<Camera>();
    camera.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
    // A red unlike the dark sky of the main camera, so a corner pixel tells which camera cleared
    // that half.
    camera.background = {0.5f, 0.0f, 0.0f, 1.0f};
    camera.depth = 1;
  });
  window.beforeFrame(t.world());
  t.frame();
  window.render(t.world());
  Screenshot shot = window.readPixels();
  window.present();
  // The right half clears to its camera's red; its corner shows it.
  const std::uint8_t* rightCorner =
      &shot.rgba[(static_cast<std::size_t>(2) * shot.width + shot.width - 3) * 4];
  // Both samples lie in row 2, at columns 2 and 1277, just inside the edges. Comparing red alone
  // is enough, as the second background has no other channel.
  const std::uint8_t* leftCorner = &shot.rgba[(static_cast<std::size_t>(2) * shot.width + 2) * 4];
  EXPECT_GT(rightCorner[0], 100);
  EXPECT_LT(leftCorner[0], 60);
}

// The scene drawn at half the pixels is stretched over the whole screen: block by block the
// picture matches the one drawn at full size (only softer), not shifted, flipped or cut short.
TEST(WindowRender, HalfScaleSceneFillsTheScreenAsTheFullOne) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;

  TestWorld t("MainAndroid");
  t.build([](World& w) { demo::build(w); });
  window.beforeFrame(t.world());
  t.frame();
  window.afterFrame(t.world(), 1.0f / 60.0f);
  window.render(t.world());
  const Screenshot full = window.readPixels();
  window.present();
  window.frontend->setRenderScale(0.5f);
  window.render(t.world());
  const Screenshot half = window.readPixels();
  std::string error;
  ASSERT_TRUE(savePng(half, shotPath("half-scale.png"), error)) << error;
  window.present();
  window.frontend->setRenderScale(1.0f);

  ASSERT_EQ(half.width, full.width);
  ASSERT_EQ(half.height, full.height);
  constexpr int kBlocks = 8;
  auto blockMean = [](const Screenshot& shot, int bx, int by) {
    glm::dvec3 sum(0.0);
    const int x0 = bx * shot.width / kBlocks, x1 = (bx + 1) * shot.width / kBlocks;
    const int y0 = by * shot.height / kBlocks, y1 = (by + 1) * shot.height / kBlocks;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
        sum += glm::dvec3(p[0], p[1], p[2]);
      }
    return sum / static_cast<double>((x1 - x0) * (y1 - y0));
  };
  double darkest = 1e9, brightest = 0.0;
  for (int by = 0; by < kBlocks; ++by)
    for (int bx = 0; bx < kBlocks; ++bx) {
      const glm::dvec3 a = blockMean(full, bx, by), b = blockMean(half, bx, by);
      const glm::dvec3 gap = glm::abs(a - b);
      EXPECT_LT(std::max({gap.r, gap.g, gap.b}), 12.0) << "block " << bx << "," << by << " differs";
      darkest = std::min(darkest, a.r + a.g + a.b);
      brightest = std::max(brightest, a.r + a.g + a.b);
    }
  // The picture has something in it to compare: a flipped or shifted stretch would show.
  EXPECT_GT(brightest - darkest, 60.0);
}

// A measurement, not a check: run with --gtest_also_run_disabled_tests to print frame times.
TEST(WindowRender, DISABLED_MeasureFrameTime) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window: " << reason;
  TestWindow& window = *opened;
  for (int extra : {0, 300, 600}) {
    TestWorld t("MainAndroid");
    t.build([&](World& w) { demo::build(w, {extra, true}); });
    // Ten untimed frames first, so that one-off work on a new world stays out of the averages.
    for (int i = 0; i < 10; ++i) {
      window.beforeFrame(t.world());
      t.frame();
      window.render(t.world());
      window.present();
    }
    const int frames = 60;
    double renderTotal = 0.0;
    auto start = std::chrono::steady_clock::now();
    // The frame time covers the world step, the drawing and the swap; TestWindow turns vsync off,
    // so the swap is not meant to wait for the screen. The render time is only the span of the
    // render() call, summed from each frame.
    for (int i = 0; i < frames; ++i) {
      window.beforeFrame(t.world());
      t.frame();
      window.afterFrame(t.world(), 1.0f / 60.0f);
      window.render(t.world());
      window.present();
      renderTotal += window.lastRenderMilliseconds();
    }
    double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The counts describe the state after the last timed frame, while the times are means over all
    // 60.
    std::cout << "objects " << t->objectCount() << ", instances "
              << window.renderer().snapshot().instanceCount() << ", draw calls "
              << window.renderer().drawCalls() << ": frame " << total / frames << " ms, render "
              << renderTotal / frames << " ms" << std::endl;
  }
}

// The planet seen from afar: the half inside the "darkSide" volume is drawn as night.
TEST(WindowRender, NightSideFollowsTheDarkSideVolume) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;

  TestWorld t("MainAndroid");
  t.build([](World& w) {
    demo::build(w, {0, false});
    auto camera = w.findWithTag("MainCamera");
    camera->transform().setPosition({-150.0f, 20.0f, 0.0f});
    camera->transform().lookAt({0.0f, 0.0f, 0.0f});
  });
  window.beforeFrame(t.world());
  t.frame();
  window.render(t.world());
  Screenshot shot = window.readPixels();
  std::string error;
  ASSERT_TRUE(window.saveScreenshot(shotPath("planet.png"), error)) << error;
  window.present();

  // Where the day side (+Z) and the night side (-Z) of the ground land in the picture.
  const Camera& camera = *t->mainCamera();
  auto brightnessAt = [&](glm::vec3 world) {
    const glm::ivec2 at = pixelOf(shot, camera, world);
    const int x = at.x, y = at.y;
    int sum = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y + dy) * shot.width + x + dx) * 4];
        sum += p[0] + p[1] + p[2];
      }
    return sum / 81;
  };
  int day = brightnessAt(glm::normalize(glm::vec3(-0.5f, 0.1f, 0.8f)) * 45.0f);
  int night = brightnessAt(glm::normalize(glm::vec3(-0.5f, 0.1f, -0.8f)) * 45.0f);
  EXPECT_GT(day, night + 60) << "day " << day << ", night " << night;
}

// The air is laid down before the solid world: a box seen against the planet's glowing rim, where
// the air's grid is drawn, keeps its own colour.
TEST(WindowRender, SolidWorldStandsInFrontOfTheAir) {
  std::string reason;
  std::unique_ptr<TestWindow> opened = TestWindow::open(reason);
  if (!opened) GTEST_SKIP() << "no window for the render check: " << reason;
  TestWindow& window = *opened;

  // The rim on the day side, at the left of the picture.
  const glm::vec3 eye(-150.0f, 20.0f, 0.0f), rim(0.0f, 0.0f, 52.0f);
  const glm::vec3 boxAt = glm::mix(eye, rim, 0.5f);
  TestWorld t("MainAndroid");
  t.build([&](World& w) {
    demo::build(w, {0, false});
    auto camera = w.findWithTag("MainCamera");
    camera->transform().setPosition(eye);
    camera->transform().lookAt({0.0f, 0.0f, 0.0f});
    SceneObject& box = w.createObject("RedBox");
    box.transform().setPosition(boxAt);
    box.transform().localScale = glm::vec3(6.0f);
    auto& renderer = box.addComponent<MeshRenderer>();
    renderer.mesh = "box";
    renderer.colour = {1.0f, 0.0f, 0.0f, 1.0f};
  });
  window.beforeFrame(t.world());
  t.frame();
  window.render(t.world());
  Screenshot shot = window.readPixels();
  std::string error;
  ASSERT_TRUE(window.saveScreenshot(shotPath("box-against-air.png"), error)) << error;
  window.present();

  const Camera& camera = *t->mainCamera();
  auto colourAt = [&](glm::vec3 world) {
    const glm::ivec2 at = pixelOf(shot, camera, world);
    return &shot.rgba[(static_cast<std::size_t>(at.y) * shot.width + at.x) * 4];
  };
  // Above the box along the rim: the air's own glow.
  const std::uint8_t* air = colourAt(rim + glm::vec3(0.0f, 12.0f, 0.0f));
  EXPECT_GT(int(air[2]), int(air[0]) + 20) << "no blue air beside the box";
  const std::uint8_t* box = colourAt(boxAt);
  EXPECT_GT(int(box[0]), 2 * (int(box[1]) + int(box[2])) + 40)
      << "the box shows " << int(box[0]) << "," << int(box[1]) << "," << int(box[2]);
}
