#pragma once
// The text a fuzz target works on. An input whose first byte is 0xFE stands for the rest repeated
// to about 100 KiB, so short inputs reach the large files that small mutations never grow into
// (thousands of dotted keys, a name of megabytes in the making, a file past the size cap).

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string fuzzText(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size < 2 || data[0] != 0xFE) return text;
  std::string unit = text.substr(1), repeated;
  while (repeated.size() < 100 * 1024) repeated += unit;
  return repeated;
}
