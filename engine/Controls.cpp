/*
 * Translates the keys and pad buttons a player chose into the fixed ones the game reads, and lets
 * those choices be changed, stored and loaded. kControls holds the defaults, while keys_ and pads_
 * hold the current choices at the same index. offerKey and offerPad take presses while a choice is
 * open and bind them through bindKey and bindPad, which swap rather than double a binding. gameKey
 * and gamePad find the action that holds a press and return that action's default.
 */
#include "engine/Controls.h"

#include <set>
#include <string>

#include "engine/Settings.h"

namespace {

// Indexed by PadButton, so the order must follow the enum; the assert checks only the count.
const char* const kPadNames[] = {"A",    "B",        "X",          "Y",          "Start",
                                 "Back", "D-pad up", "D-pad down", "D-pad left", "D-pad right"};
static_assert(sizeof(kPadNames) / sizeof(kPadNames[0]) == static_cast<std::size_t>(PadButton::Count));

// Rows follow the order of Control, which indexes them. The key and pad columns are both the
// defaults and what gameKey and gamePad return, so changing one changes both.
const ControlInfo kControls[] = {
    {"Steer left", "SteerLeft", Key::A, true, std::nullopt, 0},
    {"Steer right", "SteerRight", Key::D, true, std::nullopt, 0},
    {"Speed up", "Speed", Key::W, true, std::nullopt, 0},
    {"Fire", "Fire", Key::Space, false, PadButton::A, 0},
    {"Boost", "Boost", Key::LeftShift, false, PadButton::B, 0},
    {"Flip", "Flip", Key::F, false, PadButton::X, 0},
    {"Mini-gun", "MiniGun", Key::M, false, PadButton::Y, 0},
    {"Pause", "Pause", Key::Escape, false, PadButton::Start, 0},
    {"Steer left", "TwoSteerLeft", Key::Left, true, std::nullopt, 1},
    {"Steer right", "TwoSteerRight", Key::Right, true, std::nullopt, 1},
    {"Speed up", "TwoSpeed", Key::Up, true, std::nullopt, 1},
    {"Fire", "TwoFire", Key::Comma, false, std::nullopt, 1},
    {"Boost", "TwoBoost", Key::Slash, false, std::nullopt, 1},
    {"Flip", "TwoFlip", Key::Period, false, std::nullopt, 1},
};
static_assert(sizeof(kControls) / sizeof(kControls[0]) == static_cast<std::size_t>(kControlCount));

Control controlAt(int i) { return static_cast<Control>(i); }

std::string storeKey(Control control, const char* device) {
  return std::string("bind") + controlInfo(control).storeName + device;
}

}  // namespace

const char* padButtonName(PadButton button) { return kPadNames[static_cast<std::size_t>(button)]; }

const ControlInfo& controlInfo(Control control) { return kControls[static_cast<std::size_t>(control)]; }

bool ControlBindings::bindableKey(Key key) {
  // Escape gives up a choice; the function keys belong to the window (overlay, fullscreen, screenshot).
  return key != Key::None && key != Key::Count && key != Key::Escape && key != Key::F3 && key != Key::F11 &&
         key != Key::F12;
}

// Back is refused because offerPad uses it to give up a choice.
bool ControlBindings::bindablePad(PadButton button) {
  return button != PadButton::Back && button != PadButton::Count;
}

void ControlBindings::resetToDefaults() {
  for (int i = 0; i < kControlCount; ++i) {
    keys_[i] = kControls[i].key;
    pads_[i] = kControls[i].pad;
  }
  ++revision_;
}

bool ControlBindings::bindKey(Control control, Key key) {
  // Pause keeps Escape: a choice can move it away, only the defaults bring it back.
  if (!bindableKey(key)) return false;
  // Must run before the new key is stored, since it hands over the old one. With the defaults,
  // binding Fire to LeftShift first gives Boost Space, then gives Fire LeftShift.
  for (int i = 0; i < kControlCount; ++i)
    if (keys_[i] == key) keys_[i] = keys_[index(control)];
  keys_[index(control)] = key;
  ++revision_;
  return true;
}

bool ControlBindings::bindPad(Control control, PadButton button) {
  // An action without a default pad button can never gain one, so gamePad can return the default
  // of whichever action holds the button.
  if (!bindablePad(button) || !controlInfo(control).pad) return false;
  for (int i = 0; i < kControlCount; ++i)
    if (pads_[i] == button) pads_[i] = pads_[index(control)];
  pads_[index(control)] = button;
  ++revision_;
  return true;
}

