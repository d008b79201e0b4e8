#include "app/desktop/SdlPlatform.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "app/desktop/FontLookup.h"
#include "app/desktop/WindowIcon.h"
#include "app/frontend/AudioMixer.h"

// Sound stops first, so the callback cannot run during the rest of the teardown. The context goes
// before the window it belongs to. The null checks let this run after an open() that failed
// halfway.
SdlPlatform::~SdlPlatform() {
  closeAudio();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

namespace {

// Milliseconds before a frame is due that the hold stops sleeping: the system wakes a sleeper
// late, on a busy machine by a good part of a millisecond. Watching the clock that long costs a
// few per cent of one core, only with v-sync off.
constexpr double kSleepShortOf = 1.0;

}  // namespace

bool SdlPlatform::open(const WindowConfig& config, std::string& error) {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    // Without a display the game controller subsystem may still come up on its own.
    error = std::string("no display could be opened (") + SDL_GetError() + ")";
    return false;
  }
  // With no display SDL falls back to drivers that show nothing; a window there only when asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (!asked || !*asked) && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    error = std::string("no display found (only SDL's ") + driver + " driver opened)";
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  WindowPlace place = config.place;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A stored position only where a display still shows it; else centred on the first display.
  int shownOn = -1;
  for (int display = 0; place.x && place.y && display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds;
    SDL_Point corner{*place.x, *place.y};
    if (shownOn < 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&corner, &bounds))
      shownOn = display;
  }
  if (shownOn < 0) place.x = place.y = std::nullopt;
  // No larger than the display shows, and wholly on it.
  SDL_Rect usable{0, 0, 0, 0};
  if (config.fitToDisplay && SDL_GetDisplayUsableBounds(std::max(shownOn, 0), &usable) == 0)
    place = place.fittedTo(usable.x, usable.y, usable.w, usable.h);
  const int x = place.x ? *place.x : SDL_WINDOWPOS_CENTERED, y = place.y ? *place.y : SDL_WINDOWPOS_CENTERED;
  window_ = SDL_CreateWindow(config.title.c_str(), x, y, place.width, place.height, flags);
  if (!window_) {
    error = std::string("no window could be opened (") + SDL_GetError() + ")";
    return false;
  }
  setWindowIcon(window_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    return false;
  }
  windowed_ = place;
  windowed_.fullscreen = false;
  if (!place.fullscreen) noteWindowed();
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  vsync_ = config.vsync;
  holdToDisplayRate_ = config.holdToDisplayRate;
  return true;
}

// Reports 1x1 without a window, so scaling by the size does not divide by zero.
glm::vec2 SdlPlatform::windowSize() const {
  int w = 1, h = 1;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// In pixels, where windowSize() is in points: on a high density display a 1280x720 window may have
// 2560x1440 pixels.
glm::ivec2 SdlPlatform::framebufferSize() const {
  int w = 1, h = 1;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// The counter starts at an arbitrary moment, so only differences between two calls mean anything.
double SdlPlatform::nowMilliseconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPlatform::pumpEvents(InputSink& sink) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_MOVED))
      noteWindowed();
    // The size is read again for each event, so touches queued behind a resize are scaled by the
    // new size.
    for (const InputEvent& input : input_.translate(event, windowSize())) sink.event(input);
  }
  for (const InputEvent& stick : input_.sticks()) sink.event(stick);
}

void SdlPlatform::present() {
  SDL_GL_SwapWindow(window_);
  // V-sync waits in the swap; without it the game would draw frames no one sees.
  if (!vsync_) waitForDisplay();
}

void SdlPlatform::skipFrame() { waitForDisplay(); }

void SdlPlatform::waitForDisplay() {
  if (!holdToDisplayRate_) return;
  SDL_DisplayMode mode;
  const int rate =
      SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const double due = lastShownMs_ + 1000.0 / rate;
  // SDL_Delay counts whole milliseconds, so alone it shows frames up to a millisecond early or
  // late and a steady 60 frames a second turns uneven. Sleep to just short of the moment, then
  // watch the clock until it comes (a yield there can lose the processor for longer on a busy
  // machine).
  double now = nowMilliseconds();
  while (now < due) {
    if (due - now > kSleepShortOf)
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - now - kSleepShortOf));
    now = nowMilliseconds();
  }
  // Late frames do not pile up a debt of quick ones.
  lastShownMs_ = now - due < 1000.0 / rate ? due : now;
}

void SdlPlatform::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::setFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlPlatform::setVsync(bool on) {
  vsync_ = on;
  if (context_) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void SdlPlatform::noteWindowed() {
  // Keeps the last ordinary size while the window fills the screen. Desktop fullscreen includes
  // the plain fullscreen bit, so this mask catches both kinds.
  if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  // Wayland keeps where windows go to itself.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "wayland") == 0) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  windowed_.x = x;
  windowed_.y = y;
}

WindowPlace SdlPlatform::place() const {
  WindowPlace now = windowed_;
  now.fullscreen = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  return now;
}

namespace {

void sayNothing(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own lines on standard error when a machine has no sound card (or no such
// device), on every start; the game's one line about running silent says it all. ALSA is loaded
// here only to be told so: the sound library loads the same copy later.
void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    setHandler(&sayNothing);
}

}  // namespace

bool SdlPlatform::openAudio(AudioMixer& mixer) {
  // Scripted runs ask SDL's way for no sound (SDL_AUDIODRIVER=dummy or none); they still get it.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "none"))) return false;
  // OpenAL Soft's own error lines would repeat ours on a machine with no sound card.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  quietAlsa();
  std::string error;
  if (!sound_.open(mixer.sampleRate(), error)) {
    std::cerr << "skyshell: " << error << "; the game runs silent" << std::endl;
    return false;
  }
  sound_.feedInBackground(mixer);
  return true;
}

void SdlPlatform::closeAudio() { sound_.close(); }

std::string desktopDisplayFontFile() {
  std::optional<UiFont> found = findDisplayFont();
  return found ? found->file : std::string();
}

std::string desktopIconFontFile() {
  std::optional<UiFont> found = findIconFont();
  return found ? found->file : std::string();
}

std::string desktopFontFile() {
  std::optional<UiFont> found = findUiFont();
  return found ? found->file : std::string();
}
