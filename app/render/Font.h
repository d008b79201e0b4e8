#pragma once
// A TrueType font baked at a few pixel sizes into one coverage atlas (stb_truetype), laid out
// as the canvas draws text: a size's glyphs sit below a rounded ascent, advance without kerning,
// and a run of text (UTF-8) is measured by its advances.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/render/Textures.h"

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  FontAtlas(FontAtlas&&) noexcept;
  FontAtlas& operator=(FontAtlas&&) noexcept;

  // Bakes the UI's glyphs at each size (pixels, increasing). False with a message when the bytes
  // are not a font. A few atlas pixels are left fully covered for flat shapes.
  bool load(std::vector<unsigned char> ttf, const std::vector<float>& pixelSizes, std::string& error);
  // Adds a display font for titles at these sizes to the same atlas (its Latin-1 letters only),
  // baking the whole atlas again. False with a message, the text font kept, when it cannot.
  bool addDisplay(std::vector<unsigned char> ttf, const std::vector<float>& pixelSizes, std::string& error);
  // Adds these characters of an icon font to every text face (baking the atlas again), drawn
  // at the text's sizes and centred on its line. False with a message, the atlas kept, when it
  // cannot. Private-use characters without a glyph draw as nothing, so a missing icon font leaves
  // only the words.
  bool addIcons(std::vector<unsigned char> ttf, const std::vector<char32_t>& icons, std::string& error);
  bool loaded() const { return !faces_.empty(); }
  bool hasDisplay() const { return displayInfo_ != nullptr; }
  bool hasIcons() const { return iconInfo_ != nullptr; }

  struct Glyph {
    float x0, y0, x1, y1;  // quad relative to the text's top left, at the face's size
    float u0, v0, u1, v1;
    float advance;
    bool visible;
  };
  // The smallest face at least about this many pixels high (the largest when none is), of the
  // display font when asked for and there is one.
  std::size_t faceFor(float pixels, bool display = false) const;
  float faceSize(std::size_t face) const;
  // A character's glyph in a face ('?' for characters not baked, nothing for a private-use one).
  const Glyph& glyph(std::size_t face, char32_t c) const;
  // Width of a run of text drawn at `size` pixels from `face`.
  float measure(std::size_t face, float size, std::string_view text) const;

  // A character drawn on its own at this pixel height (the key caps' letters).
  GlyphBitmap bitmap(char32_t c, float pixelHeight) const;

  // The atlas: one coverage byte a pixel, rows from the top, and where it is fully covered.
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& coverage() const { return coverage_; }
  float solidU() const { return solidU_; }
  float solidV() const { return solidV_; }

 private:
  struct Face;
  struct FontInfo;
  std::unique_ptr<FontInfo> addedFont(const std::vector<unsigned char>& ttf, std::string& error) const;
  bool bakeOrUndo(std::vector<unsigned char>& ttf, std::unique_ptr<FontInfo>& info,
                  const std::function<void()>& forget, std::string& error);
  bool bake(std::string& error);
  std::vector<unsigned char> ttf_, displayTtf_, iconTtf_;
  std::unique_ptr<FontInfo> info_, displayInfo_, iconInfo_;
  std::vector<float> sizes_, displaySizes_;
  std::vector<int> icons_;  // the icon font's characters, after the ranges in each text face
  std::vector<Face> faces_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> coverage_;
  std::vector<std::size_t> rangeStarts_;  // each glyph range's first index in a face
  std::size_t textGlyphs_ = 0;            // the ranges' glyphs in a face, before its icons
  float solidU_ = 0.0f, solidV_ = 0.0f;
};

// The characters the UI draws, first and last of each range: Latin with its accents (Latin-1,
// Extended-A and -B), dashes, quotes and the euro sign.
const std::vector<std::pair<char32_t, char32_t>>& uiGlyphRanges();

// The character starting at `at` in UTF-8 text, moving `at` past it ('?' for a broken sequence).
char32_t nextCharacter(std::string_view text, std::size_t& at);

// The file's bytes; empty when it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);
