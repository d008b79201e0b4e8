/*
 * Translates the key or pad button the player presses into the one the behaviours read, and holds
 * the choices behind that. keys_ and pads_ run parallel to actions_, one entry per action at the
 * same index, while actions_ itself keeps the defaults. load, resetToDefaults and the bind calls
 * change the choices; gameKey and gamePad look a press up in them and answer with the action's
 * default. While a choice is waiting, offerKey and offerPad hand a fitting press to bindKey or
 * bindPad. write stores the choices in a form load reads back.
 */
#include "engine/Controls.h"

#include <iostream>
#include <set>
#include <variant>

#include "engine/Settings.h"

namespace {

const char* const kPadNames[] = {"A",    "B",        "X",          "Y",          "Start",
                                 "Back", "D-pad up", "D-pad down", "D-pad left", "D-pad right"};
// Catches a button added to the enum without a name; it can't tell whether the order still
// matches.
static_assert(sizeof(kPadNames) / sizeof(kPadNames[0]) == static_cast<std::size_t>(PadButton::Count));

}  // namespace

// The index is unchecked, so Count must not be passed: it lies one past the table.
const char* padButtonName(PadButton button) { return kPadNames[static_cast<std::size_t>(button)]; }

std::optional<PadButton> padButtonFromName(const std::string& name) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(PadButton::Count); ++i)
    if (name == kPadNames[i]) return static_cast<PadButton>(i);
  return std::nullopt;
}

ControlBindings::ControlBindings(std::vector<Bindable> actions) : actions_(std::move(actions)) {
  resetToDefaults();
}

Key ControlBindings::key(ActionSlot action) const { return known(action) ? keys_[action.index] : Key::None; }

std::optional<PadButton> ControlBindings::pad(ActionSlot action) const {
  return known(action) ? pads_[action.index] : std::nullopt;
}

bool ControlBindings::bindableKey(Key key) {
  // Escape gives up a choice; the function keys belong to the window (overlay, fullscreen, screenshot).
  return key != Key::None && key != Key::Count && key != Key::Escape && key != Key::F3 && key != Key::F11 &&
         key != Key::F12;
}

bool ControlBindings::bindablePad(PadButton button) {
  // Back gives up a choice in offerPad, so it could not be chosen there anyway.
  return button != PadButton::Back && button != PadButton::Count;
}

void ControlBindings::resetToDefaults() {
  keys_.clear();
  pads_.clear();
  for (const Bindable& action : actions_) {
    keys_.push_back(action.key);
    pads_.push_back(action.pad);
  }
  ++revision_;
}

bool ControlBindings::bindKey(ActionSlot action, Key key) {
  // Pause keeps Escape: a choice can move it away, only the defaults bring it back.
  if (!known(action) || !bindableKey(key)) return false;
  // The holder of the wanted key gets this action's old one, so the loop has to run before the
  // assignment below. With fire on Space and another action on W, binding fire to W leaves the
  // other on Space.
  for (Key& held : keys_)
    if (held == key) held = keys_[action.index];
  keys_[action.index] = key;
  ++revision_;
  return true;
}

bool ControlBindings::bindPad(ActionSlot action, PadButton button) {
  // An action whose table entry has no pad button can't be given one; load leaves its entry empty
  // too.
  if (!known(action) || !bindablePad(button) || !actions_[action.index].pad) return false;
  for (std::optional<PadButton>& held : pads_)
    if (held == button) held = pads_[action.index];
  pads_[action.index] = button;
  ++revision_;
  return true;
}

// Places are tried before labels, since one press carries both and could match two actions. With
// fire moved from Space to J, J returns Space from the second loop, and Space, now held by no
// action, is caught by the third and returns None.
Key ControlBindings::gameKey(Key key, Key placed) const {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].byPlace && keys_[i] == placed) return actions_[i].key;
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (!actions_[i].byPlace && keys_[i] == key) return actions_[i].key;
  // The key of an action that has moved to another key.
  for (const Bindable& action : actions_)
    if (action.key == key || (action.byPlace && action.key == placed)) return Key::None;
  return key;
}

std::optional<PadButton> ControlBindings::gamePad(PadButton button) const {
  // An action without a pad button holds nullopt, which equals no button, so it is passed over.
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (pads_[i] == button) return actions_[i].pad;
  for (const Bindable& action : actions_)
    if (action.pad == button) return std::nullopt;
  return button;
}

