#include "app/render/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr int kSolidSize = 4;  // the covered block kept free of glyphs
// Text is baked twice as fine sideways, as it moves along its lines; only very large faces
// (high-density screens) are not, to keep the atlas within a texture.
constexpr float kFineBelow = 120.0f;

}  // namespace

struct FontAtlas::FontInfo {
  stbtt_fontinfo font;
};

struct FontAtlas::Face {
  float size = 0.0f;
  bool display = false;
  std::vector<Glyph> glyphs;
};

namespace {

// A display font's letters: titles are Latin-1 words, and its large faces would not fit more.
constexpr char32_t kDisplayLast = 0x00FF;

}  // namespace

// Defaulted here rather than in the header, where Face and FontInfo are incomplete and their
// containers could not destroy them.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;
// The font's parsed tables point into its bytes, which keep their place when moved.
FontAtlas::FontAtlas(FontAtlas&&) noexcept = default;
FontAtlas& FontAtlas::operator=(FontAtlas&&) noexcept = default;

std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

bool initFont(stbtt_fontinfo& font, const std::vector<unsigned char>& bytes) {
  // stb_truetype trusts its input: only what starts like a font file goes to it.
  const int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes.data(), 0) : -1;
  return offset >= 0 && stbtt_InitFont(&font, bytes.data(), offset);
}

}  // namespace

bool FontAtlas::load(std::vector<unsigned char> ttf, const std::vector<float>& sizes, std::string& error) {
  faces_.clear();
  displayInfo_.reset();
  displayTtf_.clear();
  displaySizes_.clear();
  iconInfo_.reset();
  iconTtf_.clear();
  icons_.clear();
  ttf_ = std::move(ttf);
  info_ = std::make_unique<FontInfo>();
  if (!initFont(info_->font, ttf_)) {
    error = "not a TrueType font";
    info_.reset();
    return false;
  }
  sizes_ = sizes;
  return bake(error);
}

// Parses a font added beside the text font; null (with the reason) when it cannot be used.
std::unique_ptr<FontAtlas::FontInfo> FontAtlas::addedFont(const std::vector<unsigned char>& ttf,
                                                          std::string& error) const {
  if (!info_) {
    error = "no text font to add it to";
    return nullptr;
  }
  auto info = std::make_unique<FontInfo>();
  if (!initFont(info->font, ttf)) {
    error = "not a TrueType font";
    return nullptr;
  }
  return info;
}

// Bakes with a font just added; if that fails, the font is taken out again and the atlas baked
// as it was, so a bad extra font never costs the text.
bool FontAtlas::bakeOrUndo(std::vector<unsigned char>& ttf, std::unique_ptr<FontInfo>& info,
                           const std::function<void()>& forget, std::string& error) {
  if (bake(error)) return true;
  info.reset();
  ttf.clear();
  forget();
  std::string again;
  bake(again);
  return false;
}

bool FontAtlas::addDisplay(std::vector<unsigned char> ttf, const std::vector<float>& sizes,
                           std::string& error) {
  auto info = addedFont(ttf, error);
  if (!info) return false;
  displayTtf_ = std::move(ttf);
  // The parsed tables point into the bytes, which now sit where they stay.
  initFont(info->font, displayTtf_);
  displayInfo_ = std::move(info);
  displaySizes_ = sizes;
  return bakeOrUndo(
      displayTtf_, displayInfo_, [this] { displaySizes_.clear(); }, error);
}

bool FontAtlas::addIcons(std::vector<unsigned char> ttf, const std::vector<char32_t>& icons,
                         std::string& error) {
  auto info = addedFont(ttf, error);
  if (!info) return false;
  for (char32_t icon : icons)
    if (stbtt_FindGlyphIndex(&info->font, static_cast<int>(icon)) == 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(icon));
      error = std::string("the icon font has no glyph for U+") + hex;
      return false;
    }
  iconTtf_ = std::move(ttf);
  initFont(info->font, iconTtf_);
  iconInfo_ = std::move(info);
  icons_.assign(icons.begin(), icons.end());
  return bakeOrUndo(
      iconTtf_, iconInfo_, [this] { icons_.clear(); }, error);
}

