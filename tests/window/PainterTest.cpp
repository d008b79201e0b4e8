// What the painter puts on the screen for each kind of widget, built as the game's scenes build
// them and painted alone at each screen shape the game is played at: every pixel stays inside
// the widget's rectangle, and a caption sits in the middle of its box. The layout test checks
// rectangles; this checks what is drawn in them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestWindow.h"
#include "app/render/CanvasPainter.h"
#include "app/render/Gl.h"
#include "names/OptionKeys.h"
#include "scenes/Common.h"
#include "support/TestWorld.h"

namespace {

// An offscreen picture of a given size to paint into.
class Target {
 public:
  Target(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
  void clear(glm::vec3 colour) const {
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Rows from the top.
  std::vector<std::uint8_t> read() const {
    std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width_) * height_ * 4), rows(flipped.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
      std::copy_n(flipped.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row,
                  rows.data() + static_cast<std::size_t>(y) * row);
    return rows;
  }

 private:
  int width_, height_;
  unsigned framebuffer_ = 0, colour_ = 0;
};

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  void add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  glm::vec2 centre() const { return {(left + right + 1) * 0.5f, (top + bottom + 1) * 0.5f}; }
};

// The pixels for which `keep` holds, as a box.
Box boxOf(const std::vector<std::uint8_t>& rgba, int width, int height,
          const std::function<bool(const std::uint8_t*)>& keep) {
  Box box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (keep(&rgba[(static_cast<std::size_t>(y) * width + x) * 4])) box.add(x, y);
  return box;
}

// A backdrop no widget is painted in.
constexpr glm::vec3 kBackdrop{0.5f, 0.0f, 0.5f};

bool differs(const std::uint8_t* p) {
  return std::abs(p[0] - 128) > 6 || p[1] > 6 || std::abs(p[2] - 128) > 6;
}
bool whiteText(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }

struct Kind {
  const char* name;
  // Builds the widget on the canvas; returns it.
  std::function<SceneObject&(World&, SceneObject&)> make;
  bool caption;  // a white caption that should sit centred on the widget
  bool face;     // a shape that fills its whole box, out to every edge
};

using namespace scenes;

const Kind kKinds[] = {
    {"button",
     [](World& w, SceneObject& c) -> SceneObject& {
       return button(w, c, "Button", anchor::middle, {0, 0}, {460, 150}, "Play", {}).object();
     },
     true, true},
    {"round button",
     [](World& w, SceneObject& c) -> SceneObject& {
       return button(w, c, "Fire", anchor::bottomRight, {-220, 460}, {160, 160}, "FLIP", {},
                     {0.85f, 0.2f, 0.18f, 0.95f})
           .object();
     },
     true, true},
    {"toggle",
     [](World& w, SceneObject& c) -> SceneObject& {
       return button(w, c, "Toggle", anchor::middle, {300, -200}, {320, 150}, "On", {}).object();
     },
     true, true},
    {"card",
     [](World& w, SceneObject& c) -> SceneObject& {
       Image& card = image(w, c, "Card", anchor::middle, {-300, 100}, {560, 400}, {0.06f, 0.09f, 0.2f, 0.94f},
                           "", true);
       label(w, card.object(), "CardText", anchor::middle, {0, 0}, {560, 400}, "Combat", 72.0f);
       return card.object();
     },
     true, true},
    {"panel",
     [](World& w, SceneObject& c) -> SceneObject& {
       return panel(w, c, "Panel", {0, 0}, {880, 780});
     },
     false, true},
    {"slider at its start",
     [](World& w, SceneObject& c) -> SceneObject& {
       Slider& s = slider(w, c, "SliderLow", anchor::middle, {0, 0}, {380, 150}, {});
       s.setValueWithoutNotify(0.0f);
       return s.object();
     },
     false, false},
    {"slider at its end",
     [](World& w, SceneObject& c) -> SceneObject& {
       Slider& s = slider(w, c, "SliderHigh", anchor::middle, {0, 0}, {380, 150}, {});
       s.setValueWithoutNotify(1.0f);
       return s.object();
     },
     false, false},
    {"dropdown",
     [](World& w, SceneObject& c) -> SceneObject& {
       return dropdown(w, c, "Dropdown", anchor::middle, {0, 0}, {420, 120}, {"Window", "Fullscreen"}, {})
           .object();
     },
     false, true},
    {"text on a chip",
     [](World& w, SceneObject& c) -> SceneObject& {
       TextLabel& words = label(w, c, "Keys", anchor::bottom, {0, 60}, {900, 66}, "W speed   Space fire",
                                30.0f, TextAlign::Centre, palette::white);
       words.backing = {0.03f, 0.05f, 0.11f, 0.62f};
       return words.object();
     },
     true, false},
    {"text with rim",
     [](World& w, SceneObject& c) -> SceneObject& {
       return label(w, c, "Score", anchor::topLeft, {300, -80}, {500, 110}, "Score: 22", 64.0f,
                    TextAlign::Centre, palette::white)
           .object();
     },
     true, false},
};

}  // namespace

