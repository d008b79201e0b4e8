#pragma once
// The game's front end on any platform: the renderer, the canvas painter, the sound mixer and
// the input feed, on top of a Platform that gives the window, GL context, events and devices.
// WindowRun drives it around the session's frames; tests drive it with a world of their own.

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Options.h"
#include "app/frontend/AudioMixer.h"
#include "app/frontend/FrameProfile.h"
#include "app/frontend/InputEvents.h"
#include "app/frontend/Platform.h"
#include "app/frontend/SoundCaptions.h"
#include "app/frontend/StartProfile.h"
#include "app/render/CanvasPainter.h"
#include "app/render/Renderer.h"
#include "app/render/ScaledTarget.h"

class World;
class Camera;

struct FrontendConfig {
  std::string fontFile;  // the UI font
  bool audio = true;
  std::string displayFontFile;  // the titles' font; empty: titles in the UI font
  std::string iconFontFile;     // the touch controls' icons; empty: their words alone
};

class Frontend {
 public:
  explicit Frontend(Platform& platform);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Work that needs no window, begun before the platform opens one: the UI font and the meshes
  // are made on threads of their own (the browser, on one thread, makes them in init).
  void prepare(const FrontendConfig& config);
  // With the platform's GL context current: shaders, meshes, the font atlas, then the sound
  // device. False with a message when GL is not usable; no sound only makes the game silent.
  bool init(const FrontendConfig& config, std::string& error);

  // One input event: F3 shows the frame-time overlay, F11 toggles fullscreen (both stored as
  // the settings page's choices), the rest goes to the world.
  void event(World& world, const InputEvent& event);
  // Before World::frame: the canvas aspect, new vibrations and the settings page's display
  // choices. After it: the sounds, at the master volume (none while the window is not in use,
  // if the player chose so).
  void beforeWorld(World& world);
  void afterWorld(World& world, float realDelta);
  // Drawing a frame: what the world holds, the scene through its cameras, then the canvas.
  void gatherScene(World& world);
  void drawScene(World& world);
  // The canvas is painted (its shapes made) first, then drawn over the scene. `notices`: false
  // for a frame saved as the player's picture, which shows the game alone.
  void paintCanvas(World& world, bool notices = true);
  void drawCanvas();
  // What paintCanvas made looks as the canvas drawn last.
  bool canvasAsDrawn() const { return painter_->looksAsLastDrawn(); }
  void render(World& world);  // all of it in a row

  // A line for the player at the foot of the screen for a few seconds (where a screenshot went,
  // settings that could not be saved); a newer one replaces it.
  void notify(std::string text);
  static constexpr double kNoticeMilliseconds = 5000.0;
  // The line shown now; empty when none is.
  std::string notice() const;

  // The level select's pictures of the modes are taken from this build's scenes.
  void setPictureBuild(BuildKind build);

  // The overlay's figures come from this profile (none: zeros).
  void showProfile(const FrameProfile* profile) { profile_ = profile; }
  // init marks its steps here (none: not marked).
  void markStart(StartProfile* start) { start_ = start; }
  bool overlayShown() const { return overlay_; }
  bool focused() const { return focused_; }
  void setOverlay(bool shown) { overlay_ = shown; }
  // The replay viewer's strip, painted over the canvas while it is set.
  void showReplayBar(std::optional<CanvasPainter::ReplayBar> bar) { replayBar_ = std::move(bar); }
  // The share of the screen's height the replay bar takes at the bottom (0 without one).
  float replayBarShare() const;
  // Draw through this camera instead of the scene's (the replay viewer's free camera); null: the scene's.
  void viewThrough(const Camera* camera) { viewCamera_ = camera; }
  // Adds the craft of another world (the race's ghost) to the gathered scene, see-through.
  void addGhost(const World& ghost);
  CanvasMapping mapping() const;
  float pixelScale() const;
  bool silent() const { return !platform_.audioOpen(); }
  AudioMixer& mixer() { return mixer_; }
  const Renderer& renderer() const { return *renderer_; }
  Renderer& renderer() { return *renderer_; }
  // Each scene pass waits for the GPU and is timed (slows the frame).
  void setRendererTiming(bool on) { renderer_->setTiming(on); }
  // The share of the screen's pixels the scene is drawn at (RenderScale); the canvas is whole.
  void setRenderScale(float scale) { renderScale_ = scale; }
  float renderScale() const { return renderScale_; }
  Platform& platform() { return platform_; }

 private:
  Platform& platform_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<CanvasPainter> painter_;
  std::unique_ptr<ScaledTarget> scaledScene_;
  float renderScale_ = 1.0f;
  InputFeed input_;
  AudioMixer mixer_{48000};
  // The world whose sounds were last heard, and how many worlds have been heard in turn.
  const World* keyedWorld_ = nullptr;
  std::uint64_t worldSerial_ = 0;
  SoundCaptions captions_;
  bool captionsOn_ = false;
  bool overlay_ = false;
  std::optional<CanvasPainter::ReplayBar> replayBar_;
  const Camera* viewCamera_ = nullptr;
  bool focused_ = true;
  // The display choices as last applied; none before the first frame (the window opened as the
  // run asked, whatever is stored).
  struct Applied {
    int fullscreen, vsync, frameTimes;
  };
  std::optional<Applied> applied_;
  void applyOptions(const SettingsStore& settings);
  const FrameProfile* profile_ = nullptr;
  StartProfile* start_ = nullptr;
  std::string notice_;
  double noticeSince_ = 0.0;
  std::future<UiFont> font_;
  std::future<std::vector<ReadyMesh>> meshes_;
  std::vector<float> silentBuffer_;
};
