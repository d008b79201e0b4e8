#pragma once
// Input as every platform hands it to the front end: keys, the mouse as pointer 0, touch
// fingers as pointers 1, 2, ..., the first gamepad's buttons and left stick, and focus loss.
// Points are window points (origin top left, y down). InputFeed gives them to the world.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <vector>

#include "app/frontend/MenuFocus.h"
#include "engine/Input.h"
#include "engine/Ui.h"
#include "names/Actions.h"

class World;
struct CanvasMapping;

// Keys and the pads' buttons go first through the player's choices (engine/Controls.h); then
// keys and the first gamepad's face buttons press the on-screen controls the scene shows, found
// by their marks and pressed directly (whatever lies over them), else they are the keys the
// keyboard build reads. Which key and button is which action is the table in names/Actions.h.
inline constexpr int kGamepadPointer = 40;   // far above the finger ids
inline constexpr int kKeyboardPointer = 45;  // above the pads' (one each from kGamepadPointer)
inline constexpr int kPadPlayers = 2;
// Down or up of one button (after the player's choices), as the world gets it this frame (the
// D-pad works only menus). Each pad plays one player: the first the keys of player one, the
// second those of split screen's player two.
void pressPadButton(World& world, PadButton button, bool down, int player = 0);
// Pauses a running game as its pause button or key would; a paused game is left alone. True
// when it pressed the Escape key, to be let go after the next frame.
bool pauseForBackground(World& world);

struct InputEvent {
  enum class Type {
    Key,          // key (by its label), placed (by where it sits), down
    MouseButton,  // button (0 left, 1 right, 2 other), down, point
    MouseMove,    // point
    Touch,        // finger, phase, point
    PadButton,    // pad, down, player
    PadStick,     // stick (x right, y up, each in [-1, 1]), player
    PadGone,      // player's gamepad was unplugged
    FocusLost,    // point: where the mouse is
    FocusGained,  // the window is the one in use again
    Background,   // the page or app went out of sight: play pauses
    Close,        // the window or page is being closed
  };
  enum class Phase { Down, Move, Up };
  Type type = Type::Key;
  Key key = Key::Space;
  Key placed = Key::None;  // none: where `key` sits on a US layout
  Key typed = Key::None;   // the letter printed on the key; none: `key`
  bool down = false;
  int button = 0;
  glm::vec2 point{0.0f};
  std::int64_t finger = 0;
  Phase phase = Phase::Down;
  PadButton pad = PadButton::A;
  glm::vec2 stick{0.0f};
  int player = 0;  // which pad: 0 the first, 1 the second

  static InputEvent keyEvent(Key key, bool down, Key placed = Key::None, Key typed = Key::None);
  static InputEvent mouseButton(int button, bool down, glm::vec2 point);
  static InputEvent mouseMove(glm::vec2 point);
  static InputEvent touch(std::int64_t finger, Phase phase, glm::vec2 point);
  static InputEvent padButton(PadButton button, bool down, int player = 0);
  static InputEvent padStick(glm::vec2 stick, int player = 0);
  static InputEvent ofType(Type type, glm::vec2 point = glm::vec2(0.0f));
};

// Pointer ids for touch fingers: the lowest free id from 1 up, so a second finger can steer
// while the first fires (the mouse keeps id 0).
class FingerIds {
 public:
  int press(std::int64_t finger);
  std::optional<int> find(std::int64_t finger) const;
  std::optional<int> release(std::int64_t finger);
  // Forgets every finger; the pointer ids they held, for letting go of what they pressed.
  std::vector<int> releaseAll();
  std::size_t held() const { return ids_.size(); }

 private:
  std::map<std::int64_t, int> ids_;
};

// Hands input events to the world through its input state and UI event system.
class InputFeed {
 public:
  void handle(const InputEvent& event, World& world, const CanvasMapping& mapping);
  MenuFocus& focus() { return focus_; }
  // After the world's frame: lets go of a key pressed for that frame alone.
  void afterWorld(World& world);

 private:
  bool tappedEscape_ = false;
  FingerIds fingers_;
  bool mouseHeld_ = false;
  glm::vec2 lastStick_[kPadPlayers]{};
  bool speedHeld_[kPadPlayers]{};
  MenuFocus focus_;
  void padStick(World& world, int player, glm::vec2 stick);

  // While menus are active: arrows or the D-pad move the focus, Return, Space or A press it,
  // Escape or B goes back, whatever keys the player chose for flying. False for what the menus leave alone.
  bool menuKey(World& world, Key key, bool down);
  bool menuPadButton(World& world, PadButton button, bool down);
};
