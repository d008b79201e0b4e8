#pragma once
// The pictures the touch controls wear, as characters of the icon font (Font Awesome 4.7, from
// fonts-font-awesome). A label's text holds them in UTF-8 like any letter; the painter bakes only
// these into its atlas, and where the icon font is missing they draw as nothing (they are
// private-use characters, which no text font has).

#include <array>
#include <string>

namespace icons {

constexpr char32_t crosshairs = 0xF05B;  // fire a missile
constexpr char32_t bolt = 0xF0E7;        // boost
constexpr char32_t undo = 0xF0E2;        // flip: the half turn back
constexpr char32_t ellipsis = 0xF141;    // the mini-gun's stream of rounds
constexpr char32_t pause = 0xF04C;

constexpr std::array<char32_t, 5> all{crosshairs, bolt, undo, ellipsis, pause};

// One icon as UTF-8 text (all of them take three bytes).
inline std::string text(char32_t icon) {
  std::string bytes(3, '\0');
  bytes[0] = static_cast<char>(0xE0 | (icon >> 12));
  bytes[1] = static_cast<char>(0x80 | ((icon >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (icon & 0x3F));
  return bytes;
}

}  // namespace icons
