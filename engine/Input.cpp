/*
 * Collects key, mouse and stick events as they arrive and turns them into a steady picture for
 * each frame. The key and button setters go through press, which notes edges as pending; update
 * moves them into this frame's flags and then eases the axes towards their keys or stick. update
 * has to run once per frame, before presses and smoothed axes are read, or new presses wait
 * unseen. A tap, if set, is told of changes, and state and setState save and restore what is held.
 */
#include "engine/Input.h"

#include <cmath>
#include <utility>

#include "engine/Math.h"

namespace {

const char* const kKeyNames[] = {"None",        "A",
                                 "B",           "C",
                                 "D",           "E",
                                 "F",           "G",
                                 "H",           "I",
                                 "J",           "K",
                                 "L",           "M",
                                 "N",           "O",
                                 "P",           "Q",
                                 "R",           "S",
                                 "T",           "U",
                                 "V",           "W",
                                 "X",           "Y",
                                 "Z",           "0",
                                 "1",           "2",
                                 "3",           "4",
                                 "5",           "6",
                                 "7",           "8",
                                 "9",           "Space",
                                 "Escape",      "Return",
                                 "Tab",         "Backspace",
                                 "LeftShift",   "RightShift",
                                 "LeftControl", "RightControl",
                                 "LeftAlt",     "RightAlt",
                                 "Up",          "Down",
                                 "Left",        "Right",
                                 "F1",          "F2",
                                 "F3",          "F4",
                                 "F5",          "F6",
                                 "F7",          "F8",
                                 "F9",          "F10",
                                 "F11",         "F12",
                                 "Comma",       "BackQuote",
                                 "Period",      "Slash"};
// Checks the number of names, not their order: a key inserted in the enum needs its name at the
// same place here.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<std::size_t>(Key::Count));

struct AxisKeys {
  const char* name;
  Key negative[2];
  Key positive[2];
};

// Horizontal and Vertical take letters and arrows alike; Horizontal1 has the letters alone and
// Horizontal2 the arrows, so two players can steer apart. None fills a place without a key, and
// keyAxis skips it.
const AxisKeys kAxes[] = {
    {"Horizontal", {Key::A, Key::Left}, {Key::D, Key::Right}},
    {"Vertical", {Key::S, Key::Down}, {Key::W, Key::Up}},
    {"Horizontal1", {Key::A, Key::None}, {Key::D, Key::None}},
    {"Horizontal2", {Key::Left, Key::None}, {Key::Right, Key::None}},
};

}  // namespace

const char* keyName(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::optional<Key> keyFromName(const std::string& name) {
  // Starts past None, so that name finds no key.
  for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  // A single lower-case letter is tried again as its capital, 32 lower in ASCII: j finds J. Longer
  // names must match exactly.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return keyFromName(std::string(1, char(name[0] - 32)));
  return std::nullopt;
}

void Input::press(KeyState& k, bool down) {
  // Compared with the last known state, so a repeated down from a held key makes no second press.
  // Both flags can be set at once, when a key goes down and up between two updates.
  if (down && !k.physical) k.pendingDown = true;
  if (!down && k.physical) k.pendingUp = true;
  k.physical = down;
}

void Input::setKey(Key key, bool down) {
  if (key == Key::None || key == Key::Count) return;
  KeyState& k = keys_[static_cast<std::size_t>(key)];
  // Has to come before press, which overwrites the state compared here; repeats are not passed on.
  if (tap && down != k.physical) tap(FedInput::of(FedInput::Kind::Key, down, static_cast<int>(key)));
  press(k, down);
}

void Input::setTyped(Key label, bool down) {
  if (label == Key::None || label == Key::Count) return;
  KeyState& k = typed_[static_cast<std::size_t>(label)];
  if (tap && down != k.physical) tap(FedInput::of(FedInput::Kind::Typed, down, static_cast<int>(label)));
  press(k, down);
}

void Input::setMouseButton(int button, bool down) {
  if (button < 0 || button >= static_cast<int>(mouse_.size())) return;
  KeyState& k = mouse_[static_cast<std::size_t>(button)];
  if (tap && down != k.physical) tap(FedInput::of(FedInput::Kind::MouseButton, down, button));
  press(k, down);
}

void Input::setAnalogAxis(const std::string& name, float value) {
  // Replaced before the clamp, since fmin would drop a NaN and return 1, a full tilt.
  if (!std::isfinite(value)) value = 0.0f;
  value = std::fmax(-1.0f, std::fmin(1.0f, value));
  auto held = analog_.find(name);
  if (tap && (held == analog_.end() || held->second != value)) {
    FedInput input = FedInput::of(FedInput::Kind::Axis, false, 0, value);
    input.axis = name;
    tap(input);
  }
  analog_[name] = value;
}

void Input::releaseAll() {
  // The tap is taken off while everything is released, so it hears of one ReleaseAll instead of a
  // release per key, and is put back at the end.
  InputTap told = std::exchange(tap, nullptr);
  if (told) told(FedInput::of(FedInput::Kind::ReleaseAll));
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    setKey(static_cast<Key>(i), false);
    setTyped(static_cast<Key>(i), false);
  }
  for (int b = 0; b < static_cast<int>(mouse_.size()); ++b) setMouseButton(b, false);
  // smoothed_ is kept, so the axes run down to 0 over the next updates instead of jumping.
  analog_.clear();
  tap = std::move(told);
}