bool FontAtlas::bake(std::string& error) {
  faces_.clear();
  const auto& ranges = uiGlyphRanges();
  rangeStarts_.clear();
  std::size_t glyphCount = 0;
  for (auto [first, last] : ranges) {
    rangeStarts_.push_back(glyphCount);
    glyphCount += last - first + 1;
  }
  textGlyphs_ = glyphCount;
  // Each face: its font, its size, whether it is the display font's.
  struct Wanted {
    stbtt_fontinfo* font;
    float size;
    bool display;
  };
  std::vector<Wanted> wanted;
  for (float size : sizes_) wanted.push_back({&info_->font, size, false});
  if (displayInfo_)
    for (float size : displaySizes_) wanted.push_back({&displayInfo_->font, size, true});
  // A text face's icons follow its ranges' glyphs.
  const std::size_t iconCount = iconInfo_ ? icons_.size() : 0;
  std::vector<std::vector<stbtt_packedchar>> packed(wanted.size(),
                                                    std::vector<stbtt_packedchar>(glyphCount + iconCount));
  // One run of glyphs: a size and a range. All runs are placed before any is drawn, so an atlas
  // height that turns out too small costs only the placing.
  struct Run {
    stbtt_fontinfo* font;
    stbtt_pack_range range;
    std::vector<stbrp_rect> rects;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      if (wanted[i].display && ranges[r].first > kDisplayLast) continue;
      Run run{};
      run.font = wanted[i].font;
      run.range.font_size = wanted[i].size;
      run.range.first_unicode_codepoint_in_range = static_cast<int>(ranges[r].first);
      const char32_t last = wanted[i].display ? std::min(ranges[r].second, kDisplayLast) : ranges[r].second;
      run.range.num_chars = static_cast<int>(last - ranges[r].first + 1);
      run.range.chardata_for_range = packed[i].data() + rangeStarts_[r];
      runs.push_back(std::move(run));
    }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i].display || iconCount == 0) continue;
    Run run{};
    run.font = &iconInfo_->font;
    run.range.font_size = wanted[i].size;
    run.range.array_of_unicode_codepoints = icons_.data();
    run.range.num_chars = static_cast<int>(iconCount);
    run.range.chardata_for_range = packed[i].data() + glyphCount;
    runs.push_back(std::move(run));
  }
  width_ = 4096;
  for (height_ = 256; height_ <= 8192; height_ *= 2) {
    coverage_.assign(static_cast<std::size_t>(width_) * height_, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, coverage_.data(), width_, height_, 0, 1, nullptr)) break;
    // The solid block goes in first, so no glyph covers it.
    stbrp_rect solid{};
    solid.w = kSolidSize + 1;
    solid.h = kSolidSize + 1;
    stbtt_PackFontRangesPackRects(&pack, &solid, 1);
    bool fits = true;
    for (std::size_t i = 0; i < runs.size() && fits; ++i) {
      Run& run = runs[i];
      stbtt_PackSetOversampling(&pack, run.range.font_size < kFineBelow ? 2 : 1, 1);
      run.rects.assign(static_cast<std::size_t>(run.range.num_chars), stbrp_rect{});
      const int count = stbtt_PackFontRangesGatherRects(&pack, run.font, &run.range, 1, run.rects.data());
      stbtt_PackFontRangesPackRects(&pack, run.rects.data(), count);
      fits =
          std::all_of(run.rects.begin(), run.rects.end(), [](const stbrp_rect& r) { return r.was_packed; });
    }
    for (std::size_t i = 0; i < runs.size() && fits; ++i) {
      stbtt_PackSetOversampling(&pack, runs[i].range.font_size < kFineBelow ? 2 : 1, 1);
      fits = stbtt_PackFontRangesRenderIntoRects(&pack, runs[i].font, &runs[i].range, 1,
                                                 runs[i].rects.data()) != 0;
    }
    stbtt_PackEnd(&pack);
    if (fits && solid.was_packed) {
      for (int y = 0; y < kSolidSize; ++y)
        for (int x = 0; x < kSolidSize; ++x)
          coverage_[static_cast<std::size_t>(solid.y + y) * width_ + solid.x + x] = 255;
      solidU_ = (static_cast<float>(solid.x) + kSolidSize * 0.5f) / static_cast<float>(width_);
      solidV_ = (static_cast<float>(solid.y) + kSolidSize * 0.5f) / static_cast<float>(height_);
      break;
    }
  }
  if (height_ > 8192) {
    error = "the font's glyphs do not fit an atlas";
    return false;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    Face face;
    face.size = wanted[i].size;
    face.display = wanted[i].display;
    // The baseline sits a whole pixel below the scaled ascent, rounded; an icon's below its own
    // font's, so it fills the line from top to bottom as the letters do.
    auto baseline = [&](const stbtt_fontinfo* font) {
      int ascent = 0, descent = 0, gap = 0;
      stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
      const float scale = stbtt_ScaleForPixelHeight(font, wanted[i].size);
      return std::round(std::floor(static_cast<float>(ascent) * scale + 1.0f));
    };
    const float textTop = baseline(wanted[i].font);
    const float iconTop = iconCount > 0 ? baseline(&iconInfo_->font) : textTop;
    const std::size_t count = wanted[i].display ? glyphCount : glyphCount + iconCount;
    for (std::size_t c = 0; c < count; ++c) {
      const float top = c < glyphCount ? textTop : iconTop;
      const stbtt_packedchar& p = packed[i][c];
      bool visible = p.x1 > p.x0 && p.y1 > p.y0;
      float x = 0.0f, y = 0.0f;
      stbtt_aligned_quad q{};
      if (visible || p.xadvance > 0.0f)
        stbtt_GetPackedQuad(packed[i].data(), width_, height_, static_cast<int>(c), &x, &y, &q, 0);
      face.glyphs.push_back(
          {q.x0, q.y0 + top, q.x1, q.y1 + top, q.s0, q.t0, q.s1, q.t1, p.xadvance, visible});
    }
    faces_.push_back(std::move(face));
  }
  return true;
}

