// The UI font through fontconfig: DejaVu Sans Bold first, another face when it is missing, none
// when there is no font at all; and the glyphs of accented Latin text in the painter's fonts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/desktop/FontLookup.h"
#include "app/render/Font.h"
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

TEST(FontLookup, DejaVuSansBoldFirstThenAnyFaceThenNone) {
  if (!std::filesystem::exists(std::string(kDejaVuFolder) + "/DejaVuSans-Bold.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  std::optional<UiFont> system = findUiFont();
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->preferred);
  EXPECT_EQ(std::filesystem::path(system->file).filename(), "DejaVuSans-Bold.ttf");

  TempDir dir;
  std::filesystem::create_directories(dir.path("serif"));
  std::filesystem::copy_file(std::string(kDejaVuFolder) + "/DejaVuSerif-Bold.ttf",
                             dir.path("serif/Face.ttf"));
  std::optional<UiFont> other = findUiFont(configWithOnly(dir, dir.path("serif")));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->preferred);
  EXPECT_EQ(other->family, "DejaVu Serif");
  EXPECT_EQ(other->file, dir.path("serif/Face.ttf"));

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