Input::State Input::state() const {
  State state;
  for (const KeyState& k : keys_) state.keys.push_back(k.physical ? 1 : 0);
  for (const KeyState& m : mouse_) state.mouse.push_back(m.physical ? 1 : 0);
  for (const KeyState& t : typed_) state.typed.push_back(t.physical ? 1 : 0);
  state.analog = analog_;
  state.smoothed = smoothed_;
  return state;
}

void Input::setState(const State& state) {
  auto restore = [](auto& keys, const std::vector<std::uint8_t>& held) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const bool down = i < held.size() && held[i];
      // Pending and per-frame flags are cleared, so a key restored as held does not count as a
      // fresh press. A key past the end of the saved list is up.
      keys[i] = KeyState{};
      keys[i].physical = keys[i].held = down;
    }
  };
  restore(keys_, state.keys);
  restore(mouse_, state.mouse);
  restore(typed_, state.typed);
  anyKeyDown_ = false;
  analog_ = state.analog;
  smoothed_ = state.smoothed;
}

void Input::update(float unscaledDelta) {
  auto advance = [](KeyState& k) {
    k.downThisFrame = k.pendingDown;
    k.upThisFrame = k.pendingUp;
    // A press and release between two frames still counts as a press this frame.
    k.held = k.physical || k.pendingDown;
    k.pendingDown = k.pendingUp = false;
  };
  anyKeyDown_ = false;
  for (auto& k : keys_) {
    advance(k);
    anyKeyDown_ = anyKeyDown_ || k.downThisFrame;
  }
  for (auto& m : mouse_) {
    advance(m);
    anyKeyDown_ = anyKeyDown_ || m.downThisFrame;
  }
  for (auto& t : typed_) {
    advance(t);
    anyKeyDown_ = anyKeyDown_ || t.downThisFrame;
  }

  for (const AxisKeys& axis : kAxes) {
    float target = keyAxis(axis.name);
    float& value = smoothed_[axis.name];
    if (target != 0.0f) {
      if (target * value < 0.0f) value = 0.0f;  // snap through zero on reversal
      value = math::moveTowards(value, target, kAxisSpeed * unscaledDelta);
    } else {
      auto analog = analog_.find(axis.name);
      float a = analog == analog_.end() ? 0.0f : analog->second;
      // Past the dead zone the stick's value is taken as it is, without easing; inside it the axis
      // runs back to 0. Opposite keys held together also come here, as their target is 0.
      if (std::fabs(a) > kDeadZone)
        value = a;
      else
        value = math::moveTowards(value, 0.0f, kAxisSpeed * unscaledDelta);
    }
  }
}

bool Input::getMouseButtonDown(int button) const {
  if (button < 0 || button >= static_cast<int>(mouse_.size())) return false;
  return mouse_[static_cast<std::size_t>(button)].downThisFrame;
}

bool Input::getMouseButton(int button) const {
  if (button < 0 || button >= static_cast<int>(mouse_.size())) return false;
  return mouse_[static_cast<std::size_t>(button)].held;
}

float Input::keyAxis(const std::string& name) const {
  for (const AxisKeys& axis : kAxes) {
    if (name != axis.name) continue;
    float value = 0.0f;
    // One key per side is enough: A and Left together give -1, not -2, while A and D cancel to 0.
    for (Key k : axis.negative)
      if (k != Key::None && getKey(k)) {
        value -= 1.0f;
        break;
      }
    for (Key k : axis.positive)
      if (k != Key::None && getKey(k)) {
        value += 1.0f;
        break;
      }
    return value;
  }
  return 0.0f;
}

float Input::getAxisRaw(const std::string& name) const {
  float keys = keyAxis(name);
  if (keys != 0.0f) return keys;
  auto analog = analog_.find(name);
  if (analog != analog_.end() && std::fabs(analog->second) > kDeadZone) return analog->second;
  return 0.0f;
}

float Input::getAxis(const std::string& name) const {
  // update makes entries for the names in kAxes, so a stick axis of another name reads 0 here,
  // unless setState brought an entry, though getAxisRaw can return it.
  auto found = smoothed_.find(name);
  return found == smoothed_.end() ? 0.0f : found->second;
}
