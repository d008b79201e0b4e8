#pragma once
// Pictures the front end makes from an image's texture name (no image files). "key_A" to
// "key_Z" and "key_0" to "key_9" are key caps with their letter, "vignette" is a frame that fades
// in toward the screen's edges, "icon_..." and "stripes" the HUD's pictures; other names have no picture and
// the image draws as its colour.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TextureImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top
  std::uint8_t alphaAt(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
  std::uint8_t redAt(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// A coverage bitmap of one glyph (0..255, rows from the top), taken from the UI font.
struct GlyphBitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;
  float aspect = 0.0f;               // width over height as drawn; 0: from the bitmap's size
  float at(float u, float v) const;  // bilinear, u and v in [0, 1]
};

// The key's label for a texture name ("key_a" and "key_A" both give 'A'), if it names a key cap.
std::optional<char> keyCapLetter(const std::string& textureName);

// A bevelled key cap of size x size pixels with the glyph centred on its face.
TextureImage keyCapImage(const GlyphBitmap& glyph, int size);

// The HUD's pictures, white (the image's colour tints them): "icon_health" a cross, "icon_boost" a
// bolt, "icon_warning" a warning triangle, size x size pixels; "stripes" diagonal stripes, 8 sizes
// wide and one high, for a gauge that runs low. Nothing for other names.
std::optional<TextureImage> iconImage(const std::string& name, int size);

// White, clear in the middle and more opaque toward the edges and corners, size x size pixels;
// the image's colour tints it.
TextureImage vignetteImage(int size);
