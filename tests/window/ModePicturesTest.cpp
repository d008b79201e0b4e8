// The level select's pictures of the modes come from the game itself: each mode's scene, played a
// while by the pilot and drawn through the renderer, gives a full picture of its own.

#include <gtest/gtest.h>

#include <set>

#include "TestWindow.h"
#include "app/frontend/ModePictures.h"

TEST(ModePictures, EachModeIsPicturedFromItsOwnSceneInBothBuilds) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the picture check: " << reason;
  EXPECT_EQ(ModePictures::sceneOf("picture_1"), 1);
  EXPECT_EQ(ModePictures::sceneOf("picture_2"), 2);
  EXPECT_EQ(ModePictures::sceneOf("vignette"), 0);
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    const ModePictures pictures(build);
    const TextureImage combat = pictures.take(1), race = pictures.take(2);
    for (const TextureImage* picture : {&combat, &race}) {
      ASSERT_EQ(picture->width, ModePictures::kWidth);
      ASSERT_EQ(picture->height, ModePictures::kHeight);
      // A scene, not a blank: sky, ground, the craft and what flies with it.
      std::set<std::uint32_t> colours;
      for (std::size_t i = 0; i < picture->rgba.size(); i += 4)
        colours.insert(static_cast<std::uint32_t>(picture->rgba[i]) << 16 | picture->rgba[i + 1] << 8 |
                       picture->rgba[i + 2]);
      EXPECT_GT(colours.size(), 200u);
    }
    EXPECT_NE(combat.rgba, race.rgba) << "each mode its own picture";
  }
}
