#pragma once
// The UI's fonts, found through fontconfig: for text Inter Bold where it is installed, else
// DejaVu Sans Bold, else the bold sans the system offers in their place, else whatever scalable
// font there is; for titles Bebas Neue Bold, or none; for the touch controls' icons Font Awesome,
// or none.

#include <optional>
#include <string>

struct UiFont {
  std::string file;
  std::string family;
  bool preferred = false;  // the font asked for (Inter, or Bebas Neue for titles)
};

// Empty when fontconfig knows no scalable font. `fontconfigFile` names a configuration to use in
// place of the system's (tests); empty for the system's own.
std::optional<UiFont> findUiFont(const std::string& fontconfigFile = {});
// Only Bebas Neue: titles in another face would be no better than the text's.
std::optional<UiFont> findDisplayFont(const std::string& fontconfigFile = {});
// Only Font Awesome (fonts-font-awesome): the controls' icons are its characters.
std::optional<UiFont> findIconFont(const std::string& fontconfigFile = {});
