#pragma once
// A desktop window with the front end on it, for render checks: the display there is, else
// SDL's offscreen driver (a real GL context with no X server).

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/SdlPlatform.h"
#include "app/frontend/Frontend.h"
#include "app/render/Screenshot.h"

class TestWindow {
 public:
  // Null with the reasons when no window can be had.
  static std::unique_ptr<TestWindow> open(std::string& reason) {
    WindowConfig config;
    config.vsync = false;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display && !std::getenv("SDL_VIDEODRIVER")) {
      auto window = std::make_unique<TestWindow>();
      if (window->start(config, reason)) return window;
      reason = "display: " + reason + "; ";
    }
    // The driver is read when SDL starts, and the failed window above has shut SDL down again.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = std::make_unique<TestWindow>();
    std::string offscreen;
    if (window->start(config, offscreen)) return window;
    reason += "offscreen driver: " + offscreen;
    return nullptr;
  }

  void beforeFrame(World& world) { frontend->beforeWorld(world); }
  void afterFrame(World& world, float realDelta) { frontend->afterWorld(world, realDelta); }
  void render(World& world) {
    auto start = std::chrono::steady_clock::now();
    frontend->render(world);
    renderMilliseconds_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  void present() { platform.present(); }
  Screenshot readPixels() const {
    glm::ivec2 size = platform.framebufferSize();
    return readBackBuffer(size.x, size.y);
  }
  bool saveScreenshot(const std::string& path, std::string& error) const {
    return savePng(readPixels(), path, error);
  }
  CanvasMapping mapping() const { return frontend->mapping(); }
  const Renderer& renderer() const { return frontend->renderer(); }
  double lastRenderMilliseconds() const { return renderMilliseconds_; }

  SdlPlatform platform;
  std::unique_ptr<Frontend> frontend;

 private:
  bool start(const WindowConfig& config, std::string& error) {
    if (!platform.open(config, error)) return false;
    frontend = std::make_unique<Frontend>(platform);
    return frontend->init(
        FrontendConfig{desktopFontFile(), false, desktopDisplayFontFile(), desktopIconFontFile()}, error);
  }
  double renderMilliseconds_ = 0.0;
};
