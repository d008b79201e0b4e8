#pragma once
// The player's controls: which key and which pad button does each action. The behaviours read
// the keys they always read (Space fires, W speeds up); the front end turns the key the player
// chose into that key, and the one it replaced into nothing. Movement keys are matched by where
// they sit on the keyboard, the others by their labels. Kept in the settings file, one key
// ("bindFireKey", "bindFirePad", ...) for each choice.

#include <array>
#include <optional>

#include "engine/Keys.h"

class SettingsStore;

enum class PadButton { A, B, X, Y, Start, Back, Up, Down, Left, Right, Count };
const char* padButtonName(PadButton button);

enum class Control {
  SteerLeft,
  SteerRight,
  Speed,
  Fire,
  Boost,
  Flip,
  MiniGun,
  Pause,
  // Split screen's second player.
  TwoSteerLeft,
  TwoSteerRight,
  TwoSpeed,
  TwoFire,
  TwoBoost,
  TwoFlip,
  Count
};
inline constexpr int kControlCount = static_cast<int>(Control::Count);

struct ControlInfo {
  const char* caption;           // on the controls page
  const char* storeName;         // the settings keys are "bind" + this + "Key" / "Pad"
  Key key;                       // the key the behaviours read for it
  bool byPlace;                  // movement: matched by where the key sits
  std::optional<PadButton> pad;  // none: the stick does it
  int player;                    // 0, or 1 for split screen's second player
};
const ControlInfo& controlInfo(Control control);

class ControlBindings {
 public:
  ControlBindings() { resetToDefaults(); }

  Key key(Control control) const { return keys_[index(control)]; }
  std::optional<PadButton> pad(Control control) const { return pads_[index(control)]; }
  // A key already taken by another action goes to that action in exchange, so every action
  // keeps a key. False (nothing changes) for the keys the game keeps for itself.
  bool bindKey(Control control, Key key);
  bool bindPad(Control control, PadButton button);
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
  void startChoosing(Control control, bool pad);
  void stopChoosing() { choosing_.reset(); }
  std::optional<Control> choosing() const { return choosing_; }
  bool choosingPad() const { return choosingPad_; }
  // True when the press was taken (or refused) by the choice.
  bool offerKey(Key key, Key placed);
  bool offerPad(PadButton button);

  // Counts every change, so a page can tell when to store and redraw.
  unsigned revision() const { return revision_; }

  // What the settings hold; a missing, unknown or doubled choice leaves the defaults.
  void load(const SettingsStore& settings);
  void write(SettingsStore& settings) const;

 private:
  static std::size_t index(Control control) { return static_cast<std::size_t>(control); }
  std::array<Key, kControlCount> keys_{};
  std::array<std::optional<PadButton>, kControlCount> pads_{};
  std::optional<Control> choosing_;
  bool choosingPad_ = false;
  unsigned revision_ = 0;
};
