/*
 * Holds the table of player actions and the lookups over it. A row's position is its Control
 * value, and the functions cast freely between the two, so table and enum must keep the same
 * order. The press lookups match the default keys and buttons in the table, while keyHints asks
 * the bindings for the keys the player chose. gameControls builds those bindings from the same
 * rows.
 */
#include "names/Actions.h"

#include <cstring>

namespace {

using P = PadButton;
// Marks the second player's rows as having no widget, which also keeps pressedByKey from returning
// them.
constexpr std::optional<UiAction> kNoMark = std::nullopt;

// The second player's rows name no pad button, because pressedByPad finds them through player
// one's row of the same name. An action's name must therefore be spelled alike in both rows.
const ControlInfo kControls[] = {
    // name, player, caption, hint, key, by place, pad, settings keys, mark, press, every pad
    {"SteerLeft", 0, "Steer left", "steer", Key::A, true, std::nullopt, "bindSteerLeftKey",
     "bindSteerLeftPad", UiAction::Steer, Press::KeyOnly, false},
    {"SteerRight", 0, "Steer right", "steer", Key::D, true, std::nullopt, "bindSteerRightKey",
     "bindSteerRightPad", UiAction::Steer, Press::KeyOnly, false},
    {"Speed", 0, "Speed up", "speed", Key::W, true, std::nullopt, "bindSpeedKey", "bindSpeedPad",
     UiAction::Steer, Press::KeyOnly, false},
    {"Fire", 0, "Fire", "fire", Key::Space, false, P::A, "bindFireKey", "bindFirePad", UiAction::Fire,
     Press::Hold, false},
    {"Boost", 0, "Boost", "boost", Key::LeftShift, false, P::B, "bindBoostKey", "bindBoostPad",
     UiAction::Boost, Press::Click, false},
    {"Flip", 0, "Flip", "flip", Key::F, false, P::X, "bindFlipKey", "bindFlipPad", UiAction::Flip,
     Press::Click, false},
    {"MiniGun", 0, "Mini-gun", "mini-gun", Key::M, false, P::Y, "bindMiniGunKey", "bindMiniGunPad",
     UiAction::MiniGun, Press::Click, false},
    {"Pause", 0, "Pause", "pause", Key::Escape, false, P::Start, "bindPauseKey", "bindPausePad",
     UiAction::Pause, Press::Click, true},
    // Split screen's second player plays the keyboard's right hand, or the second pad.
    {"SteerLeft", 1, "Steer left", "steer", Key::Left, true, std::nullopt, "bindTwoSteerLeftKey",
     "bindTwoSteerLeftPad", kNoMark, Press::KeyOnly, false},
    {"SteerRight", 1, "Steer right", "steer", Key::Right, true, std::nullopt, "bindTwoSteerRightKey",
     "bindTwoSteerRightPad", kNoMark, Press::KeyOnly, false},
    {"Speed", 1, "Speed up", "speed", Key::Up, true, std::nullopt, "bindTwoSpeedKey", "bindTwoSpeedPad",
     kNoMark, Press::KeyOnly, false},
    {"Fire", 1, "Fire", "fire", Key::Comma, false, std::nullopt, "bindTwoFireKey", "bindTwoFirePad", kNoMark,
     Press::KeyOnly, false},
    {"Boost", 1, "Boost", "boost", Key::Slash, false, std::nullopt, "bindTwoBoostKey", "bindTwoBoostPad",
     kNoMark, Press::KeyOnly, false},
    {"Flip", 1, "Flip", "flip", Key::Period, false, std::nullopt, "bindTwoFlipKey", "bindTwoFlipPad", kNoMark,
     Press::KeyOnly, false},
};
// Catches a missing or extra row but not two rows swapped, which would compile and give each
// action the other's key.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == static_cast<std::size_t>(kControlCount));

// The key as the hint bar writes it: short, as printed on most keyboards.
std::string hintName(Key key) {
  switch (key) {
    case Key::LeftShift:
      return "Shift";
    case Key::Escape:
      return "Esc";
    case Key::Comma:
      return ",";
    case Key::Period:
      return ".";
    case Key::Slash:
      return "/";
    default:
      return keyName(key);
  }
}

}  // namespace

std::span<const ControlInfo> controlTable() { return kControls; }

// The index is not checked: Control::Count is no row and must not be passed.
const ControlInfo& controlInfo(Control control) { return kControls[static_cast<std::size_t>(control)]; }

ControlBindings gameControls() {
  std::vector<Bindable> actions;
  // Pushed in table order, because keyHints later asks the bindings for a key by its Control
  // value.
  for (const ControlInfo& row : kControls)
    actions.push_back({row.key, row.byPlace, row.pad, row.keySetting, row.padSetting});
  return ControlBindings(std::move(actions));
}

// Space gives Fire, while A gives none, since steering is KeyOnly and its stick is left to
// pointers.
std::optional<Control> pressedByKey(Key gameKey) {
  for (int i = 0; i < kControlCount; ++i)
    if (kControls[i].key == gameKey && kControls[i].mark && kControls[i].press != Press::KeyOnly)
      return static_cast<Control>(i);
  return std::nullopt;
}

std::optional<Control> rowOf(const char* name, int player) {
  // Names are compared as text, so a caller's own string works: "Boost" for player 1 gives
  // TwoBoost.
  for (int i = 0; i < kControlCount; ++i)
    if (kControls[i].player == player && std::strcmp(kControls[i].name, name) == 0)
      return static_cast<Control>(i);
  return std::nullopt;
}

std::optional<Control> pressedByPad(PadButton gameButton, int player) {
  for (int i = 0; i < kControlCount; ++i) {
    const ControlInfo& row = kControls[i];
    // Only player one's rows are searched, as they alone carry buttons. A row without a button
    // never equals gameButton, so the steering rows drop out here.
    if (row.player != 0 || row.pad != gameButton) continue;
    // Start is marked for every pad, so the second player's Start also gives Pause.
    if (player == 0 || row.everyPad) return static_cast<Control>(i);
    // For the second player, B matches Boost and leads on to TwoBoost; Y matches MiniGun, which
    // has no second row, and gives none.
    return rowOf(row.name, player);
  }
  return std::nullopt;
}

std::string keyHints(const ControlBindings& controls, std::span<const Control> rows) {
  struct Part {
    const char* word;
    std::vector<Key> keys;
  };
  std::vector<Part> parts;
  for (Control row : rows) {
    const char* word = controlInfo(row).hint;
    // Only the last part is compared, so rows sharing a word must stand next to each other:
    // SteerLeft, Speed, SteerRight would write "steer" twice.
    if (parts.empty() || std::strcmp(parts.back().word, word) != 0) parts.push_back({word, {}});
    parts.back().keys.push_back(controls.key(row));
  }
  std::string text;
  for (const Part& part : parts) {
    if (!text.empty()) text += "   ";
    // Matches just these two keys in this order; Right before Left is spelled out key by key.
    if (part.keys == std::vector<Key>{Key::Left, Key::Right}) {
      text += "Arrows";
    } else {
      // The slash goes before each key but the first, so A and D give "A/D".
      for (std::size_t i = 0; i < part.keys.size(); ++i) text += (i ? "/" : "") + hintName(part.keys[i]);
    }
    text += std::string(" ") + part.word;
  }
  return text;
}
