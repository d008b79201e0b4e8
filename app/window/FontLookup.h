#pragma once
// The UI's font, found through fontconfig: DejaVu Sans Bold where it is installed, else the bold
// sans the system offers in its place, else whatever scalable font there is.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct UiFont {
  std::string file;
  std::string family;
  bool preferred = false;  // DejaVu Sans
};

// Empty when fontconfig knows no scalable font. `fontconfigFile` names a configuration to use in
// place of the system's (tests); empty for the system's own.
std::optional<UiFont> findUiFont(const std::string& fontconfigFile = {});

// The characters the UI draws, first and last of each range: Latin with its accents (Latin-1,
// Extended-A and -B), dashes, quotes and the euro sign.
const std::vector<std::pair<char32_t, char32_t>>& uiGlyphRanges();