Key ControlBindings::gameKey(Key key, Key placed) const {
  // Position is tried before label, so a movement binding wins when both match.
  for (int i = 0; i < kControlCount; ++i)
    if (kControls[i].byPlace && keys_[i] == placed) return kControls[i].key;
  // With Fire moved to G, G returns Space here, while Space finds no holder and ends as Key::None
  // below.
  for (int i = 0; i < kControlCount; ++i)
    if (!kControls[i].byPlace && keys_[i] == key) return kControls[i].key;
  // The key of an action that has moved to another key.
  for (const ControlInfo& info : kControls)
    if (info.key == key || (info.byPlace && info.key == placed)) return Key::None;
  return key;
}

std::optional<PadButton> ControlBindings::gamePad(PadButton button) const {
  for (int i = 0; i < kControlCount; ++i)
    if (pads_[i] == button) return kControls[i].pad;
  // With Fire moved to the D-pad's Up, A has no holder but is still Fire's default, so it does
  // nothing.
  for (const ControlInfo& info : kControls)
    if (info.pad == button) return std::nullopt;
  return button;
}

void ControlBindings::startChoosing(Control control, bool pad) {
  if (pad && !controlInfo(control).pad) return;
  choosing_ = control;
  choosingPad_ = pad;
  // Opening a choice changes no binding, but the page has to redraw to show it.
  ++revision_;
}

bool ControlBindings::offerKey(Key key, Key placed) {
  if (!choosing_) return false;
  // Tested before choosingPad_, so Escape on the keyboard also gives up a pad choice.
  if (key == Key::Escape) {
    choosing_.reset();
    ++revision_;
    return true;
  }
  if (choosingPad_) return false;
  // Stores the position for movement and the label for the rest, matching what gameKey compares. A
  // refused key leaves the choice open for another press.
  if (bindKey(*choosing_, controlInfo(*choosing_).byPlace ? placed : key)) choosing_.reset();
  return true;
}

bool ControlBindings::offerPad(PadButton button) {
  if (!choosing_) return false;
  if (button == PadButton::Back) {
    choosing_.reset();
    ++revision_;
    return true;
  }
  // A pad press during a key choice is taken but binds nothing.
  if (choosingPad_ && bindPad(*choosing_, button)) choosing_.reset();
  return true;
}

void ControlBindings::load(const SettingsStore& settings) {
  std::array<Key, kControlCount> keys{};
  std::array<std::optional<PadButton>, kControlCount> pads{};
  std::set<int> keysSeen, padsSeen;
  bool keysWhole = true, padsWhole = true;
  for (int i = 0; i < kControlCount; ++i) {
    const Control control = controlAt(i);
    const int key = settings.getInt(storeKey(control, "Key"), static_cast<int>(kControls[i].key));
    // The default is accepted even when bindableKey refuses it, or Pause on Escape would spoil
    // every load. The insert fails on a key already seen.
    keysWhole = keysWhole && key > 0 && key < static_cast<int>(Key::Count) &&
                (bindableKey(static_cast<Key>(key)) || static_cast<Key>(key) == kControls[i].key) &&
                keysSeen.insert(key).second;
    keys[i] = static_cast<Key>(key);
    if (!kControls[i].pad) continue;
    const int pad = settings.getInt(storeKey(control, "Pad"), static_cast<int>(*kControls[i].pad));
    // Zero is valid here, unlike for keys, because PadButton::A is 0.
    padsWhole = padsWhole && pad >= 0 && pad < static_cast<int>(PadButton::Count) &&
                bindablePad(static_cast<PadButton>(pad)) && padsSeen.insert(pad).second;
    pads[i] = static_cast<PadButton>(pad);
  }
  // Keys and pads are judged apart: one bad key puts all keys back to the defaults but leaves good
  // pad choices in force.
  resetToDefaults();
  // A file edited by hand into two actions on one key keeps the defaults.
  if (keysWhole) keys_ = keys;
  if (padsWhole) pads_ = pads;
}

void ControlBindings::write(SettingsStore& settings) const {
  for (int i = 0; i < kControlCount; ++i) {
    const Control control = controlAt(i);
    settings.setInt(storeKey(control, "Key"), static_cast<int>(keys_[i]));
    if (pads_[i]) settings.setInt(storeKey(control, "Pad"), static_cast<int>(*pads_[i]));
  }
}