TEST(Painter, EachWidgetKindStaysInsideItsRectangleWithItsCaptionCentred) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the painter check: " << reason;
  CanvasPainter painter;
  std::string error;
  ASSERT_TRUE(painter.init(desktopFontFile(), 1.0f, error)) << error;
  ASSERT_TRUE(painter.fontWarning().empty()) << painter.fontWarning();

  for (glm::ivec2 size :
       {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2532, 1170), glm::ivec2(720, 1280)}) {
    Target target(size.x, size.y);
    ASSERT_TRUE(target.complete());
    const CanvasMapping mapping =
        CanvasMapping::forScreen(static_cast<float>(size.x), static_cast<float>(size.y));
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
      TestWorld t;
      SceneObject* widget = nullptr;
      t.build([&](World& w) { widget = &kind.make(w, t.canvas()); });
      t->ui().setScreenAspect(mapping.aspect());
      t.frame();
      glm::vec2 tl, br;
      mapping.rectToScreen(widget->getComponent<RectTransform>()->canvasRect(), tl, br);

      target.clear(kBackdrop);
      painter.begin({static_cast<float>(size.x), static_cast<float>(size.y)});
      painter.paint(t.world(), mapping);
      painter.draw(size.x, size.y);
      const std::vector<std::uint8_t> pixels = target.read();

      // A soft edge may spill half a pixel either way of the rectangle's edge.
      const Box drawn = boxOf(pixels, size.x, size.y, differs);
      ASSERT_FALSE(drawn.empty()) << "nothing drawn";
      EXPECT_GE(drawn.left, std::floor(tl.x) - 1) << "past the left edge";
      EXPECT_GE(drawn.top, std::floor(tl.y) - 1) << "past the top edge";
      EXPECT_LE(drawn.right, std::ceil(br.x)) << "past the right edge";
      EXPECT_LE(drawn.bottom, std::ceil(br.y)) << "past the bottom edge";
      // A face reaches every edge of its box: one cut short (a disc clipped flat along the top)
      // leaves the edge's pixel row bare.
      if (kind.face) {
        EXPECT_LE(drawn.left, std::floor(tl.x + 0.5f)) << "short of the left edge";
        EXPECT_LE(drawn.top, std::floor(tl.y + 0.5f)) << "short of the top edge";
        EXPECT_GE(drawn.right, std::floor(br.x - 0.5f)) << "short of the right edge";
        EXPECT_GE(drawn.bottom, std::floor(br.y - 0.5f)) << "short of the bottom edge";
      }
      if (!kind.caption) continue;
      const Box text = boxOf(pixels, size.x, size.y, whiteText);
      ASSERT_FALSE(text.empty()) << "no caption drawn";
      const glm::vec2 middle = (tl + br) * 0.5f, off = text.centre() - middle;
      EXPECT_LE(std::abs(off.x), std::max(2.0f, (br.x - tl.x) * 0.02f)) << "caption off centre sideways";
      EXPECT_LE(std::abs(off.y), std::max(3.0f, (br.y - tl.y) * 0.08f)) << "caption off centre upright";
    }
  }
}