void ControlBindings::startChoosing(ActionSlot action, bool pad) {
  // A refused request leaves an earlier choice waiting as it was.
  if (!known(action) || (pad && !actions_[action.index].pad)) return;
  choosing_ = action;
  choosingPad_ = pad;
  ++revision_;
}

bool ControlBindings::offerKey(Key key, Key placed) {
  if (!choosing_) return false;
  // Tested before the kind of choice, so Escape also ends the wait for a pad button.
  if (key == Key::Escape) {
    choosing_.reset();
    ++revision_;
    return true;
  }
  if (choosingPad_) return false;
  // A refused key, such as F3, leaves the choice waiting but is still taken. bindKey counts the
  // change, so no count is needed here.
  if (bindKey(*choosing_, actions_[choosing_->index].byPlace ? placed : key)) choosing_.reset();
  return true;
}

bool ControlBindings::offerPad(PadButton button) {
  if (!choosing_) return false;
  if (button == PadButton::Back) {
    choosing_.reset();
    ++revision_;
    return true;
  }
  if (choosingPad_ && bindPad(*choosing_, button)) choosing_.reset();
  return true;
}

namespace {

// A choice as stored: a name (looked up by `fromName`) or the number an earlier version wrote.
// A name that is nothing known reads as the default, with a warning.
template <class FromName>
int storedChoice(const SettingsStore& settings, const std::string& setting, int fallback,
                 const char* defaultName, FromName fromName,
                 const std::function<void(const std::string&)>& warn) {
  auto found = settings.values().find(setting);
  if (found == settings.values().end()) return fallback;
  // The number goes back unchecked; load tests its range.
  if (const int* number = std::get_if<int>(&found->second)) return *number;
  const std::string* name = std::get_if<std::string>(&found->second);
  if (!name) return fallback;
  if (auto known = fromName(*name)) return static_cast<int>(*known);
  const std::string message =
      setting + " = \"" + *name + "\" is no key or button the game knows; keeping " + defaultName;
  if (warn)
    warn(message);
  else
    std::cerr << "warning: " << message << "\n";
  return fallback;
}

}  // namespace

void ControlBindings::load(const SettingsStore& settings,
                           const std::function<void(const std::string&)>& warn) {
  std::vector<Key> keys;
  std::vector<std::optional<PadButton>> pads;
  std::set<int> keysSeen, padsSeen;
  bool keysWhole = true, padsWhole = true;
  for (const Bindable& action : actions_) {
    const int key = storedChoice(settings, action.keySetting, static_cast<int>(action.key),
                                 keyName(action.key), keyFromName, warn);
    // None is 0 and fails the first test. An unbindable key passes only as the action's own
    // default, as Escape does for an action that starts on it. insert reports false for a key seen
    // before, so Space stored for two actions makes the whole set fail.
    keysWhole = keysWhole && key > 0 && key < static_cast<int>(Key::Count) &&
                (bindableKey(static_cast<Key>(key)) || static_cast<Key>(key) == action.key) &&
                keysSeen.insert(key).second;
    keys.push_back(static_cast<Key>(key));
    if (!action.pad) {
      pads.push_back(std::nullopt);
      continue;
    }
    const int pad = storedChoice(settings, action.padSetting, static_cast<int>(*action.pad),
                                 padButtonName(*action.pad), padButtonFromName, warn);
    padsWhole = padsWhole && pad >= 0 && pad < static_cast<int>(PadButton::Count) &&
                bindablePad(static_cast<PadButton>(pad)) && padsSeen.insert(pad).second;
    pads.push_back(static_cast<PadButton>(pad));
  }
  // Defaults go in first, so a set that fails leaves them standing; this also counts the revision
  // for the load. Keys and pad buttons are judged apart: a doubled button does not cost the player
  // the chosen keys.
  resetToDefaults();
  // A file edited by hand into two actions on one key keeps the defaults.
  if (keysWhole) keys_ = keys;
  if (padsWhole) pads_ = pads;
}

void ControlBindings::write(SettingsStore& settings, Form form) const {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (form == Form::Numbers) {
      // The number is the place in the enum, so reordering Key or PadButton would change what
      // stored numbers mean.
      settings.setInt(actions_[i].keySetting, static_cast<int>(keys_[i]));
      if (pads_[i]) settings.setInt(actions_[i].padSetting, static_cast<int>(*pads_[i]));
    } else {
      settings.setString(actions_[i].keySetting, keyName(keys_[i]));
      if (pads_[i]) settings.setString(actions_[i].padSetting, padButtonName(*pads_[i]));
    }
  }
}
