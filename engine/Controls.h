#pragma once
// The player's choice of key and pad button for each action of a table the game gives (its
// actions, names/Actions.h, are not the host's). The behaviours read the keys they always read
// (Space fires, W speeds up); the front end turns the key the player chose into that key, and
// the one it replaced into nothing. Movement keys are matched by where they sit on the keyboard,
// the others by their labels. Each choice is kept in the settings file under the keys the
// table names, as the key's or button's name ("J", "D-pad up"); the numbers earlier versions
// wrote still read. With no table every key and button passes unchanged.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Keys.h"

class SettingsStore;

enum class PadButton { A, B, X, Y, Start, Back, Up, Down, Left, Right, Count };
const char* padButtonName(PadButton button);
std::optional<PadButton> padButtonFromName(const std::string& name);

// One action the player can choose for: the key and pad button it starts on (the ones the
// behaviours read) and the settings keys its choices are kept under.
struct Bindable {
  Key key = Key::None;
  bool byPlace = false;          // movement: matched by where the key sits
  std::optional<PadButton> pad;  // none: no pad button of its own (the stick does it)
  std::string keySetting, padSetting;
};

// An action by its place in the table; the game's own enum of actions converts to it.
struct ActionSlot {
  std::size_t index;
  constexpr ActionSlot(std::size_t i) : index(i) {}
  template <class Action>
  requires std::is_enum_v<Action>
  constexpr ActionSlot(Action action) : index(static_cast<std::size_t>(action)) {}
  friend bool operator==(ActionSlot, ActionSlot) = default;
};

class ControlBindings {
 public:
  ControlBindings() = default;
  explicit ControlBindings(std::vector<Bindable> actions);
  std::size_t size() const { return actions_.size(); }

  Key key(ActionSlot action) const;
  std::optional<PadButton> pad(ActionSlot action) const;
  // A key already taken by another action goes to that action in exchange, so every action
  // keeps a key. False (nothing changes) for the keys the game keeps for itself.
  bool bindKey(ActionSlot action, Key key);
  bool bindPad(ActionSlot action, PadButton button);
  void resetToDefaults();
  static bool bindableKey(Key key);
  static bool bindablePad(PadButton button);

  // The key the behaviours read for a key pressed (`key` by its label, `placed` by where it
  // sits); Key::None when the key no longer does anything. Keys of no action pass unchanged.
  Key gameKey(Key key, Key placed) const;
  // The same for a pad button: the button the game reads for it, none when it does nothing now.
  std::optional<PadButton> gamePad(PadButton button) const;

  // Choosing a new key or button: the next one pressed is taken; Escape (or the pad's Back)
  // gives up. While waiting, presses go nowhere else.
  void startChoosing(ActionSlot action, bool pad);
  void stopChoosing() { choosing_.reset(); }
  std::optional<ActionSlot> choosing() const { return choosing_; }
  bool choosingPad() const { return choosingPad_; }
  // True when the press was taken (or refused) by the choice.
  bool offerKey(Key key, Key placed);
  bool offerPad(PadButton button);

  // Counts every change, so a page can tell when to store and redraw.
  unsigned revision() const { return revision_; }

  // What the settings hold, by name or by number. A name that is no key or button keeps that
  // action's default, with a warning; a doubled choice (or a bad number) keeps all the defaults.
  void load(const SettingsStore& settings, const std::function<void(const std::string&)>& warn = {});
  // Names for the settings file; numbers where a recorded game's start keeps them.
  enum class Form { Names, Numbers };
  void write(SettingsStore& settings, Form form = Form::Names) const;

 private:
  bool known(ActionSlot action) const { return action.index < actions_.size(); }
  std::vector<Bindable> actions_;
  std::vector<Key> keys_;
  std::vector<std::optional<PadButton>> pads_;
  std::optional<ActionSlot> choosing_;
  bool choosingPad_ = false;
  unsigned revision_ = 0;
};