std::size_t FontAtlas::faceFor(float pixels, bool display) const {
  display = display && displayInfo_;
  std::size_t last = 0;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i].display != display) continue;
    last = i;
    if (faces_[i].size >= pixels * 0.95f) return i;
  }
  return last;
}

float FontAtlas::faceSize(std::size_t face) const { return faces_[face].size; }

const FontAtlas::Glyph& FontAtlas::glyph(std::size_t face, char32_t c) const {
  if (c >= 0xE000 && c <= 0xF8FF) {
    // Private use: an icon, else nothing (a '?' would say more than the missing picture).
    static const Glyph nothing{};
    const auto found = std::find(icons_.begin(), icons_.end(), static_cast<int>(c));
    const std::size_t at = textGlyphs_ + static_cast<std::size_t>(found - icons_.begin());
    return found != icons_.end() && at < faces_[face].glyphs.size() ? faces_[face].glyphs[at] : nothing;
  }
  const auto& ranges = uiGlyphRanges();
  const char32_t last = faces_[face].display ? kDisplayLast : U'\U0010FFFF';
  for (std::size_t r = 0; r < ranges.size(); ++r)
    if (c >= ranges[r].first && c <= ranges[r].second && c <= last)
      return faces_[face].glyphs[rangeStarts_[r] + (c - ranges[r].first)];
  return glyph(face, U'?');
}

// Adds advances at the face's own size and scales the sum: 30 pixels in a 24-pixel face become 15
// at size 12.
float FontAtlas::measure(std::size_t face, float size, std::string_view text) const {
  if (faces_.empty()) return 0.0f;
  float width = 0.0f;
  for (std::size_t at = 0; at < text.size();) width += glyph(face, nextCharacter(text, at)).advance;
  return width * size / faces_[face].size;
}

const std::vector<std::pair<char32_t, char32_t>>& uiGlyphRanges() {
  static const std::vector<std::pair<char32_t, char32_t>> ranges = {
      {0x0020, 0x024F},  // Basic Latin, Latin-1, Latin Extended-A and -B
      {0x2010, 0x2027},  // dashes, quotes, bullet, ellipsis
      {0x20AC, 0x20AC},  // euro sign
  };
  return ranges;
}

// `at` must be below the text's length. The lead byte is always consumed, so loops over a text
// end; a bad continuation byte is left unread and the next call starts on it.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return U'?';
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC, the euro sign.
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return U'?';
    c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return c;
}

GlyphBitmap FontAtlas::bitmap(char32_t c, float pixelHeight) const {
  GlyphBitmap bitmap;
  if (!info_) return bitmap;
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, pixelHeight);
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* pixels =
      stbtt_GetCodepointBitmap(&info_->font, scale, scale, static_cast<int>(c), &w, &h, &xoff, &yoff);
  if (!pixels) return bitmap;
  bitmap.width = std::max(w, 1);
  bitmap.height = std::max(h, 1);
  bitmap.coverage.assign(pixels, pixels + static_cast<std::size_t>(w) * h);
  bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);
  stbtt_FreeBitmap(pixels, nullptr);
  return bitmap;
}
