#pragma once
// The browser platform: a WebGL 2 context on the page's canvas, over the whole screen (under a
// notch too) at the screen's device pixels, up to three a CSS pixel, with the safe area's insets
// for the HUD; touch with several fingers, mouse, keyboard
// and gamepad events from emscripten's html5 API; sound through OpenAL over Web Audio, opened
// on the first touch as browsers ask; vibration; a pause when the page goes to the background;
// and the settings folder kept in IndexedDB.

#include <emscripten/html5.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/frontend/InputEvents.h"
#include "app/frontend/PageEvents.h"
#include "app/frontend/Platform.h"

class SoundOutput;

class WebPlatform : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // The WebGL 2 context on #canvas and the page's event callbacks. False with a message.
  bool open(std::string& error);
  // The settings file whose changes are copied to IndexedDB, and what saves it when the page
  // goes out of sight.
  void persist(const std::string& settingsFile, std::function<void()> save) {
    settingsFile_ = settingsFile;
    saveSettings_ = std::move(save);
  }
  // Copies the settings folder to IndexedDB now if the file changed (also on leaving the page).
  void syncSettings(bool evenIfUnchanged);

  glm::vec2 windowSize() const override { return cssSize_; }
  glm::ivec2 framebufferSize() const override { return pixels_; }
  double nowMilliseconds() const override;
  void pumpEvents(InputSink& sink) override;
  void present() override {}  // the browser shows the frame when the callback returns
  bool openAudio(AudioMixer& mixer) override;
  bool audioOpen() const override;
  void closeAudio() override;
  void feedAudio(AudioMixer& mixer) override;
  void vibrate() override;
  void toggleFullscreen() override;
  std::optional<bool> touchScreen() const override;
  bool canQuit() const override { return false; }
  bool offersReplayList() const override { return true; }
  void showReplayList() override;
  std::optional<glm::vec4> screenInsets() const override { return insets_; }

 private:
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* event, void* self);
  void resizeCanvas();
  void pollGamepad();
  // A touch, click or key: the moment browsers let a page start its sound.
  void userGesture();

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  glm::vec2 cssSize_{1.0f};
  glm::vec4 insets_{0.0f};
  glm::ivec2 pixels_{1};
  PageEvents events_;  // the page's events, translated
  bool padConnected_ = false;
  bool padButtons_[4] = {};
  AudioMixer* mixer_ = nullptr;
  SoundOutput* audio_ = nullptr;
  std::string settingsFile_;
  std::function<void()> saveSettings_;
  long long settingsStamp_ = -1;
};

// The page is on a touch screen (a phone or tablet): the touch build by default, and its menus
// leave out what only keys can use until a key is pressed.
bool pageHasTouchScreen();
