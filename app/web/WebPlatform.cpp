/*
 * Connects the game to the web page it runs in through emscripten's html5 calls and small pieces
 * of inline JavaScript. Browser callbacks arrive between frames and are translated into a queue in
 * events_, which pumpEvents drains into the game's sink after refreshing the canvas measurements
 * and polling the gamepad. Sound takes two steps: openAudio only notes the mixer, and a later user
 * gesture opens the device. The same per-frame pump compares the settings file with its last stamp
 * and asks the page to store it when it differs.
 */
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
// A phone's own pixels, up to three a CSS pixel (the scene's share of them drops on its own when
// frames run long; text keeps them all). Past a 4K screen's count the canvas gets coarser.
constexpr double kMaxPixelRatio = 3.0;
constexpr double kMaxPixels = 3840.0 * 2160.0;

}  // namespace

// The handlers capture this, so they stay valid only while the object stays where it is; the class
// is not copyable. When the page is hidden the save runs before the sync, which is forced because
// the tab may get no further frame to notice a change.
WebPlatform::WebPlatform() {
  events_.onGesture = [this] { userGesture(); };
  events_.onFullscreen = [this] { toggleFullscreen(); };
  events_.onHidden = [this] {
    if (saveSettings_) saveSettings_();
    syncSettings(true);
  };
}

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
  // Emscripten reports failure as zero or a negative code. Resetting the handle to 0 keeps the
  // destructor from passing an error code to the destroy call.
  if (context_ <= 0) {
    error = "this browser has no WebGL 2";
    context_ = 0;
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  // Needs the context made above. Measuring here gives the size getters and the canvas corner real
  // values before the first pumpEvents.
  resizeCanvas();
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebPlatform::onTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebPlatform::onMouse);
  // Release and movement are listened for on the window while the press is taken on the canvas, so
  // a drag that ends outside the canvas still delivers its button up.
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
  // An element that is not laid out can measure 0; the floor of 1 keeps the division below finite.
  width = std::max(width, 1.0);
  height = std::max(height, 1.0);
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  // Solves width * height * ratio² = kMaxPixels for the ratio. For example, 2560 x 1440 CSS pixels
  // at ratio 2 would be 14,745,600 pixels, over the limit of 8,294,400, so the ratio becomes
  // sqrt(2.25) = 1.5 and the canvas 3840 x 2160.
  if (width * height * ratio * ratio > kMaxPixels) ratio = std::sqrt(kMaxPixels / (width * height));
  const glm::ivec2 pixels(std::max(1, static_cast<int>(std::lround(width * ratio))),
                          std::max(1, static_cast<int>(std::lround(height * ratio))));
  cssSize_ = {static_cast<float>(width), static_cast<float>(height)};
  // Where the canvas sits in the page (the whole of it, as the page lays it out).
  events_.setCanvasCorner(
      {static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; })),
       static_cast<float>(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; }))});
  // The safe area as the page measures it (left, right, top, bottom, in CSS pixels).
  double inset[4] = {0.0, 0.0, 0.0, 0.0};
  for (int edge = 0; edge < 4; ++edge)
    inset[edge] = EM_ASM_DOUBLE({ return Module.safeInset ? Module.safeInset($0) : 0; }, edge);
  insets_ = {static_cast<float>(inset[0]), static_cast<float>(inset[1]), static_cast<float>(inset[2]),
             static_cast<float>(inset[3])};
  // Setting a canvas element's size clears its drawing buffer even when the size is the same, so
  // it is done only on a real change.
  if (pixels != pixels_) {
    pixels_ = pixels;
    emscripten_set_canvas_element_size(kCanvas, pixels.x, pixels.y);
  }
}

// The gamepad is polled before the queue is taken, so its events reach the sink in this same
// frame.
void WebPlatform::pumpEvents(InputSink& sink) {
  resizeCanvas();
  pollGamepad();
  for (const InputEvent& event : events_.take()) sink.event(event);
  syncSettings(false);
}

EM_BOOL WebPlatform::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  const auto kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PageEvents::TouchKind::Start
                    : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PageEvents::TouchKind::Move
                    : type == EMSCRIPTEN_EVENT_TOUCHEND  ? PageEvents::TouchKind::End
                                                         : PageEvents::TouchKind::Cancel;
  std::vector<PageTouch> touches;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    // The browser lists fingers that did not cause this event too; the changed flag lets the
    // translator tell them apart.
    touches.push_back({touch.identifier, touch.isChanged != 0, touch.clientX, touch.clientY});
  }
  // Returning EM_TRUE tells emscripten to cancel the browser's default action, so only events the
  // translator claims are withheld from the page.
  return static_cast<WebPlatform*>(self)->events_.touch(kind, touches) ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebPlatform::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  const auto kind = type == EMSCRIPTEN_EVENT_MOUSEMOVE   ? PageEvents::MouseKind::Move
                    : type == EMSCRIPTEN_EVENT_MOUSEDOWN ? PageEvents::MouseKind::Down
                                                         : PageEvents::MouseKind::Up;
  return static_cast<WebPlatform*>(self)->events_.mouse(kind, event->button, event->clientX, event->clientY)
             ? EM_TRUE
             : EM_FALSE;
}

