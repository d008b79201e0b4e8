// What the painter puts in its draw list for each kind of widget, read straight from the list (no
// GL): where a label's text sits in its box for each alignment, the dark rim round light text,
// and how much of a gauge its fill amount paints, for each way of filling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/desktop/SdlPlatform.h"
#include "app/render/CanvasPainter.h"
#include "scenes/Common.h"
#include "support/TestWorld.h"

namespace {

// A 1920x1080 screen: a canvas unit is a point, y flipped.
constexpr glm::vec2 kScreen{1920.0f, 1080.0f};

struct Painted {
  DrawList list;
  Rect box;  // the widget's rectangle in screen points (y down)
};

// Paints the one widget `make` builds, alone on a canvas.
Painted paintAlone(const std::function<SceneObject&(World&, SceneObject&)>& make) {
  static CanvasPainter* painter = [] {
    auto* made = new CanvasPainter;
    made->useFont(bakeUiFont(desktopFontFile(), 1.0f), 1.0f);
    return made;
  }();
  TestWorld t;
  SceneObject* widget = nullptr;
  t.build([&](World& w) { widget = &make(w, scenes::canvas(w)); });
  t->ui().setScreenAspect(kScreen.x / kScreen.y);
  t.frame();
  const CanvasMapping mapping = CanvasMapping::forScreen(kScreen.x, kScreen.y);
  glm::vec2 tl, br;
  mapping.rectToScreen(widget->getComponent<RectTransform>()->canvasRect(), tl, br);
  painter->begin(kScreen);
  painter->paint(t.world(), mapping);
  return {painter->drawList(), {tl.x, tl.y, br.x - tl.x, br.y - tl.y}};
}

struct Extent {
  glm::vec2 min{std::numeric_limits<float>::max()}, max{std::numeric_limits<float>::lowest()};
  int vertices = 0;
  void add(glm::vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
    ++vertices;
  }
};

// The vertices of glyph quads (those reading the atlas away from its solid point) in a colour.
Extent glyphsIn(const DrawList& list, std::uint32_t colour) {
  Extent extent;
  for (const DrawList::Vertex& v : list.vertices())
    if (v.colour == colour && v.uv != list.solidUv()) extent.add(v.position);
  return extent;
}

// The clip rectangle of the run that draws the vertices of this colour (the last such run).
glm::vec4 clipOf(const DrawList& list, std::uint32_t colour) {
  glm::vec4 clip(0.0f);
  for (const DrawList::Command& command : list.commands())
    for (std::uint32_t i = command.firstIndex; i < command.firstIndex + command.indexCount; ++i)
      if (list.vertices()[list.indices()[i]].colour == colour) clip = command.clip;
  return clip;
}

const std::uint32_t kWhite = rgba(255, 255, 255, 255);
const std::uint32_t kRim = rgba(10, 14, 28, static_cast<int>(255 * 0.7f));
const std::uint32_t kShadow = rgba(0, 0, 0, static_cast<int>(255 * 0.55f));

}  // namespace

TEST(PainterList, ALabelSitsInItsBoxAsItIsAligned) {
  struct Case {
    TextAlign align;
    const char* name;
  };
  for (const Case c :
       {Case{TextAlign::Left, "left"}, Case{TextAlign::Centre, "centre"}, Case{TextAlign::Right, "right"}}) {
    SCOPED_TRACE(c.name);
    const Painted painted = paintAlone([&](World& w, SceneObject& canvas) -> SceneObject& {
      return scenes::label(w, canvas, "Score", {0.5f, 0.5f}, {100.0f, 50.0f}, {700.0f, 120.0f}, "Score: 22",
                           48.0f, c.align, {1.0f, 1.0f, 1.0f, 1.0f})
          .object();
    });
    const Extent text = glyphsIn(painted.list, kWhite);
    ASSERT_GT(text.vertices, 0) << "no text drawn";
    const Rect& box = painted.box;
    const float width = text.max.x - text.min.x;
    EXPECT_GT(width, 100.0f);
    EXPECT_LT(width, box.width * 0.6f);
    // Within a few points of the edge it is set against (a glyph's own side bearing).
    if (c.align == TextAlign::Left) EXPECT_NEAR(text.min.x, box.x, 6.0f);
    if (c.align == TextAlign::Right) EXPECT_NEAR(text.max.x, box.x + box.width, 6.0f);
    if (c.align == TextAlign::Centre)
      EXPECT_NEAR((text.min.x + text.max.x) * 0.5f, box.x + box.width * 0.5f, 3.0f);
    // Every alignment keeps the line in the middle of the box's height.
    EXPECT_NEAR((text.min.y + text.max.y) * 0.5f, box.y + box.height * 0.5f, 48.0f * 0.2f);
  }
}

