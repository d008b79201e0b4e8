#include "app/frontend/PageEvents.h"

#include <cctype>
#include <cstdlib>

#include "engine/Settings.h"

std::optional<Key> keyFromDomCode(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int n = std::atoi(code.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
  }
  static const std::map<std::string, Key> named = {
      {"Space", Key::Space},
      {"Escape", Key::Escape},
      {"Enter", Key::Return},
      {"NumpadEnter", Key::Return},
      {"Tab", Key::Tab},
      {"Backspace", Key::Backspace},
      {"ShiftLeft", Key::LeftShift},
      {"ShiftRight", Key::RightShift},
      {"ControlLeft", Key::LeftControl},
      {"ControlRight", Key::RightControl},
      {"AltLeft", Key::LeftAlt},
      {"AltRight", Key::RightAlt},
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"Comma", Key::Comma},
      {"Backquote", Key::BackQuote},
      {"Period", Key::Period},
      {"Slash", Key::Slash},
  };
  auto found = named.find(code);
  if (found == named.end()) return std::nullopt;
  return found->second;
}

glm::vec2 PageEvents::onCanvas(long clientX, long clientY) const {
  return glm::vec2(static_cast<float>(clientX), static_cast<float>(clientY)) - corner_;
}

bool PageEvents::touch(TouchKind kind, std::span<const PageTouch> touches) {
  const auto phase = kind == TouchKind::Start  ? InputEvent::Phase::Down
                     : kind == TouchKind::Move ? InputEvent::Phase::Move
                                               : InputEvent::Phase::Up;
  // A touch event lists every finger on the screen; only those it is about are news.
  for (const PageTouch& touch : touches)
    if (touch.changed)
      queue_.push_back(InputEvent::touch(touch.identifier, phase, onCanvas(touch.clientX, touch.clientY)));
  if (kind == TouchKind::End) gesture();
  // Taken: no scrolling, zooming or mouse copies of the touch.
  return true;
}

bool PageEvents::mouse(MouseKind kind, int domButton, long clientX, long clientY) {
  // Measured from the canvas, also when the mouse is let go outside it.
  const glm::vec2 point = onCanvas(clientX, clientY);
  if (kind == MouseKind::Move) {
    queue_.push_back(InputEvent::mouseMove(point));
    return false;
  }
  const int button = domButton == 0 ? 0 : domButton == 2 ? 1 : 2;
  queue_.push_back(InputEvent::mouseButton(button, kind == MouseKind::Down, point));
  if (kind == MouseKind::Up) gesture();
  return kind == MouseKind::Down;
}

bool PageEvents::key(const std::string& code, const std::string& label, bool down, bool repeat) {
  std::optional<Key> key = keyFromDomCode(code);
  if (!key) return false;
  // The browser keeps its reload and developer keys.
  if (*key == Key::F5 || *key == Key::F12) return false;
  if (down) gesture();
  if (*key == Key::F11) {
    // Fullscreen may only be asked for inside the key's own event.
    if (down && !repeat && onFullscreen) onFullscreen();
    return true;
  }
  if (repeat) return true;
  // The letter on the key as the layout prints it (the code gives where it sits); the release
  // goes with the letter its press had, whatever Shift did meanwhile.
  Key typed = *key;
  if (down) {
    if (label.size() == 1 && std::isalpha(static_cast<unsigned char>(label[0])))
      typed = static_cast<Key>(static_cast<int>(Key::A) +
                               (std::tolower(static_cast<unsigned char>(label[0])) - 'a'));
    typedAt_[*key] = typed;
  } else if (auto pressed = typedAt_.find(*key); pressed != typedAt_.end()) {
    typed = pressed->second;
    typedAt_.erase(pressed);
  }
  queue_.push_back(InputEvent::keyEvent(*key, down, Key::None, typed));
  return true;
}

void PageEvents::visibility(bool hidden) {
  if (!hidden) return;
  queue_.push_back(InputEvent::ofType(InputEvent::Type::Background));
  if (onHidden) onHidden();
}

void PageEvents::blur() { queue_.push_back(InputEvent::ofType(InputEvent::Type::FocusLost)); }

std::vector<InputEvent> PageEvents::take() {
  std::vector<InputEvent> events;
  events.swap(queue_);
  return events;
}

bool SettingsKeeper::keep(SettingsStore& store, double nowMilliseconds, bool now) {
  if (!store.dirty() || (!now && nowMilliseconds - lastSave_ < kSoonMilliseconds)) return false;
  store.save();
  lastSave_ = nowMilliseconds;
  return true;
}
