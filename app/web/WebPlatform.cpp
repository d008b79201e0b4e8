#include "app/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "app/frontend/AudioMixer.h"
#include "app/frontend/SoundOutput.h"
#include "app/render/Gl.h"

namespace {

constexpr const char* kCanvas = "#canvas";
// Sharper than this costs more than a phone's GPU has to give.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kMaxPixels = 1920.0 * 1080.0;

}  // namespace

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

WebPlatform::WebPlatform() = default;

WebPlatform::~WebPlatform() {
  closeAudio();
  if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebPlatform::open(std::string& error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0) {
    error = "this browser has no WebGL 2";
    context_ = 0;
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  resizeCanvas();
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebPlatform::onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebPlatform::onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onBlur);
  return true;
}

double WebPlatform::nowMilliseconds() const { return emscripten_get_now(); }

void WebPlatform::resizeCanvas() {
  double width = 0.0, height = 0.0;
  emscripten_get_element_css_size(kCanvas, &width, &height);
  width = std::max(width, 1.0);
  height = std::max(height, 1.0);
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  if (width * height * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / (width * height));
  const glm::ivec2 pixels(std::max(1, static_cast<int>(std::lround(width * ratio))),
                          std::max(1, static_cast<int>(std::lround(height * ratio))));
  cssSize_ = {static_cast<float>(width), static_cast<float>(height)};
  // Where the canvas sits in the page (inside the safe area).
  canvasCorner_ = {static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; })),
                   static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; }))};
  if (pixels != pixels_) {
    pixels_ = pixels;
    emscripten_set_canvas_element_size(kCanvas, pixels.x, pixels.y);
  }
}

glm::vec2 WebPlatform::onCanvas(long clientX, long clientY) const {
  return glm::vec2(static_cast<float>(clientX), static_cast<float>(clientY)) - canvasCorner_;
}

void WebPlatform::pumpEvents(InputSink& sink) {
  resizeCanvas();
  pollGamepad();
  std::vector<InputEvent> events;
  events.swap(queue_);
  for (const InputEvent& event : events) sink.event(event);
  syncSettings(false);
}

EM_BOOL WebPlatform::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto* platform = static_cast<WebPlatform*>(self);
  const auto phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::Phase::Down
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::Phase::Move
                                                          : InputEvent::Phase::Up;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    platform->queue_.push_back(
        InputEvent::touch(touch.identifier, phase, platform->onCanvas(touch.clientX, touch.clientY)));
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) platform->userGesture();
  // Taken: no scrolling, zooming or mouse copies of the touch.
  return EM_TRUE;
}

EM_BOOL WebPlatform::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto* platform = static_cast<WebPlatform*>(self);
  // Measured from the canvas, also when the mouse is let go outside it.
  const glm::vec2 point = platform->onCanvas(event->clientX, event->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    platform->queue_.push_back(InputEvent::mouseMove(point));
    return EM_FALSE;
  }
  const int button = event->button == 0 ? 0 : event->button == 2 ? 1 : 2;
  platform->queue_.push_back(InputEvent::mouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, point));
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) platform->userGesture();
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebPlatform::onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  auto* platform = static_cast<WebPlatform*>(self);
  std::optional<Key> key = keyFromDomCode(event->code);
  if (!key) return EM_FALSE;
  // The browser keeps its reload and developer keys.
  if (*key == Key::F5 || *key == Key::F12) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (down) platform->userGesture();
  if (*key == Key::F11) {
    // Fullscreen may only be asked for inside the key's own event.
    if (down && !event->repeat) platform->toggleFullscreen();
    return EM_TRUE;
  }
  if (event->repeat) return EM_TRUE;
  // The letter on the key as the layout prints it (the code gives where it sits); the release
  // goes with the letter its press had, whatever Shift did meanwhile.
  Key typed = *key;
  if (down) {
    const char* label = event->key;
    if (label[0] != '\0' && label[1] == '\0' && std::isalpha(static_cast<unsigned char>(label[0])))
      typed = static_cast<Key>(static_cast<int>(Key::A) +
                               (std::tolower(static_cast<unsigned char>(label[0])) - 'a'));
    platform->typedAt_[*key] = typed;
  } else if (auto pressed = platform->typedAt_.find(*key); pressed != platform->typedAt_.end()) {
    typed = pressed->second;
    platform->typedAt_.erase(pressed);
  }
  platform->queue_.push_back(InputEvent::keyEvent(*key, down, Key::None, typed));
  return EM_TRUE;
}

