// The canvas's flat shapes and its font: outlines that keep their size, soft rims outside the
// shape, runs split where the clip or the picture changes, and text measured by its advances.

#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/SdlPlatform.h"
#include "app/render/DrawList.h"
#include "app/render/Font.h"

namespace {

// Area covered by the list's opaque triangles (the soft rim left out).
float opaqueArea(const DrawList& list) {
  float area = 0.0f;
  const auto& v = list.vertices();
  const auto& idx = list.indices();
  // Indices come in threes, one triangle each. Testing i + 2 against the size leaves out an
  // unfinished triangle at the end and also holds for an empty list.
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    const auto &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
    // A rim triangle runs from full colour to clear, so it has at least one corner of zero alpha.
    // Leaving out such triangles keeps only the solid inside.
    if (alphaOf(a.colour) == 0 || alphaOf(b.colour) == 0 || alphaOf(c.colour) == 0) continue;
    glm::vec2 ab = b.position - a.position, ac = c.position - a.position;
    // Half the cross product of two sides. The absolute value makes either winding count as
    // positive, so a triangle drawn the other way round cannot cancel its neighbour.
    area += std::abs(ab.x * ac.y - ab.y * ac.x) * 0.5f;
  }
  return area;
}

}  // namespace

TEST(DrawList, FilledShapesCoverTheirAreaWithASoftRimOutside) {
  const float pi = 3.14159265f;
  struct Case {
    const char* name;
    void (*draw)(DrawList&);
    float area, perimeter;
    glm::vec2 min, max;
  };
  const Case cases[] = {
      {"square",
       [](DrawList& l) {
         l.rectFilled({10, 10}, {110, 60}, rgba(255, 0, 0, 255));
       },
       5000.0f,
       0.0f /* square corners need no rim */,
       {10, 10},
       {110, 60}},
      {"rounded",
       [](DrawList& l) {
         // With a radius of 10 the four corners together lose a 20 by 20 square less a disc: 5000
         // - 85.8 = 4914.2. The outline shrinks from 300 to about 282.8 in the same way.
         l.rectFilled({10, 10}, {110, 60}, rgba(255, 0, 0, 255), 10.0f);
       },
       5000.0f - (4.0f - pi) * 100.0f,
       300.0f - (8.0f - 2.0f * pi) * 10.0f,
       {10, 10},
       {110, 60}},
      {"disc",
       [](DrawList& l) {
         // A polygon of 48 sides inscribed in a circle has about 0.3% less area than the circle,
         // which the 0.5% tolerance below takes in.
         l.circleFilled({50, 50}, 20.0f, rgba(0, 0, 255, 255), 48);
       },
       pi * 400.0f,
       2.0f * pi * 20.0f,
       {30, 30},
       {70, 70}},
      {"triangle",
       [](DrawList& l) {
         // The sides are 30, 40 and 50, hence a perimeter of 120 and an area of 600.
         l.triangleFilled({0, 0}, {40, 0}, {0, 30}, rgba(0, 255, 0, 255));
       },
       600.0f,
       120.0f,
       {0, 0},
       {40, 30}},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.reset({200, 200}, 1.0f, {0.0f, 0.0f});
    c.draw(list);
    // The opaque part stops half a rim inside the outline.
    EXPECT_NEAR(opaqueArea(list), c.area - c.perimeter * 0.5f, c.area * 0.005f) << c.name;
    // The rim reaches half a point out (further at a sharp corner).
    for (const DrawList::Vertex& v : list.vertices()) {
      // The sharpest corner here is the triangle's at (40, 0), about 36.9 degrees. A half-point
      // rim carried to a mitred tip there would reach 0.5 / sin(18.4°), about 1.6 points, so 2
      // points of slack are enough.
      EXPECT_GE(v.position.x, c.min.x - 2.0f) << c.name;
      EXPECT_LE(v.position.x, c.max.x + 2.0f) << c.name;
      EXPECT_GE(v.position.y, c.min.y - 2.0f) << c.name;
      EXPECT_LE(v.position.y, c.max.y + 2.0f) << c.name;
    }
  }
  // A clear colour draws nothing.
  DrawList list;
  list.reset({200, 200}, 1.0f, {0.0f, 0.0f});
  list.circleFilled({50, 50}, 20.0f, rgba(0, 0, 255, 0), 48);
  EXPECT_TRUE(list.vertices().empty());
}

TEST(DrawList, OutlinesKeepTheirRadiusAndThickness) {
  DrawList list;
  list.reset({200, 200}, 1.0f, {0.0f, 0.0f});
  list.circle({100, 100}, 40.0f, rgba(255, 255, 255, 255), 48, 4.0f);
  // Both start beyond reach, so the first opaque vertex replaces them. If nothing opaque were
  // drawn they would stay as they are and both checks would fail.
  float nearest = 1e9f, farthest = 0.0f;
  for (const DrawList::Vertex& v : list.vertices()) {
    if (alphaOf(v.colour) == 0) continue;
    float d = glm::distance(v.position, glm::vec2(100, 100));
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
  }
  // The opaque band is the thickness less the one-point rim, centred half a point inside.
  EXPECT_NEAR(nearest, 39.5f - 1.5f, 0.05f);
  // For radius 40 and thickness 4 the centre line is at 39.5 and the opaque band is 3 wide, so it
  // runs from 38 to 41.
  EXPECT_NEAR(farthest, 39.5f + 1.5f, 0.05f);
}

