// The UI font through fontconfig: DejaVu Sans Bold first, another face when it is missing, none
// when there is no font at all; and the glyphs of accented Latin text in the painter's fonts.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>

#include "app/window/CanvasPainter.h"
#include "app/window/FontLookup.h"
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
  ImGui::CreateContext();
  {
    CanvasPainter painter;
    painter.loadFonts(1.0f);
    ASSERT_FALSE(painter.usingFallbackFont());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_TRUE(atlas.Build());
    ASSERT_FALSE(atlas.Fonts.empty());
    // French, Polish, Czech, Romanian, German, a dash, quotes and the euro sign.
    for (ImWchar c : {u'é', u'ç', u'ł', u'ř', u'ș', u'ß', u'–', u'“', u'€', u'…'})
      for (ImFont* size : atlas.Fonts)
        EXPECT_NE(size->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  ImGui::DestroyContext();
}