// The stored text size reaches the painter through the window's front end: a label with room
// grows by the chosen share, one in a tight box takes the largest size that still fits it.
TEST(Painter, TheStoredTextSizeGrowsLabelsThatHaveRoomAndKeepsTheRestInTheirBoxes) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the painter check: " << reason;
  struct Drawn {
    Box roomy, tight;
    glm::vec2 tightTopLeft, tightBottomRight;
  };
  auto draw = [&](int percent) {
    TestWorld t;
    SceneObject *roomy = nullptr, *tight = nullptr;
    t.build([&](World& w) {
      SceneObject& c = t.canvas();
      roomy = &label(w, c, "Roomy", anchor::middle, {0, 200}, {1200, 200}, "Score: 22", 40.0f,
                     TextAlign::Centre, palette::white)
                   .object();
      tight = &label(w, c, "Tight", anchor::middle, {0, -200}, {420, 60}, "Mute when inactive", 40.0f,
                     TextAlign::Centre, palette::white)
                   .object();
    });
    option_keys::textSize.write(t->settings(), percent);
    window->beforeFrame(t.world());
    t.frame();
    window->afterFrame(t.world(), 1.0f / 60.0f);
    window->render(t.world());
    const Screenshot shot = window->readPixels();
    window->present();
    const CanvasMapping mapping = window->mapping();
    Drawn drawn;
    auto within = [&](SceneObject& object, glm::vec2& tl, glm::vec2& br) {
      mapping.rectToScreen(object.getComponent<RectTransform>()->canvasRect(), tl, br);
      Box box;
      for (int y = static_cast<int>(tl.y) - 40; y < static_cast<int>(br.y) + 40; ++y)
        for (int x = 0; x < shot.width; ++x)
          if (y >= 0 && y < shot.height &&
              whiteText(&shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4]))
            box.add(x, y);
      return box;
    };
    glm::vec2 tl, br;
    drawn.roomy = within(*roomy, tl, br);
    drawn.tight = within(*tight, drawn.tightTopLeft, drawn.tightBottomRight);
    return drawn;
  };
  const Drawn normal = draw(100), large = draw(150);
  ASSERT_FALSE(normal.roomy.empty());
  ASSERT_FALSE(large.roomy.empty());
  const float grown = static_cast<float>(large.roomy.right - large.roomy.left) /
                      static_cast<float>(normal.roomy.right - normal.roomy.left);
  EXPECT_NEAR(grown, 1.5f, 0.08f);
  EXPECT_GT(large.roomy.bottom - large.roomy.top, (normal.roomy.bottom - normal.roomy.top) * 1.35f);
  // The tight label may grow a little, never out of its box.
  EXPECT_GE(large.tight.right - large.tight.left, normal.tight.right - normal.tight.left);
  EXPECT_GE(large.tight.left, std::floor(large.tightTopLeft.x) - 1);
  EXPECT_LE(large.tight.right, std::ceil(large.tightBottomRight.x) + 1);
}

// The controls size grows what is drawn of a growing widget, face and caption alike, out of its
// corner and still inside the screen; a widget that does not grow is drawn as before.
TEST(Painter, TheControlsSizeGrowsTheFaceAndCaptionOfGrowingWidgetsOnly) {
  std::string reason;
  std::unique_ptr<TestWindow> window = TestWindow::open(reason);
  if (!window) GTEST_SKIP() << "no window for the painter check: " << reason;
  struct Drawn {
    Box face, caption, fixed;
  };
  auto draw = [&](float scale) {
    TestWorld t;
    t.build([&](World& w) {
      SceneObject& c = t.canvas();
      growing(button(w, c, "Grows", anchor::bottomRight, {-220, 210}, {230, 230}, "FIRE", {},
                     {0.1f, 0.6f, 0.2f, 1.0f}));
      button(w, c, "Fixed", anchor::topLeft, {300, -200}, {300, 150}, "", {}, {0.1f, 0.2f, 0.9f, 1.0f});
    });
    t->ui().setInterfaceScale(scale);
    window->beforeFrame(t.world());
    t.frame();
    window->afterFrame(t.world(), 1.0f / 60.0f);
    window->render(t.world());
    const Screenshot shot = window->readPixels();
    window->present();
    Drawn drawn;
    drawn.face = boxOf(shot.rgba, shot.width, shot.height,
                       [](const std::uint8_t* p) { return p[1] > 110 && p[0] < 90; });
    drawn.caption = boxOf(shot.rgba, shot.width, shot.height, whiteText);
    drawn.fixed = boxOf(shot.rgba, shot.width, shot.height,
                        [](const std::uint8_t* p) { return p[2] > 160 && p[0] < 90; });
    drawn.face.left = std::max(drawn.face.left, shot.width / 2);  // the green face only, right half
    return std::pair{drawn, glm::ivec2(shot.width, shot.height)};
  };
  const auto [normal, size] = draw(1.0f);
  const auto [large, _] = draw(1.5f);
  ASSERT_FALSE(normal.face.empty());
  ASSERT_FALSE(large.caption.empty());
  auto width = [](const Box& b) { return static_cast<float>(b.right - b.left + 1); };
  EXPECT_NEAR(width(large.face) / width(normal.face), 1.5f, 0.05f);
  EXPECT_NEAR(width(large.caption) / width(normal.caption), 1.5f, 0.1f);
  // Out of its corner and still on the screen.
  EXPECT_LT(large.face.right, size.x);
  EXPECT_LT(large.face.bottom, size.y);
  EXPECT_LT(large.face.left, normal.face.left);
  EXPECT_EQ(width(large.fixed), width(normal.fixed));
  EXPECT_EQ(large.fixed.top, normal.fixed.top);
}