TEST(DrawList, RunsSplitWhereTheClipOrThePictureChanges) {
  DrawList list;
  list.reset({100, 100}, 1.0f, {0.0f, 0.0f});
  list.rectFilled({0, 0}, {10, 10}, rgba(255, 255, 255, 255));
  list.rectFilled({20, 0}, {30, 10}, rgba(255, 255, 255, 255));
  // The right edge lies past the 100-point screen, so the clip stored with the run must come out
  // as 5 to 100 across and 5 to 50 down.
  list.pushClip({5, 5}, {200, 50});
  list.rectFilled({0, 0}, {60, 60}, rgba(255, 255, 255, 255));
  // Same clip as the square before it, so only the change of picture can start this run.
  list.image(7, {0, 0}, {10, 10}, rgba(255, 255, 255, 255), 0.0f);
  list.popClip();
  list.glyphQuad({0, 0}, {4, 4}, {0, 0}, {1, 1}, rgba(255, 255, 255, 255));
  ASSERT_EQ(list.commands().size(), 4u);
  // A square takes two triangles, six indices, so two that share clip and picture make 12.
  EXPECT_EQ(list.commands()[0].indexCount, 12u) << "two squares, one run";
  EXPECT_EQ(list.commands()[1].clip, glm::vec4(5, 5, 100, 50)) << "clipped to the screen as well";
  EXPECT_EQ(list.commands()[2].texture, 7u);
  EXPECT_EQ(list.commands()[3].texture, 0u);
  EXPECT_EQ(list.commands()[3].clip, glm::vec4(0, 0, 100, 100));
  std::uint32_t total = 0;
  for (const auto& command : list.commands()) {
    // Each run must begin where the one before ended. A gap would leave triangles undrawn and an
    // overlap would draw some twice.
    EXPECT_EQ(command.firstIndex, total);
    total += command.indexCount;
  }
  EXPECT_EQ(total, list.indices().size());
}

TEST(FontAtlas, BakesSizesAndMeasuresTextByItsAdvances) {
  FontAtlas font;
  std::string error;
  const std::string text = "plain text, not a TrueType font";
  // The same atlas is loaded again below, so a refused font must report its error and still leave
  // the object usable.
  EXPECT_FALSE(font.load({text.begin(), text.end()}, {16.0f}, error));
  EXPECT_FALSE(error.empty());
  std::vector<unsigned char> bytes = readFileBytes(desktopFontFile());
  if (bytes.empty()) GTEST_SKIP() << "no UI font on this machine";
  ASSERT_TRUE(font.load(bytes, {16.0f, 32.0f, 64.0f}, error)) << error;

  EXPECT_EQ(font.faceFor(10.0f), 0u);
  EXPECT_EQ(font.faceFor(31.0f), 1u) << "within 5% of a face takes it";
  // 40 goes up to the 64 face rather than down to 32: a larger face is shrunk before a smaller one
  // is stretched.
  EXPECT_EQ(font.faceFor(40.0f), 2u);
  EXPECT_EQ(font.faceFor(500.0f), 2u) << "the largest when none is big enough";

  const float small = font.measure(0, 16.0f, "Score: 12");
  EXPECT_GT(small, 40.0f);
  EXPECT_NEAR(font.measure(0, 32.0f, "Score: 12"), small * 2.0f, 1e-3f) << "a face scales linearly";
  EXPECT_NEAR(font.measure(1, 32.0f, "Score: 12"), small * 2.0f, small * 0.1f) << "faces agree";
  // No kerning: a text's width is the plain sum of its advances.
  EXPECT_FLOAT_EQ(font.measure(0, 16.0f, "ab"), font.measure(0, 16.0f, "a") + font.measure(0, 16.0f, "b"));
  EXPECT_EQ(font.glyph(0, '\x01').advance, font.glyph(0, '?').advance) << "unknown characters show as '?'";

  // A capital sits between the top of the line and its baseline, on the atlas.
  const FontAtlas::Glyph& a = font.glyph(1, 'A');
  EXPECT_TRUE(a.visible);
  EXPECT_FALSE(font.glyph(1, ' ').visible);
  EXPECT_GT(a.y0, 0.0f);
  EXPECT_LT(a.y1, 32.0f);
  EXPECT_GT(a.y1 - a.y0, 18.0f);
  EXPECT_GT(a.u1, a.u0);
  EXPECT_GT(a.v1, a.v0);
  // Turns the solid point's 0 to 1 coordinates into an index, row times width plus column. The row
  // is cut to a whole number before the multiplication, as a fraction of a row would shift the
  // index sideways.
  const std::size_t solid = static_cast<std::size_t>(font.solidV() * font.height()) * font.width() +
                            static_cast<std::size_t>(font.solidU() * font.width());
  EXPECT_EQ(font.coverage()[solid], 255) << "flat shapes read a covered texel";

  // 100 is none of the baked sizes, so this letter is drawn at the size asked.
  GlyphBitmap letter = font.bitmap('W', 100.0f);
  EXPECT_GT(letter.width, letter.height) << "a W is wider than high";
  EXPECT_GT(letter.height, 50);
}
