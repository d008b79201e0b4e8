/*
 * Paints small RGBA pictures in memory by working out each pixel from a formula. keyCapImage
 * layers shadow, rim, face and letter, taking soft edges from the distances roundedBox gives and
 * the letter from GlyphBitmap::at. vignetteImage shapes only the alpha of a white square.
 * iconImage picks an inside test by name and passes it to coverageImage, which samples it to get
 * smooth edges. No state is kept between calls.
 */
#include "app/render/Textures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

// Blends the four pixels round the point, first along x, then along y, and scales the result to
// 0..1. The ends of the range land on the outermost pixels: with width 5, u = 0.375 gives x = 1.5,
// halfway between columns 1 and 2. An empty bitmap reads as no ink.
float GlyphBitmap::at(float u, float v) const {
  if (width <= 0 || height <= 0) return 0.0f;
  float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width - 1);
  float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height - 1);
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  // On the last column or row the neighbour is the pixel itself, which keeps the reads inside the
  // bitmap.
  int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto c = [&](int px, int py) {
    return static_cast<float>(coverage[static_cast<std::size_t>(py) * width + px]);
  };
  float top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * fx;
  float bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * fx;
  return (top + (bottom - top) * fy) / 255.0f;
}

// Takes exactly one letter or digit after the prefix, so "key_7" gives '7' and "key_10" gives
// nothing.
std::optional<char> keyCapLetter(const std::string& name) {
  if (name.size() != 5 || name.compare(0, 4, "key_") != 0) return std::nullopt;
  char c = name[4];
  // The casts matter: isalnum and toupper are undefined for negative char values.
  if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

namespace {

// Signed distance to a rounded square of half size h and corner radius r, centred at 0.
float roundedBox(float x, float y, float h, float r) {
  // Measures from the square shrunk by r, then takes r off again, which rounds the corners. With h
  // = 46 and r = 12, the point (46, 0) gives qx = 12 and a distance of 0, on the edge; the corner
  // (46, 46) gives about 5, outside.
  float qx = std::abs(x) - h + r, qy = std::abs(y) - h + r;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace

TextureImage keyCapImage(const GlyphBitmap& glyph, int size) {
  TextureImage image;
  image.width = image.height = size;
  image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  const float s = static_cast<float>(size);
  const float half = s * 0.46f, radius = s * 0.12f;
  // The face sits a little up and inside the cap's rim, like a real key.
  const float faceHalf = s * 0.36f, faceRadius = s * 0.09f, faceLift = s * 0.04f;
  // Without a set aspect the bitmap's own shape decides, or 1 when it has no height. At size 100,
  // an aspect of 0.5 makes the letter 46 high and 23 wide, while 2 makes it 30 high and 60 wide.
  float glyphAspect = glyph.aspect;
  if (glyphAspect <= 0.0f)
    glyphAspect =
        glyph.height > 0 ? static_cast<float>(glyph.width) / static_cast<float>(glyph.height) : 1.0f;
  // Tall letters fill the face's height, wide ones its width.
  float glyphHeight = std::min(s * 0.46f, s * 0.6f / glyphAspect), glyphWidth = glyphHeight * glyphAspect;

  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // The pixel's centre, measured from the middle of the picture with y down.
      float x = static_cast<float>(px) + 0.5f - s * 0.5f, y = static_cast<float>(py) + 0.5f - s * 0.5f;
      float cap = roundedBox(x, y, half, radius);
      // Coverage falls from 1 to 0 across one pixel, with one half right on the edge, which
      // smooths the outline.
      float capCover = std::clamp(0.5f - cap, 0.0f, 1.0f);
      float shadow = std::clamp(0.5f - roundedBox(x, y - s * 0.03f, half, radius), 0.0f, 1.0f);
      float face = std::clamp(0.5f - roundedBox(x, y + faceLift, faceHalf, faceRadius), 0.0f, 1.0f);
      // Rim: grey, darker toward the bottom; face: near white with a soft top light.
      float rimShade = 0.62f - 0.18f * (y / s);
      float faceShade = 0.97f - 0.1f * ((y + faceLift) / s + 0.5f);
      float shade = rimShade + (faceShade - rimShade) * face;
      float r = shade, g = shade, b = shade + 0.02f;
      float ink = 0.0f;
      float gx = (x + glyphWidth * 0.5f) / glyphWidth, gy = (y + faceLift + glyphHeight * 0.5f) / glyphHeight;
      // Scaling by face keeps the letter from spilling onto the rim.
      if (gx >= 0.0f && gx <= 1.0f && gy >= 0.0f && gy <= 1.0f) ink = glyph.at(gx, gy) * face;
      r = r + (0.12f - r) * ink;
      g = g + (0.14f - g) * ink;
      b = b + (0.2f - b) * ink;
      // Shadow alone reaches at most 0.35 opacity. Where it covers more than the cap does, the
      // colour turns black, so the rim's grey doesn't show in it.
      float alpha = std::max(capCover, shadow * 0.35f);
      if (capCover < shadow) r = g = b = 0.0f;
      std::size_t at = (static_cast<std::size_t>(py) * size + px) * 4;
      image.rgba[at + 0] = static_cast<std::uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255.0f + 0.5f);
      image.rgba[at + 1] = static_cast<std::uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255.0f + 0.5f);
      image.rgba[at + 2] = static_cast<std::uint8_t>(std::clamp(b, 0.0f, 1.0f) * 255.0f + 0.5f);
      image.rgba[at + 3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return image;
}

TextureImage vignetteImage(int size) {
  TextureImage image;
  image.width = image.height = size;
  image.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the middle, 1 at the middle of each edge.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float reach = std::sqrt(u * u + v * v);
      // Clear up to a reach of 0.6 and full from 1.2, eased at both ends: 0.9 gives t = 0.5 and an
      // alpha of 127. The middle of an edge, near 1, stays partly clear, while the corners, near
      // 1.41, are opaque.
      const float t = std::clamp((reach - 0.6f) / 0.6f, 0.0f, 1.0f);
      const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
      image.rgba[at] = image.rgba[at + 1] = image.rgba[at + 2] = 255;
      image.rgba[at + 3] = static_cast<std::uint8_t>(255.0f * t * t * (3.0f - 2.0f * t));
    }
  return image;
}

namespace {

// A white picture whose coverage is the share of each pixel's 4 x 4 samples inside the shape;
// x and y run from 0 to 1 over it, y down.
TextureImage coverageImage(int width, int height, const std::function<bool(float, float)>& inside) {
  TextureImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside(
              (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) / static_cast<float>(width),
              (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) / static_cast<float>(height));
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
      image.rgba[at] = image.rgba[at + 1] = image.rgba[at + 2] = 255;
      // Eight hits of 16 give 127, and all 16 give 255.
      image.rgba[at + 3] = static_cast<std::uint8_t>(hits * 255 / 16);
    }
  return image;
}

// Counts the edges that lie to the right of the point on its own height; an odd count means
// inside. The first pass joins the last point to the first, so the outline closes itself.
bool inPolygon(float x, float y, std::initializer_list<std::pair<float, float>> points) {
  bool in = false;
  const auto* p = points.begin();
  const std::size_t n = points.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [xi, yi] = p[i];
    const auto [xj, yj] = p[j];
    // The first test passes only edges with one end above y and one not, so a level edge never
    // reaches the division, and a corner shared by two edges isn't counted twice as the outline
    // passes through it.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

}  // namespace

std::optional<TextureImage> iconImage(const std::string& name, int size) {
  if (name == "icon_health")  // a cross with rounded arms
    return coverageImage(size, size, [](float x, float y) {
      // One bar, 0.32 thick and 0.84 long; calling it again with x and y swapped gives the other.
      auto arm = [](float a, float b) { return std::abs(a - 0.5f) <= 0.16f && std::abs(b - 0.5f) <= 0.42f; };
      return arm(x, y) || arm(y, x);
    });
  if (name == "icon_boost")  // a lightning bolt
    return coverageImage(size, size, [](float x, float y) {
      return inPolygon(x, y,
                       {{0.62f, 0.04f},
                        {0.2f, 0.56f},
                        {0.46f, 0.56f},
                        {0.36f, 0.96f},
                        {0.82f, 0.4f},
                        {0.55f, 0.4f},
                        {0.68f, 0.04f}});
    });
  if (name == "icon_warning")  // a warning triangle with its mark cut out
    return coverageImage(size, size, [](float x, float y) {
      const bool triangle = inPolygon(x, y, {{0.5f, 0.04f}, {0.97f, 0.92f}, {0.03f, 0.92f}});
      const bool bar = std::abs(x - 0.5f) <= 0.07f && y >= 0.32f && y <= 0.64f;
      const bool dot = (x - 0.5f) * (x - 0.5f) + (y - 0.77f) * (y - 0.77f) <= 0.075f * 0.075f;
      return triangle && !bar && !dot;
    });
  if (name == "stripes")  // diagonal stripes for a gauge that is running out, as wide as a bar
    return coverageImage(size * 8, size, [](float x, float y) {
      // The picture is eight times as wide as high, so scaling x by 8 makes both axes equal and
      // the stripes slant at 45 degrees. They repeat once per bar height, filled for 0.55 of it: x
      // = 0.1, y = 0.5 gives 1.3, whose fraction 0.3 is inside. Eight whole repeats let the left
      // and right ends join up.
      const float along = x * 8.0f + y;  // in bar heights
      return along - std::floor(along) < 0.55f;
    });
  return std::nullopt;
}
