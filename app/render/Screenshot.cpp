/*
 * Turns the GL back buffer into an opaque RGBA picture with its top row first, and stores it as
 * PNG. readBackBuffer fills the Screenshot that both save functions take. savePng leaves the file
 * to stb, while savePngAsNewFile encodes into memory through appendTo and writes the bytes itself,
 * so that it decides how the file is created.
 */
#include "app/render/Screenshot.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/render/Gl.h"

Screenshot readBackBuffer(int width, int height) {
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  shot.rgba.resize(flipped.size());
  // GL hands over the bottom row first, so row y is taken from height - 1 - y: with height 3, the
  // top row 0 comes from row 2.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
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

namespace {

void appendTo(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

}  // namespace

bool savePngAsNewFile(const Screenshot& shot, const std::string& path, std::string& error, bool& taken) {
  taken = false;
  std::vector<std::uint8_t> png;
  if (!stbi_write_png_to_func(appendTo, &png, shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4)) {
    error = "cannot encode the screenshot";
    return false;
  }
  // Never through a link, never over anything there: the name is easy to guess.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST;
    error = "cannot write the screenshot to '" + path + "': " + std::strerror(errno);
    return false;
  }
  // write may take only part of the bytes, so each pass resumes at done. An interrupted call is
  // retried; other failures leave done short of the size.
  std::size_t done = 0;
  while (done < png.size()) {
    ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close can still report a failed write, so it counts toward success. It runs here only when all
  // bytes went out; the short case closes below, so fd is closed once either way.
  const bool whole = done == png.size() && ::close(fd) == 0;
  if (!whole) {
    if (done != png.size()) ::close(fd);
    ::unlink(path.c_str());
    error = "cannot write the screenshot to '" + path + "'";
  }
  return whole;
}
