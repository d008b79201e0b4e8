#pragma once
// Keys and named axes as the behaviours read them. The front end (or a test, or an input
// script) feeds key and analog events before the frame; the frame then updates the states.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Controls.h"

// One input call that changed what the game will read, as fed (for recording games): keys,
// mouse buttons, analog axes, letting go of everything, and the pointer calls of the event system.
struct FedInput {
  enum class Kind : std::uint8_t {
    Key,
    MouseButton,
    Axis,
    ReleaseAll,
    PointerDown,
    PointerMove,
    PointerUp,
    Click,
    ScreenAspect,
    Typed,
    ScreenInsets
  };
  Kind kind = Kind::Key;
  bool down = false;
  int code = 0;              // the key, the mouse button, the pointer id, or the clicked object's index
  std::string axis;          // the axis name
  float x = 0.0f, y = 0.0f;  // the point; an axis value or the screen's aspect in x
  float z = 0.0f, w = 0.0f;  // with x and y, the screen's insets: left, right, top, bottom

  static FedInput of(Kind kind, bool down = false, int code = 0, float x = 0.0f, float y = 0.0f) {
    FedInput input;
    input.kind = kind;
    input.down = down;
    input.code = code;
    input.x = x;
    input.y = y;
    return input;
  }
};
using InputTap = std::function<void(const FedInput&)>;

class Input {
 public:
  // Told of every call that changes what the game reads (calls that change nothing are left out).
  InputTap tap;

  // What the game's reads start from: held keys and buttons, analog and smoothed axes.
  struct State {
    std::vector<std::uint8_t> keys, mouse, typed;  // held, by index
    std::map<std::string, float> analog, smoothed;
  };
  State state() const;
  void setState(const State& state);

  // Events, fed before World::frame.
  void setKey(Key key, bool down);
  // A key by the letter printed on it, whatever the game reads for it (movement keys go by
  // where they sit, and the player may have moved an action elsewhere): what the player types.
  // The front end feeds it beside setKey; scripts and tests name keys by a US layout's labels
  // and feed the same key to both.
  void setTyped(Key label, bool down);
  void setMouseButton(int button, bool down);
  // Analog value of a named axis (gamepad stick or script), held until changed.
  void setAnalogAxis(const std::string& name, float value);
  void releaseAll();

  // Which key and pad button the player chose for each action (the front end applies them).
  ControlBindings& controls() { return controls_; }
  const ControlBindings& controls() const { return controls_; }

  // Called by the frame: takes this frame's events and moves the smoothed axes.
  void update(float unscaledDelta);

  bool getKeyDown(Key key) const { return state(key).downThisFrame; }
  bool getKey(Key key) const { return state(key).held; }
  bool getKeyUp(Key key) const { return state(key).upThisFrame; }
  bool typedDown(Key label) const { return typed_[static_cast<std::size_t>(label)].downThisFrame; }
  // Any key, mouse button or typed key went down this frame.
  bool anyKeyDown() const { return anyKeyDown_; }
  bool getMouseButtonDown(int button) const;
  bool getMouseButton(int button) const;

  // "Horizontal", "Vertical", "Horizontal1", "Horizontal2": raw is -1, 0 or 1 from keys, or
  // the analog value; smoothed moves toward raw at 3 units a second.
  float getAxisRaw(const std::string& name) const;
  float getAxis(const std::string& name) const;

  static constexpr float kDeadZone = 0.19f;
  static constexpr float kAxisSpeed = 3.0f;

 private:
  struct KeyState {
    bool pendingDown = false;  // went down since the last update
    bool pendingUp = false;
    bool physical = false;  // current physical state from events
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
  };
  const KeyState& state(Key key) const { return keys_[static_cast<std::size_t>(key)]; }
  float keyAxis(const std::string& name) const;

  static void press(KeyState& k, bool down);

  std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<KeyState, static_cast<std::size_t>(Key::Count)> typed_{};
  std::array<KeyState, 3> mouse_{};
  bool anyKeyDown_ = false;
  std::map<std::string, float> analog_;
  std::map<std::string, float> smoothed_;
  ControlBindings controls_;
};
