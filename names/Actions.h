#pragma once
// Every action the player presses, in one table: its name, the key and pad button it starts on
// (the ones the behaviours read), the settings keys the player's choices are kept under, its
// caption on the controls page, the mark of the widget that stands for it on screen and how a key
// works that widget. The bindings, the input feed, the controls page, the key hints and the pilot
// all read it. A new action is a row here (and its own code where it acts).

#include <optional>
#include <span>
#include <string>

#include "engine/Controls.h"

// The marks of the widgets that keys, pad buttons and the pilot press (engine's UiBinding).
enum class UiAction { Steer, Fire, Boost, Flip, MiniGun, Pause, Resume, Back };

// The rows of the table, in its order.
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

// How a key or pad button works the widget marked for its action, where the scene shows one.
enum class Press {
  KeyOnly,  // the key alone: its widget (the stick) is worked by pointers only
  Hold,     // held like a finger on it, so the mini-gun streams while fire is down
  Click,    // a click as the key goes down
};

struct ControlInfo {
  const char* name;              // the action, the same in both players' rows ("Fire")
  int player;                    // 0, or 1 for split screen's second player
  const char* caption;           // on the controls page
  const char* hint;              // the word the key hints give it ("fire" in "Space fire")
  Key key;                       // the key it starts on, which the behaviours read
  bool byPlace;                  // movement: matched by where the key sits
  std::optional<PadButton> pad;  // the pad button it starts on; none: the stick does it
  const char* keySetting;        // the settings keys of the player's choices
  const char* padSetting;
  std::optional<UiAction> mark;  // the widget that stands for it on screen
  Press press;
  bool everyPad;  // every pad's button does it, whichever player the pad plays
};

std::span<const ControlInfo> controlTable();
const ControlInfo& controlInfo(Control control);
// Bindings for this table, at its defaults.
ControlBindings gameControls();

// The row whose key the behaviours read is `gameKey` and which works a widget; none for keys that
// only fly (or do nothing on screen).
std::optional<Control> pressedByKey(Key gameKey);
// The row a pad's button does for the player the pad plays (after the player's choices): player
// one's row of that default button, or the second player's row of the same action. None when the
// button is no action's.
std::optional<Control> pressedByPad(PadButton gameButton, int player);
// The player's row of an action by its name ("Speed"); none when that player has none.
std::optional<Control> rowOf(const char* name, int player);

// The key hint bar for these rows, from the keys the player chose: "W speed   A/D steer   ...".
// Neighbouring rows of one hint word share it ("A/D steer"); the arrows are "Arrows".
std::string keyHints(const ControlBindings& controls, std::span<const Control> rows);
