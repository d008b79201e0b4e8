#pragma once
// A browser page's events as the web platform hands them over, in plain values (no emscripten
// types), turned into the front end's input events; and when the page's settings are saved. Kept
// apart from the platform so the desktop's tests run the same translation.

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/frontend/InputEvents.h"

class SettingsStore;

// The engine's key for a DOM KeyboardEvent.code ("KeyA", "ArrowUp", "ShiftLeft", ...).
std::optional<Key> keyFromDomCode(const std::string& code);

struct PageTouch {
  long identifier = 0;
  bool changed = false;  // in this event's changedTouches
  long clientX = 0, clientY = 0;
};

class PageEvents {
 public:
  enum class TouchKind { Start, Move, End, Cancel };
  enum class MouseKind { Down, Up, Move };

  // Beside queueing: a touch, click or key is the moment browsers let a page start its sound; F11
  // asks for fullscreen inside its own event; a page going out of sight saves its settings.
  std::function<void()> onGesture, onFullscreen, onHidden;

  // Where the canvas's corner sits on the page, in client pixels.
  void setCanvasCorner(glm::vec2 corner) { corner_ = corner; }
  glm::vec2 onCanvas(long clientX, long clientY) const;

  // Each returns whether the page's own handling of the event is taken from it.
  bool touch(TouchKind kind, std::span<const PageTouch> touches);
  bool mouse(MouseKind kind, int domButton, long clientX, long clientY);
  // `label` is KeyboardEvent.key: the letter the layout prints on the key.
  bool key(const std::string& code, const std::string& label, bool down, bool repeat);
  void visibility(bool hidden);
  void blur();
  void push(const InputEvent& event) { queue_.push_back(event); }

  // The events since the last call.
  std::vector<InputEvent> take();

 private:
  void gesture() {
    if (onGesture) onGesture();
  }
  glm::vec2 corner_{0.0f};
  std::vector<InputEvent> queue_;
  std::map<Key, Key> typedAt_;  // the letter each held key was pressed as
};

// A page has no normal exit to save at: the tab is closed or the phone drops it. So changed
// settings are saved soon after they change (and at once when asked, as the page leaves sight).
class SettingsKeeper {
 public:
  static constexpr double kSoonMilliseconds = 250.0;
  // Saves the store when it has changes and its last save is at least that long ago, or `now`.
  // True when it saved.
  bool keep(SettingsStore& store, double nowMilliseconds, bool now);

 private:
  double lastSave_ = 0.0;
};