TEST(PainterList, LightTextHasADarkRimAndAShadow) {
  struct Case {
    const char* name;
    Colour colour;
    std::uint32_t drawn;
    bool rimmed;
  };
  const Case cases[] = {{"white", {1.0f, 1.0f, 1.0f, 1.0f}, kWhite, true},
                        {"dark blue", {0.1f, 0.1f, 0.4f, 1.0f}, rgba(26, 26, 102, 255), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Painted painted = paintAlone([&](World& w, SceneObject& canvas) -> SceneObject& {
      return scenes::label(w, canvas, "Title", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 120.0f}, "PLANET", 60.0f,
                           TextAlign::Centre, c.colour)
          .object();
    });
    const Extent text = glyphsIn(painted.list, c.drawn), rim = glyphsIn(painted.list, kRim),
                 shadow = glyphsIn(painted.list, kShadow);
    ASSERT_GT(text.vertices, 0);
    if (!c.rimmed) {
      // Dark text sits on light fields: no rim, and no shadow to smudge it.
      EXPECT_EQ(rim.vertices, 0);
      EXPECT_EQ(shadow.vertices, 0);
      continue;
    }
    EXPECT_EQ(shadow.vertices, text.vertices);
    EXPECT_GT(shadow.min.x, text.min.x) << "the shadow falls down and right";
    EXPECT_GT(shadow.min.y, text.min.y);
    // Four copies, one each way round the text.
    EXPECT_EQ(rim.vertices, 4 * text.vertices);
    EXPECT_LT(rim.min.x, text.min.x);
    EXPECT_GT(rim.max.x, text.max.x);
    EXPECT_LT(rim.min.y, text.min.y);
    EXPECT_GT(rim.max.y, text.max.y);
  }
}

TEST(PainterList, AGaugePaintsTheShareItsFillAmountSays) {
  const Colour red{1.0f, 0.0f, 0.0f, 1.0f};
  const std::uint32_t drawn = rgba(255, 0, 0, 255);
  struct Case {
    Image::Fill fill;
    float amount;
  };
  const Case cases[] = {{Image::Fill::Horizontal, 0.25f}, {Image::Fill::Horizontal, 1.0f},
                        {Image::Fill::Vertical, 0.4f},    {Image::Fill::Vertical, 0.0f},
                        {Image::Fill::Radial, 0.25f},     {Image::Fill::Radial, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.fill)) + " at " + std::to_string(c.amount));
    const Painted painted = paintAlone([&](World& w, SceneObject& canvas) -> SceneObject& {
      Image& gauge = scenes::image(w, canvas, "Gauge", {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 400.0f}, red);
      gauge.fill = c.fill;
      gauge.setFillAmount(c.amount);
      return gauge.object();
    });
    const Rect& box = painted.box;
    const DrawList& list = painted.list;
    if (c.fill == Image::Fill::Radial) {
      // The filled pie's rim points sweep the share of a full turn.
      const glm::vec2 centre = box.centre();
      std::vector<float> angles;
      for (const DrawList::Vertex& v : list.vertices())
        if (v.colour == drawn && glm::length(v.position - centre) > box.width * 0.3f)
          angles.push_back(std::atan2(v.position.y - centre.y, v.position.x - centre.x));
      ASSERT_FALSE(angles.empty());
      std::sort(angles.begin(), angles.end());
      // The largest gap between neighbouring rim points is the part left unfilled.
      float gap = angles.front() + 2.0f * glm::pi<float>() - angles.back();
      for (std::size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
      EXPECT_NEAR(1.0f - gap / (2.0f * glm::pi<float>()), c.amount, 0.05f);
      continue;
    }
    bool any = false;
    for (const DrawList::Vertex& v : list.vertices()) any = any || v.colour == drawn;
    if (c.amount == 0.0f) {
      EXPECT_FALSE(any) << "an empty gauge shows only its track";
      continue;
    }
    ASSERT_TRUE(any);
    const glm::vec4 clip = clipOf(list, drawn);
    if (c.fill == Image::Fill::Horizontal) {
      EXPECT_NEAR(clip.x, box.x, 0.5f) << "fills from the left";
      EXPECT_NEAR(clip.z - clip.x, box.width * c.amount, 1.0f);
    } else {
      EXPECT_NEAR(clip.w, box.y + box.height, 0.5f) << "fills from the bottom";
      EXPECT_NEAR(clip.w - clip.y, box.height * c.amount, 1.0f);
    }
  }
}
