// Captions for the important sounds: which sounds get one, from which side of the screen, for how
// long, and that the stored switch puts them on the screen near that side.

#include <gtest/gtest.h>

#include "TestWindow.h"
#include "app/frontend/SoundCaptions.h"
#include "app/render/CanvasPainter.h"
#include "names/OptionKeys.h"
#include "scenes/Common.h"
#include "support/TestWorld.h"

namespace {

SourceState sound(std::uint64_t key, const std::string& clip, glm::vec3 at, bool placed = true,
                  bool loop = false) {
  SourceState s;
  s.key = key;
  s.clip = clip;
  s.playing = true;
  s.playCount = 1;
  s.loop = loop;
  s.placed = placed;
  s.position = at;
  return s;
}

// The camera at (0, 52, -8) looking along +z, the craft ahead of it.
CaptionView view() {
  CaptionView v;
  v.listener = {true, {0.0f, 52.0f, -8.0f}, {1.0f, 0.0f, 0.0f}};
  v.up = {0.0f, 1.0f, 0.0f};
  v.hasCraft = true;
  v.craft = {0.0f, 50.0f, 0.0f};
  return v;
}

}  // namespace

TEST(SoundCaptions, ImportantSoundsNearbyAreCaptionedFromTheirSideForAWhile) {
  struct Case {
    const char* what;
    SourceState source;
    const char* caption;  // empty: none
    float sideX;
  };
  const Case cases[] = {
      {"a plane firing on the left", sound(1, "missile", {-20.0f, 50.0f, 5.0f}), "Missile fired", -1.0f},
      {"a plane firing on the right", sound(2, "missile", {20.0f, 50.0f, 5.0f}), "Missile fired", 1.0f},
      {"the player's own shot", sound(3, "missile", {0.0f, 50.0f, 1.0f}), "", 0.0f},
      {"a plane firing far off", sound(4, "missile", {-90.0f, 40.0f, 5.0f}), "", 0.0f},
      {"a plane on a collision course", sound(5, "warning", {15.0f, 52.0f, 10.0f}), "Collision warning",
       1.0f},
      {"the low-health alarm", sound(6, "alarm", {}, false, true), "Low health", 0.0f},
      {"an explosion", sound(7, "explosion", {-5.0f, 50.0f, 5.0f}), "", 0.0f},
  };
  for (const Case& c : cases) {
    SoundCaptions captions;
    captions.update({c.source}, view(), 10.0);
    if (!*c.caption) {
      EXPECT_TRUE(captions.shown().empty()) << c.what;
      continue;
    }
    ASSERT_EQ(captions.shown().size(), 1u) << c.what;
    const SoundCaption& shown = captions.shown().front();
    EXPECT_EQ(shown.text, c.caption) << c.what;
    if (c.sideX != 0.0f) {
      EXPECT_GT(shown.side.x * c.sideX, 0.8f) << c.what;
    }
    // A single sound's caption stays its while, then goes; a loop's stays while it plays.
    captions.update({c.source}, view(), 10.0 + SoundCaptions::kShownSeconds - 0.1);
    EXPECT_EQ(captions.shown().size(), 1u) << c.what;
    captions.update({c.source}, view(), 10.0 + SoundCaptions::kShownSeconds + 0.1);
    EXPECT_EQ(captions.shown().size(), c.source.loop ? 1u : 0u) << c.what;
  }
}

// Through the window's front end: with the switch on, a plane firing on the left puts a caption
// in the left half of the screen; with it off, nothing is written.
TEST(SoundCaptions, TheStoredSwitchPutsTheCaptionOnTheScreenOnTheSoundsSide) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the caption check: " << reason;
  auto goldPixels = [&](bool on) {
    TestWorld t;
    t.build([&](World& w) {
      SceneObject& camera = w.createObject("Camera");
      camera.setTag("MainCamera");
      camera.addComponent<Camera>();
      camera.transform().setPosition({0.0f, 52.0f, -8.0f});
      SceneObject& shot = w.createObject("EnemyShot");
      shot.transform().setPosition({-20.0f, 50.0f, 5.0f});
      shot.addComponent<AudioSource>().clip = "missile";
    });
    option_keys::soundCaptions.write(t->settings(), on ? 1 : 0);
    window->beforeFrame(t.world());
    t.frame();
    window->afterFrame(t.world(), 1.0f / 60.0f);
    window->render(t.world());
    const Screenshot shot = window->readPixels();
    window->present();
    int left = 0, right = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
        if (p[0] > 200 && p[1] > 170 && p[2] < 140) ++(x < shot.width / 2 ? left : right);
      }
    return std::pair{left, right};
  };
  const auto [offLeft, offRight] = goldPixels(false);
  const auto [onLeft, onRight] = goldPixels(true);
  // A star or the sun may give a gold pixel or two; the caption's rim gives hundreds.
  EXPECT_LT(offLeft + offRight, 20);
  EXPECT_GT(onLeft, 200);
  EXPECT_LT(onRight, 20);
}

// A caption goes to the nearest place on its side clear of what the play screen shows there (the
// stick on the left, the warnings board on the right) and of the other captions; the world's own
// marks under the HUD do not push it.
TEST(SoundCaptions, CaptionsKeepClearOfTheControlsTheBoardAndEachOther) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the caption check: " << reason;
  CanvasPainter painter;
  std::string error;
  ASSERT_TRUE(painter.init(desktopFontFile(), 1.0f, error)) << error;
  using namespace scenes;
  for (glm::vec2 size : {glm::vec2(1280, 720), glm::vec2(2532, 1170)}) {
    const CanvasMapping mapping = CanvasMapping::forScreen(size.x, size.y);
    TestWorld t;
    std::vector<SceneObject*> shown;
    t.build([&](World& w) {
      SceneObject& hud = t.canvas();
      shown.push_back(
          &image(w, hud, "Stick", anchor::left, {260, -60}, {510, 510}, palette::white, "", true).object());
      shown.push_back(&image(w, hud, "Board", anchor::right, {-330, 0}, {600, 500}, palette::panel).object());
      SceneObject& marks = canvas(w, "Marks", -1);
      image(w, marks, "Pointer", anchor::left, {120, 0}, {110, 110}, palette::gold);
    });
    t->ui().setScreenAspect(mapping.aspect());
    t.frame();
    painter.begin(size);
    painter.paint(t.world(), mapping);
    std::vector<std::pair<glm::vec2, glm::vec2>> boxes;
    for (glm::vec2 side : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(1, 0)}) {
      glm::vec2 tl, br;
      painter.paintCaption("Collision warning", side, mapping, &tl, &br);
      EXPECT_EQ((tl.x + br.x) * 0.5f < size.x * 0.5f, side.x < 0.0f) << "on the sound's side";
      EXPECT_GE(tl.x, 0.0f);
      EXPECT_LE(br.x, size.x);
      boxes.push_back({tl, br});
    }
    auto apart = [](glm::vec2 atl, glm::vec2 abr, glm::vec2 btl, glm::vec2 bbr) {
      return abr.x <= btl.x || bbr.x <= atl.x || abr.y <= btl.y || bbr.y <= atl.y;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (SceneObject* widget : shown) {
        glm::vec2 tl, br;
        mapping.rectToScreen(widget->getComponent<RectTransform>()->canvasRect(), tl, br);
        EXPECT_TRUE(apart(boxes[i].first, boxes[i].second, tl, br))
            << "caption " << i << " on " << widget->name();
      }
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_TRUE(apart(boxes[i].first, boxes[i].second, boxes[j].first, boxes[j].second))
            << i << " and " << j;
    }
  }
}
