#pragma once
// Keys and named axes as the behaviours read them. The front end (or a test, or an input
// script) feeds key and analog events before the frame; the frame then updates the states.

#include <array>
#include <map>
#include <optional>
#include <string>

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Escape, Return, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl,
  LeftAlt, RightAlt, Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Comma, BackQuote, Period, Slash,
  Count
};

const char* keyName(Key key);
std::optional<Key> keyFromName(const std::string& name);

class Input {
 public:
  // Events, fed before World::frame.
  void setKey(Key key, bool down);
  void setMouseButton(int button, bool down);
  // Analog value of a named axis (gamepad stick or script), held until changed.
  void setAnalogAxis(const std::string& name, float value);
  void releaseAll();

  // Called by the frame: takes this frame's events and moves the smoothed axes.
  void update(float unscaledDelta);

  bool getKeyDown(Key key) const { return state(key).downThisFrame; }
  bool getKey(Key key) const { return state(key).held; }
  bool getKeyUp(Key key) const { return state(key).upThisFrame; }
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
    bool pendingDown = false;   // went down since the last update
    bool pendingUp = false;
    bool physical = false;      // current physical state from events
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
  };
  const KeyState& state(Key key) const { return keys_[static_cast<std::size_t>(key)]; }
  float keyAxis(const std::string& name) const;

  std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<KeyState, 3> mouse_{};
  bool anyKeyDown_ = false;
  std::map<std::string, float> analog_;
  std::map<std::string, float> smoothed_;
};
