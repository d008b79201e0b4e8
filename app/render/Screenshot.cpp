/*
 * Copies the back buffer into memory as an opaque picture with its top row first, and writes such
 * a picture out as a PNG.
 */
#include "app/render/Screenshot.h"

#include <stb_image_write.h>

#include <algorithm>

#include "app/render/Gl.h"

// Call before the buffers are swapped, as the back buffer's contents are undefined afterwards. The
// pack alignment and read buffer stay changed.
Screenshot readBackBuffer(int width, int height) {
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  shot.rgba.resize(flipped.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // GL returns the bottom row first: at height 3, output row 0 comes from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(flipped.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                shot.rgba.data() + static_cast<std::size_t>(y) * row);
  // The window shows no transparency; the picture should not either.
  for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  return shot;
}

bool savePng(const Screenshot& shot, const std::string& path, std::string& error) {
  if (!stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4)) {
    error = "cannot write the screenshot to '" + path + "'";
    return false;
  }
  return true;
}
