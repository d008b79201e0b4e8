#pragma once
// The SDL window with its GL context, ImGui, the renderer, the canvas painter, the audio device
// and the input mapping. runWindow drives it around Session::frame; tests drive it with a
// world of their own.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/window/AudioMixer.h"
#include "app/window/CanvasPainter.h"
#include "app/window/FrameProfile.h"
#include "app/window/InputMapper.h"
#include "app/window/Renderer.h"

class World;

struct WindowConfig {
  int width = 1280, height = 720;
  bool vsync = true;
  bool audio = true;
  std::string title = "Skyshell";
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top
};

class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Opens the window, GL 3.3 core and the audio device. False with a message when no display
  // or GL context can be had; audio that cannot be opened only makes the game silent.
  bool open(const WindowConfig& config, std::string& error);

  // Starts timing a frame; markPart charges the time since the last mark to a part.
  void beginFrame();
  void markPart(FramePart part);
  // Feeds this frame's events to the world. False once the window has been closed.
  bool pollEvents(World& world);
  // Before World::frame: the canvas aspect. After it: sounds, rumble.
  void beforeFrame(World& world);
  void afterFrame(World& world, float realDelta);
  // Draws the world and its canvases into the back buffer; present() shows it.
  void render(World& world);
  void present();
  const FrameProfile& profile() const { return profile_; }
  // SKYSHELL_PROFILE=1: print a frame-time summary at exit; =2: also wait for the renderer after
  // each drawing part and scene pass, so software rasterising is charged where it is asked for.
  bool profiling() const { return profiling_; }

  Screenshot readPixels() const;
  bool saveScreenshot(const std::string& path, std::string& error) const;

  void toggleFullscreen();
  bool silent() const { return audioDevice_ == 0; }
  bool overlayShown() const { return overlay_; }
  void setOverlay(bool shown) { overlay_ = shown; }
  CanvasMapping mapping() const;
  AudioMixer& mixer() { return mixer_; }
  const Renderer& renderer() const { return *renderer_; }
  double lastRenderMilliseconds() const { return renderMilliseconds_; }
  static double nowMilliseconds();

 private:
  static void audioCallback(void* self, Uint8* stream, int bytes);
  void openAudio();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool imgui_ = false;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<CanvasPainter> painter_;
  InputMapper input_;
  AudioMixer mixer_{48000};
  SDL_AudioDeviceID audioDevice_ = 0;
  bool overlay_ = false;
  bool profiling_ = false, waitForGpu_ = false;
  FrameProfile profile_;
  double renderMilliseconds_ = 0.0;
  std::vector<float> silentBuffer_;
};
