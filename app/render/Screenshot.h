#pragma once
// The picture in the back buffer, read back for screenshots and render checks.

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, opaque
};

// Reads the back buffer of this size (pixels) of the current GL context.
Screenshot readBackBuffer(int width, int height);
// False with a message when the file cannot be written.
bool savePng(const Screenshot& shot, const std::string& path, std::string& error);
// The same into a file made for it: false with `taken` set when something is already there
// under that name (a link included, which is never followed).
bool savePngAsNewFile(const Screenshot& shot, const std::string& path, std::string& error, bool& taken);