EM_BOOL WebPlatform::onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  return static_cast<WebPlatform*>(self)->events_.key(event->code, event->key,
                                                      type == EMSCRIPTEN_EVENT_KEYDOWN, event->repeat != 0)
             ? EM_TRUE
             : EM_FALSE;
}

EM_BOOL WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  static_cast<WebPlatform*>(self)->events_.visibility(event->hidden != 0);
  return EM_FALSE;
}

EM_BOOL WebPlatform::onBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebPlatform*>(self)->events_.blur();
  return EM_FALSE;
}

void WebPlatform::pollGamepad() {
  // Emscripten requires a fresh sample before any gamepad status is read, and the status calls
  // below read that snapshot.
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  EmscriptenGamepadEvent pad;
  bool found = false;
  for (int i = 0; i < emscripten_get_num_gamepads() && !found; ++i)
    found = emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
  // The loss is announced once, on the change from connected. Clearing the button states means a
  // button already held when a pad returns counts as a new press.
  if (!found) {
    if (padConnected_) events_.push(InputEvent::ofType(InputEvent::Type::PadGone));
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
    // The index check comes first because a pad may report fewer buttons than the standard layout;
    // a missing one reads as up.
    const bool down = index < pad.numButtons && pad.digitalButton[index];
    // Only changes are queued, whereas the stick below is queued on every poll.
    if (down != padButtons_[i]) events_.push(InputEvent::padButton(buttons[i].second, down));
    padButtons_[i] = down;
  }
  // The vertical axis is negated to make up positive: a stick pushed halfway down reads 0.5 and is
  // sent as -0.5.
  if (pad.numAxes >= 2)
    events_.push(InputEvent::padStick({std::clamp(static_cast<float>(pad.axis[0]), -1.0f, 1.0f),
                                       std::clamp(-static_cast<float>(pad.axis[1]), -1.0f, 1.0f)}));
}

// Runs on every gesture but acts once. After a failed open audio_ stays set while mixer_ is
// cleared, so later gestures do not retry until closeAudio and openAudio have both run.
void WebPlatform::userGesture() {
  if (!mixer_ || audio_) return;
  audio_ = new SoundOutput;
  std::string error;
  if (!audio_->open(mixer_->sampleRate(), error)) {
    std::cerr << "skyshell: no sound in this browser (" << error << "); the game runs silent" << std::endl;
    mixer_ = nullptr;
  }
}

bool WebPlatform::openAudio(AudioMixer& mixer) {
  // Browsers start a page's sound only from a touch, click or key: the device opens then, and
  // until it does the mixer runs silent.
  mixer_ = &mixer;
  // Success here means only that the mixer is noted; audioOpen stays false until a gesture has
  // opened the device.
  return true;
}

// Both pointers matter: audio_ is null before the first gesture, and mixer_ is null after a failed
// open.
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

void WebPlatform::showReplayList() {
  EM_ASM({
    if (Module.showReplays) Module.showReplays();
  });
}

bool pageHasTouchScreen() {
  return EM_ASM_INT({ return navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches; }) != 0;
}

std::optional<bool> WebPlatform::touchScreen() const { return pageHasTouchScreen(); }

// Both requests return promises that the browser may reject, so the empty catch handlers keep a
// refusal from surfacing as an unhandled rejection.
void WebPlatform::toggleFullscreen() {
  EM_ASM({
    if (document.fullscreenElement)
      document.exitFullscreen().catch(function(){});
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function(){});
  });
}

// Does nothing until persist has named a file. The whole file is read and hashed on each call, so
// a change is found by content, whoever wrote it.
void WebPlatform::syncSettings(bool evenIfUnchanged) {
  if (settingsFile_.empty()) return;
  std::ifstream in(settingsFile_, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The mask keeps the stamp non-negative, so it can never equal the initial -1 and the first call
  // always copies.
  const auto stamp = static_cast<long long>(std::hash<std::string>{}(content)&0x7fffffffffffLL);
  if (!evenIfUnchanged && stamp == settingsStamp_) return;
  settingsStamp_ = stamp;
  // The page copies the folder to IndexedDB in one transaction: a copy cut off keeps the old one.
  EM_ASM({
    if (Module.persistNow) Module.persistNow();
  });
}
