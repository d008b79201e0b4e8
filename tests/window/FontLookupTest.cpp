// The UI's fonts through fontconfig: Inter Bold first, DejaVu Sans Bold or another face when it is
// missing, none when there is no font at all; Bebas Neue for titles or nothing; and the glyphs of
// accented Latin text in the painter's fonts; Font Awesome for the controls' icons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/desktop/FontLookup.h"
#include "app/render/Font.h"
#include "names/Icons.h"
#include "support/TestWorld.h"

namespace {

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration that knows only the fonts in `fonts`.
std::string configWithOnly(const TempDir& dir, const std::string& fonts) {
  std::string file = dir.path("fonts.conf");
  std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                      << "<dir>" << fonts << "</dir>\n<cachedir>" << dir.path("cache") << "</cachedir>\n"
                      << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
  return file;
}

}  // namespace

TEST(FontLookup, InterFirstThenAnyFaceThenNone) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/inter/Inter-Bold.otf"))
    GTEST_SKIP() << "fonts-inter is not installed";
  std::optional<UiFont> system = findUiFont();
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->preferred);
  EXPECT_EQ(std::filesystem::path(system->file).filename(), "Inter-Bold.otf");

  TempDir dir;
  std::filesystem::create_directories(dir.path("serif"));
  std::filesystem::copy_file(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf",
                             dir.path("serif/Face.ttf"));
  std::optional<UiFont> other = findUiFont(configWithOnly(dir, dir.path("serif")));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->preferred);
  EXPECT_EQ(other->family, "DejaVu Serif");
  EXPECT_EQ(other->file, dir.path("serif/Face.ttf"));

  // Titles take Bebas Neue or nothing: another face is no better than the text's.
  EXPECT_FALSE(findDisplayFont(configWithOnly(dir, dir.path("serif"))));
  if (std::filesystem::exists("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf")) {
    std::optional<UiFont> display = findDisplayFont();
    ASSERT_TRUE(display);
    EXPECT_EQ(std::filesystem::path(display->file).filename(), "BebasNeue-Bold.otf");
  }

  std::filesystem::create_directories(dir.path("empty"));
  EXPECT_FALSE(findUiFont(configWithOnly(dir, dir.path("empty"))));
}

TEST(FontLookup, PainterFontsHoldAccentedLatin) {
  std::optional<UiFont> font = findUiFont();
  if (!font) GTEST_SKIP() << "no scalable font on this machine";
  FontAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.load(readFileBytes(font->file), {16.0f, 112.0f}, error)) << error;
  // French, Polish, Czech, Romanian, German, a dash, quotes and the euro sign, in UTF-8.
  const std::string text = "éçłřșß–“€…";
  for (std::size_t face = 0; face < 2; ++face) {
    const FontAtlas::Glyph& unknown = atlas.glyph(face, U'?');
    for (std::size_t at = 0; at < text.size();) {
      const char32_t c = nextCharacter(text, at);
      const FontAtlas::Glyph& glyph = atlas.glyph(face, c);
      EXPECT_TRUE(glyph.visible) << "U+" << std::hex << static_cast<unsigned>(c);
      EXPECT_NE(glyph.u0, unknown.u0) << "U+" << std::hex << static_cast<unsigned>(c) << " fell back to '?'";
    }
  }
  EXPECT_EQ(atlas.measure(0, 16.0f, "\xff"), atlas.measure(0, 16.0f, "?"))
      << "a broken sequence shows as '?'";
}

// Titles' faces sit in the same atlas as the text's, chosen by asking for the display font, and
// draw its own letters; without one the text's faces serve.
TEST(FontLookup, DisplayFacesShareTheAtlasAndFallBackToTheText) {
  std::optional<UiFont> text = findUiFont();
  std::optional<UiFont> display = findDisplayFont();
  if (!text || !display) GTEST_SKIP() << "no text or display font on this machine";
  FontAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.load(readFileBytes(text->file), {32.0f, 64.0f}, error)) << error;
  EXPECT_EQ(atlas.faceFor(60.0f, true), atlas.faceFor(60.0f)) << "no display font yet: the text's face";
  ASSERT_TRUE(atlas.addDisplay(readFileBytes(display->file), {56.0f, 112.0f}, error)) << error;
  const std::size_t title = atlas.faceFor(60.0f, true), body = atlas.faceFor(60.0f);
  EXPECT_NE(title, body);
  EXPECT_FLOAT_EQ(atlas.faceSize(title), 112.0f);
  EXPECT_TRUE(atlas.glyph(title, U'É').visible);
  // A condensed display face: its words are narrower than the text's at the same size.
  EXPECT_LT(atlas.measure(title, 60.0f, "SETTINGS"), atlas.measure(body, 60.0f, "SETTINGS") * 0.9f);
  EXPECT_FALSE(atlas.addDisplay({1, 2, 3}, {56.0f}, error));
  EXPECT_TRUE(atlas.hasDisplay()) << "a bad font leaves the one there";
}

// The controls' icons come from Font Awesome or nothing, join the text faces at their sizes and
// fill the line as letters do; missing, an icon draws as nothing rather than a '?'.
TEST(FontLookup, IconsJoinTheTextFacesOrDrawAsNothing) {
  TempDir dir;
  std::filesystem::create_directories(dir.path("serif"));
  std::filesystem::copy_file(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf",
                             dir.path("serif/Face.ttf"));
  EXPECT_FALSE(findIconFont(configWithOnly(dir, dir.path("serif"))));
  std::optional<UiFont> text = findUiFont();
  std::optional<UiFont> icons = findIconFont();
  if (!text || !icons) GTEST_SKIP() << "no text font or fonts-font-awesome on this machine";

  FontAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.load(readFileBytes(text->file), {32.0f, 64.0f}, error)) << error;
  const std::vector<char32_t> wanted(icons::all.begin(), icons::all.end());
  EXPECT_FALSE(atlas.glyph(0, icons::bolt).visible);
  EXPECT_EQ(atlas.measure(0, 32.0f, icons::text(icons::bolt)), 0.0f) << "no icon font: nothing, not '?'";

  ASSERT_TRUE(atlas.addIcons(readFileBytes(icons->file), wanted, error)) << error;
  for (std::size_t face = 0; face < 2; ++face) {
    const float size = atlas.faceSize(face);
    for (char32_t icon : icons::all) {
      const FontAtlas::Glyph& glyph = atlas.glyph(face, icon);
      ASSERT_TRUE(glyph.visible) << "U+" << std::hex << static_cast<unsigned>(icon);
      EXPECT_GT(glyph.advance, size * 0.3f);
      // Inside the line and about its middle, as a capital letter sits.
      EXPECT_GE(glyph.y0, -1.0f);
      EXPECT_LE(glyph.y1, size * 1.15f);
      EXPECT_NEAR((glyph.y0 + glyph.y1) * 0.5f, size * 0.5f, size * 0.2f)
          << "U+" << std::hex << static_cast<unsigned>(icon);
    }
    EXPECT_TRUE(atlas.glyph(face, U'A').visible) << "the letters stay";
  }
  // A font without those glyphs (the text's own) is refused, naming the first it lacks, and the
  // icons there stay.
  EXPECT_FALSE(atlas.addIcons(readFileBytes(text->file), wanted, error));
  EXPECT_NE(error.find("U+F05B"), std::string::npos) << error;
  EXPECT_TRUE(atlas.glyph(0, icons::bolt).visible);
}