EM_BOOL WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  auto* platform = static_cast<WebPlatform*>(self);
  if (event->hidden) {
    platform->queue_.push_back(InputEvent::ofType(InputEvent::Type::Background));
    if (platform->saveSettings_) platform->saveSettings_();
    platform->syncSettings(true);
  }
  return EM_FALSE;
}

EM_BOOL WebPlatform::onBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebPlatform*>(self)->queue_.push_back(InputEvent::ofType(InputEvent::Type::FocusLost));
  return EM_FALSE;
}

void WebPlatform::pollGamepad() {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  EmscriptenGamepadEvent pad;
  bool found = false;
  for (int i = 0; i < emscripten_get_num_gamepads() && !found; ++i)
    found = emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
  if (!found) {
    if (padConnected_) queue_.push_back(InputEvent::ofType(InputEvent::Type::PadGone));
    padConnected_ = false;
    std::fill(std::begin(padButtons_), std::end(padButtons_), false);
    return;
  }
  padConnected_ = true;
  // The standard layout: A 0, B 1, X 2, Start 9; the left stick on axes 0 and 1 (down positive).
  const std::pair<int, PadButton> buttons[] = {
      {0, PadButton::A}, {1, PadButton::B}, {2, PadButton::X}, {9, PadButton::Start}};
  for (std::size_t i = 0; i < 4; ++i) {
    const int index = buttons[i].first;
    const bool down = index < pad.numButtons && pad.digitalButton[index];
    if (down != padButtons_[i]) queue_.push_back(InputEvent::padButton(buttons[i].second, down));
    padButtons_[i] = down;
  }
  if (pad.numAxes >= 2)
    queue_.push_back(InputEvent::padStick({std::clamp(static_cast<float>(pad.axis[0]), -1.0f, 1.0f),
                                           std::clamp(-static_cast<float>(pad.axis[1]), -1.0f, 1.0f)}));
}

void WebPlatform::userGesture() {
  if (!mixer_ || audio_) return;
  audio_ = new SoundOutput;
  std::string error;
  if (!audio_->open(mixer_->sampleRate(), error)) {
    std::cerr << "skyshell: no sound in this browser; the game runs silent" << std::endl;
    mixer_ = nullptr;
  }
}

bool WebPlatform::openAudio(AudioMixer& mixer) {
  // Browsers start a page's sound only from a touch, click or key: the device opens then, and
  // until it does the mixer runs silent.
  mixer_ = &mixer;
  return true;
}

bool WebPlatform::audioOpen() const { return audio_ && mixer_; }

void WebPlatform::closeAudio() {
  delete audio_;
  audio_ = nullptr;
  mixer_ = nullptr;
}

void WebPlatform::feedAudio(AudioMixer& mixer) {
  if (audioOpen()) audio_->feed(mixer);
}

void WebPlatform::vibrate() {
  EM_ASM({
    if (navigator.vibrate) navigator.vibrate(250);
  });
}

std::optional<bool> WebPlatform::touchScreen() const {
  return EM_ASM_INT({
           return navigator.maxTouchPoints > 0 && !matchMedia("(any-pointer: fine)").matches ? 1 : 0;
         }) != 0;
}

void WebPlatform::toggleFullscreen() {
  EM_ASM({
    if (document.fullscreenElement)
      document.exitFullscreen().catch(function(){});
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function(){});
  });
}

void WebPlatform::syncSettings(bool evenIfUnchanged) {
  if (settingsFile_.empty()) return;
  std::ifstream in(settingsFile_, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto stamp = static_cast<long long>(std::hash<std::string>{}(content)&0x7fffffffffffLL);
  if (!evenIfUnchanged && stamp == settingsStamp_) return;
  settingsStamp_ = stamp;
  // The page copies the folder to IndexedDB in one transaction: a copy cut off keeps the old one.
  EM_ASM({
    if (Module.persistNow) Module.persistNow();
  });
}
