#pragma once
// The UI's font, found through fontconfig: DejaVu Sans Bold where it is installed, else the bold
// sans the system offers in its place, else whatever scalable font there is.

#include <optional>
#include <string>

struct UiFont {
  std::string file;
  std::string family;
  bool preferred = false;  // DejaVu Sans
};

// Empty when fontconfig knows no scalable font. `fontconfigFile` names a configuration to use in
// place of the system's (tests); empty for the system's own.
std::optional<UiFont> findUiFont(const std::string& fontconfigFile = {});
