/*
 * Computes RGBA images pixel by pixel: a key cap with a glyph inked on its face, and a white frame
 * whose opacity grows outward. For the cap, each pixel centre is measured against rounded squares,
 * the signed distances become soft edges one pixel wide, and shadow, rim, face and ink are layered
 * from them. Colours are not multiplied by alpha. The functions share no state.
 */
#include "app/render/Textures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// The ends of the range land on the first and last samples, since the scale is width - 1: with
// width 5, u 0.6 gives x 2.4, which mixes columns 2 and 3 with weight 0.4. An empty bitmap reads
// as no coverage; otherwise coverage must hold width * height bytes.
float GlyphBitmap::at(float u, float v) const {
  if (width <= 0 || height <= 0) return 0.0f;
  float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width - 1);
  float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height - 1);
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  // At the far edge the neighbour is the last sample itself, so nothing is read past the end.
  int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto c = [&](int px, int py) {
    return static_cast<float>(coverage[static_cast<std::size_t>(py) * width + px]);
  };
  float top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * fx;
  float bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * fx;
  return (top + (bottom - top) * fy) / 255.0f;
}

std::optional<char> keyCapLetter(const std::string& name) {
  if (name.size() != 5 || name.compare(0, 4, "key_") != 0) return std::nullopt;
  char c = name[4];
  // The cast matters: the cctype functions are undefined for a negative char.
  if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

namespace {

// Signed distance to a rounded square of half size h and corner radius r, centred at 0.
float roundedBox(float x, float y, float h, float r) {
  // With h 46 and r 12, the point (50, 0) gives qx 16 and qy -34, so the result is 16 + 0 - 12 = 4
  // outside the edge.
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
  // The aspect sizes the letter below: 2 gives 0.3 of the cap's size high by 0.6 wide, while 0.7
  // stops at the 0.46 height limit.
  float glyphAspect = glyph.aspect;
  if (glyphAspect <= 0.0f)
    glyphAspect =
        glyph.height > 0 ? static_cast<float>(glyph.width) / static_cast<float>(glyph.height) : 1.0f;
  // Tall letters fill the face's height, wide ones its width.
  float glyphHeight = std::min(s * 0.46f, s * 0.6f / glyphAspect), glyphWidth = glyphHeight * glyphAspect;

  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float x = static_cast<float>(px) + 0.5f - s * 0.5f, y = static_cast<float>(py) + 0.5f - s * 0.5f;
      float cap = roundedBox(x, y, half, radius);
      // Half a pixel inside the edge is fully covered, on the edge half covered, half a pixel
      // outside clear.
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
      // The box test is needed because at() clamps its coordinates and would smear the glyph's
      // border samples over the whole face. The face factor keeps ink off the rim.
      if (gx >= 0.0f && gx <= 1.0f && gy >= 0.0f && gy <= 1.0f) ink = glyph.at(gx, gy) * face;
      r = r + (0.12f - r) * ink;
      g = g + (0.14f - g) * ink;
      b = b + (0.2f - b) * ink;
      float alpha = std::max(capCover, shadow * 0.35f);
      // Where the shifted shadow covers more than the cap, the pixel is plain black at no less
      // than the shadow's share of 0.35.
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
      // The fade starts at reach 0.6 and is full at 1.2: the middle of an edge, near 1, gets t
      // 0.67 and alpha about 188, and the corners, near 1.41, are opaque.
      const float t = std::clamp((reach - 0.6f) / 0.6f, 0.0f, 1.0f);
      const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
      image.rgba[at] = image.rgba[at + 1] = image.rgba[at + 2] = 255;
      image.rgba[at + 3] = static_cast<std::uint8_t>(255.0f * t * t * (3.0f - 2.0f * t));
    }
  return image;
}
