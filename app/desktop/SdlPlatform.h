#pragma once
// The desktop platform: an SDL2 window with an OpenGL 3.3 core context, SDL's events as input
// events, the SDL audio device pulling from the mixer, and gamepad rumble.

#include <SDL.h>

#include <string>

#include "app/desktop/SdlInput.h"
#include "app/desktop/WindowPlace.h"
#include "app/frontend/Platform.h"
#include "app/frontend/SoundOutput.h"

struct WindowConfig {
  WindowPlace place;  // size, position, fullscreen
  // A place left by the player (not one asked for) is fitted to the display it opens on.
  bool fitToDisplay = false;
  bool vsync = true;
  // Frames no faster than the display shows them, with v-sync off or a frame left undrawn (a
  // player's run; a check or benchmark of so many frames runs as fast as it can).
  bool holdToDisplayRate = true;
  std::string title = "Skyshell";
};

class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window and its GL 3.3 core context. False with a message when no display or GL
  // context can be had.
  bool open(const WindowConfig& config, std::string& error);

  glm::vec2 windowSize() const override;
  glm::ivec2 framebufferSize() const override;
  double nowMilliseconds() const override;
  void pumpEvents(InputSink& sink) override;
  void present() override;
  void skipFrame() override;
  bool openAudio(AudioMixer& mixer) override;
  bool audioOpen() const override { return sound_.isOpen(); }
  void closeAudio() override;
  void vibrate() override { input_.rumble(); }
  void toggleFullscreen() override;
  void setFullscreen(bool on) override;
  void setVsync(bool on) override;
  // Where the window is now: as a window its size and position (kept while it is fullscreen).
  WindowPlace place() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SdlInput input_;
  SoundOutput sound_;
  WindowPlace windowed_;
  bool vsync_ = true, holdToDisplayRate_ = true;
  double lastShownMs_ = 0.0;
  void noteWindowed();
  // Sleeps until a display's frame has passed since the last one shown.
  void waitForDisplay();
};

// The UI font fontconfig finds on this machine (DejaVu Sans Bold where it is installed); empty
// when there is none.
std::string desktopFontFile();
// The titles' font (Bebas Neue Bold where it is installed); empty when there is none.
std::string desktopDisplayFontFile();
// The touch controls' icons (Font Awesome where it is installed); empty when there is none.
std::string desktopIconFontFile();
