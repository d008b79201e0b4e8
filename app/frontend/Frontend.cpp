/*
 * Joins the platform's window, input and sound device to the game world, and draws the picture. A
 * frame passes through in order: beforeWorld brings settings and screen shape to the world,
 * afterWorld turns the world's audio sources into voices and captions, then gatherScene,
 * drawScene, paintCanvas and drawCanvas make the picture. init has to succeed before any drawing,
 * since those steps use renderer_ and painter_ unchecked. Settings take effect by comparison with
 * applied_, the values last acted on, so a key or a menu only has to write the setting.
 */
#include "app/frontend/Frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/frontend/ModePictures.h"
#include "app/render/Meshes.h"
#include "app/render/SceneSnapshot.h"
#include "engine/Media.h"
#include "engine/World.h"
#include "names/GameNames.h"
#include "names/OptionKeys.h"

// paintCanvas copies the part times by index up to kParts, so a shorter array there would be
// written past its end.
static_assert(FrameProfile::kParts == std::tuple_size_v<decltype(CanvasPainter::Overlay::parts)>,
              "the overlay shows every part of the frame");

Frontend::Frontend(Platform& platform) : platform_(platform) {}

// The mixer goes with the front end: the sound device must stop asking it for samples first.
Frontend::~Frontend() { platform_.closeAudio(); }

// Optional head start for init, which collects both results and does the work itself when a future
// was never started.
void Frontend::prepare(const FrontendConfig& config) {
#if !SKYSHELL_ONE_THREAD
  // Most windows have a point to a pixel; a finer screen bakes the font again in init.
  font_ = std::async(std::launch::async, bakeUiFont, config.fontFile, 1.0f, config.displayFontFile,
                     config.iconFontFile);
  meshes_ = std::async(std::launch::async, readyKnownMeshes);
#else
  (void)config;
#endif
}

// Only the renderer or the painter can make this fail. A missing font costs a warning, and a
// missing sound device leaves the game silent but running.
bool Frontend::init(const FrontendConfig& config, std::string& error) {
  auto mark = [this](const char* step) {
    if (start_) start_->mark(step);
  };
  renderer_ = std::make_unique<Renderer>();
  // get() waits for the meshes if they are still being made; without prepare the renderer receives
  // an empty list.
  if (!renderer_->init(error, meshes_.valid() ? meshes_.get() : std::vector<ReadyMesh>())) return false;
  mark("renderer");
#if !SKYSHELL_ONE_THREAD
  // While the font is still baking, the programs are built, not at the first frames' draws.
  renderer_->prepareDraws([this] {
    // A wait of zero seconds only polls. The answer is false once the font is ready, and also when
    // prepare started no bake.
    return font_.valid() && font_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  });
  mark("programs");
#endif
  painter_ = std::make_unique<CanvasPainter>();
  UiFont font = font_.valid()
                    ? font_.get()
                    : bakeUiFont(config.fontFile, pixelScale(), config.displayFontFile, config.iconFontFile);
  if (!painter_->init(std::move(font), pixelScale(), error)) return false;
  mark("canvas");
  if (!painter_->fontWarning().empty() && !painter_->hasText())
    std::cerr << "skyshell: no UI font (" << painter_->fontWarning()
              << "; install fonts-dejavu-core); the on-screen texts are left out" << std::endl;
  else if (!painter_->fontWarning().empty())
    std::cerr << "skyshell: a font left out (" << painter_->fontWarning() << ")" << std::endl;
  if (config.audio && platform_.openAudio(mixer_)) {
    // The clips the game is sure to use are made beside the first frames, not on their first play.
    mixer_.clips().makeInBackground({"music", "missile", "explosion", "boom", "firework", "pickup"});
  } else {
    // Silent clips keep their length, so afterWorld can still run them to their end without a
    // device.
    mixer_.clips().setSilent(true);
  }
  mark("sound");
  const char* overlay = std::getenv("SKYSHELL_OVERLAY");
  // Unset, empty and exactly "0" leave the overlay off; any other text turns it on.
  overlay_ = overlay && *overlay && std::strcmp(overlay, "0") != 0;
  return true;
}

// A window of no size counts as one point by one, so the aspect and shares worked out from it have
// no zero to divide by.
CanvasMapping Frontend::mapping() const {
  glm::vec2 size = platform_.windowSize();
  return CanvasMapping::forScreen(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
}

// Framebuffer pixels to a window point, taken from the widths: 2880 pixels across 1440 points give
// 2.
float Frontend::pixelScale() const {
  glm::vec2 points = platform_.windowSize();
  glm::ivec2 pixels = platform_.framebufferSize();
  return points.x > 0.0f ? static_cast<float>(pixels.x) / points.x : 1.0f;
}

void Frontend::event(World& world, const InputEvent& event) {
  // A key pressed: a keyboard is there, and the menus show what it can use.
  if (event.type == InputEvent::Type::Key) world.device().noteKeyboard();
  // The front end's own keys, applied with the next frame as the settings page's switches are.
  if (event.type == InputEvent::Type::Key && (event.key == Key::F3 || event.key == Key::F11)) {
    if (event.down && event.key == Key::F3) {
      overlay_ = !overlay_;
      // Setting, switch and applied_ change together, so the next applyOptions finds no difference
      // to act on.
      option_keys::frameTimes.write(world.settings(), overlay_ ? 1 : 0);
      if (applied_) applied_->frameTimes = overlay_ ? 1 : 0;
    }
    if (event.down && event.key == Key::F11)
      option_keys::flip(world.settings(), option_keys::windowFullscreen);
    // Releases are swallowed as well as presses, so input_ sees neither half of these two keys.
    return;
  }
  if (event.type == InputEvent::Type::FocusLost) focused_ = false;
  if (event.type == InputEvent::Type::FocusGained) focused_ = true;
  input_.handle(event, world, mapping());
}

void Frontend::applyOptions(const SettingsStore& settings) {
  using namespace option_keys;
  // The setting is a percentage held between 100 and 150: 130 gives 1.3, and 80 gives 1.
  if (painter_)
    painter_->setTextScale(std::clamp(static_cast<float>(textSize.read(settings)) / 100.0f, 1.0f, 1.5f));
  const Applied now{windowFullscreen.read(settings), vsync.read(settings), frameTimes.read(settings)};
  // The first call only records fullscreen and vsync; later differences reach the platform. It
  // also keeps an overlay that the environment turned on while the setting is 0.
  if (!applied_) {
    overlay_ = overlay_ || now.frameTimes != 0;
  } else {
    if (now.fullscreen != applied_->fullscreen) platform_.setFullscreen(now.fullscreen != 0);
    if (now.vsync != applied_->vsync) platform_.setVsync(now.vsync != 0);
    if (now.frameTimes != applied_->frameTimes) overlay_ = now.frameTimes != 0;
  }
  applied_ = now;
}

void Frontend::beforeWorld(World& world) {
  applyOptions(world.settings());
  world.ui().setScreenAspect(mapping().aspect());
  if (std::optional<glm::vec4> insets = platform_.screenInsets()) {
    const glm::vec2 size = glm::max(platform_.windowSize(), glm::vec2(1.0f));
    // x and y are shares of the width, z and w of the height: an x of 44 in a window 880 wide
    // becomes 0.05.
    world.ui().setScreenInsets(
        {insets->x / size.x, insets->y / size.x, insets->z / size.y, insets->w / size.y});
  }
  if (world.device().takeNewVibrations() > 0) platform_.vibrate();
  if (world.device().takeReplayListRequest()) platform_.showReplayList();
}

void Frontend::afterWorld(World& world, float realDelta) {
  input_.afterWorld(world);
  // Another world gets a new serial. The two calls below must be given the same one, as both use
  // it to tell the sources apart.
  if (&world != keyedWorld_) {
    keyedWorld_ = &world;
    ++worldSerial_;
  }
  // Ended clips stop their sources before the states are collected, so the mixer is not told in
  // this frame that they still play.
  stopFinishedSources(world, mixer_.takeFinished(), worldSerial_);
  std::vector<SourceState> sources = collectSources(world, worldSerial_);
  const SettingsStore& settings = world.settings();
  const bool muted = !focused_ && option_keys::isOn(settings, option_keys::muteInactive);
  const float stored = option_keys::masterVolume.read(settings);
  // clamp would let a NaN through into every volume, so it counts as silence.
  const float master = muted || std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f);
  // Muting only brings volumes to zero; the sources stay listed and their clips keep running.
  for (SourceState& source : sources) source.volume *= master;
  mixer_.update(sources, listenerOf(world));
  captionsOn_ = option_keys::isOn(settings, option_keys::soundCaptions);
  if (captionsOn_) captions_.update(sources, captionView(world), world.clock().unscaledTime());
  if (platform_.audioOpen()) {
    platform_.feedAudio(mixer_);
    return;
  }
  // Silent: the clips still run their course, so sources stop when they would have.
  int frames = static_cast<int>(std::clamp(realDelta, 0.0f, 0.5f) * static_cast<float>(mixer_.sampleRate()));
  // Two floats a frame, for stereo. At 48000 samples a second, 0.25 s makes 12000 frames and 24000
  // floats; a stall of 2 s counts as 0.5 s.
  silentBuffer_.resize(static_cast<std::size_t>(frames) * 2);
  if (frames > 0) mixer_.mix(silentBuffer_.data(), frames);
}

// Call after init, as painter_ must exist. The stored function owns the pictures, and a name
// without a scene gives an empty image.
void Frontend::setPictureBuild(BuildKind build) {
  painter_->setPictureMaker([pictures = ModePictures(build)](const std::string& name) {
    const int scene = ModePictures::sceneOf(name);
    return scene ? pictures.take(scene) : TextureImage();
  });
}

void Frontend::gatherScene(World& world) {
  // Effects age with the game's unscaled clock: they keep moving in a pause, and a run with a
  // fixed frame delta gives the same picture on any machine.
  renderer_->gather(world, world.clock().unscaledTime());
  if (viewCamera_) renderer_->useCameras({viewCamera_});
}

// Adds the first active Player object of another world to this picture, at the place it has in
// that world; without one nothing is added. Belongs after gatherScene and before drawScene.
void Frontend::addGhost(const World& ghost) {
  const SceneObject* craft = nullptr;
  for (const SceneObject* object : ghost.objects())
    if (object->tag() == tags::Player && object->activeInHierarchy() && !object->destroyed()) {
      craft = object;
      break;
    }
  if (!craft) return;
  for (const Ref<MeshRenderer>& part : craft->getComponentsInChildren<MeshRenderer>()) {
    if (!part->enabled || !isKnownMesh(part->mesh)) continue;
    DrawInstance instance;
    instance.model = worldMatrix(part->transform());
    // A pale blue glass copy of the craft: seen, never mistaken for the one flown.
    instance.colour = {0.55f, 0.8f, 1.0f, 0.45f};
    instance.params = {0.4f, 0.0f, 0.0f, 0.0f};
    renderer_->addSeeThrough(part->mesh, instance);
  }
}

void Frontend::drawScene(World& world) {
  const glm::ivec2 pixels = platform_.framebufferSize();
  const double now = world.clock().unscaledTime();
  if (renderScale_ >= 1.0f) {
    renderer_->drawGathered(world, pixels.x, pixels.y, now, pixelScale());
    return;
  }
  // At a scale of 0.5, 1920 by 1080 is drawn as 960 by 540 and brought back to full size by end.
  // The canvas comes later at full resolution, so its texts stay sharp.
  const glm::ivec2 scaled = glm::max(glm::ivec2(glm::round(glm::vec2(pixels) * renderScale_)), glm::ivec2(1));
  if (!scaledScene_) scaledScene_ = std::make_unique<ScaledTarget>();
  scaledScene_->begin(scaled);
  // The pixel scale shrinks with the target, so what is sized in points keeps its size in the
  // final picture.
  renderer_->drawGathered(world, scaled.x, scaled.y, now, pixelScale() * renderScale_);
  scaledScene_->end(pixels);
}

void Frontend::notify(std::string text) {
  // Paths in the home folder as the player knows them: ~/Pictures/...
  const char* home = std::getenv("HOME");
  const std::string prefix = home && *home ? std::string(home) + "/" : "";
  // With HOME as /home/me, "/home/me/a.png" becomes "~/a.png". The search goes on after the two
  // characters just written; without HOME the loop does not run.
  for (std::size_t at = prefix.empty() ? std::string::npos : text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 2))
    text.replace(at, prefix.size(), "~/");
  notice_ = std::move(text);
  noticeSince_ = platform_.nowMilliseconds();
}

// An expired notice stays stored but is returned as empty; a new notify replaces it and restarts
// its time.
std::string Frontend::notice() const {
  if (notice_.empty() || platform_.nowMilliseconds() - noticeSince_ > kNoticeMilliseconds) return {};
  return notice_;
}

float Frontend::replayBarShare() const {
  if (!replayBar_ || !painter_) return 0.0f;
  const CanvasMapping map = mapping();
  // A panel whose top is at 600 on a screen 800 high takes 0.25; more than half is never reported.
  return std::clamp(1.0f - painter_->replayPanelTop(map) / map.screenHeight, 0.0f, 0.5f);
}

// Lays out the canvas in the mapping's screen units; drawCanvas then puts it on the framebuffer.
// With notices false only the notice line is left out.
void Frontend::paintCanvas(World& world, bool notices) {
  const CanvasMapping map = mapping();
  painter_->begin({map.screenWidth, map.screenHeight});
  painter_->paint(world, map);
  if (captionsOn_)
    for (const SoundCaption& caption : captions_.shown())
      painter_->paintCaption(caption.text, caption.side, map);
  if (std::optional<Rect> ring = input_.focus().ring(world)) painter_->paintFocusRing(*ring, map);
  if (const std::string line = notice(); notices && !line.empty())
    painter_->paintNotice(line, {map.screenWidth, map.screenHeight});
  if (replayBar_) painter_->paintReplayBar(*replayBar_, map);
  if (overlay_) {
    CanvasPainter::Overlay info;
    // Without a profile the times keep their defaults, while the counts below are still filled in.
    if (profile_) {
      info.frameMilliseconds = profile_->smoothedFrame();
      info.worstMilliseconds = profile_->worstFrame();
      for (std::size_t i = 0; i < FrameProfile::kParts; ++i)
        info.parts[i] = profile_->smoothed(static_cast<FramePart>(i));
    }
    info.objects = world.objectCount();
    info.instances = renderer_->snapshot().drawnObjects;
    info.drawCalls = renderer_->drawCalls();
    info.voices = mixer_.voiceCount();
    info.scene = world.activeSceneName();
    info.silent = silent();
    painter_->paintOverlay(info);
  }
}

void Frontend::drawCanvas() {
  glm::ivec2 pixels = platform_.framebufferSize();
  painter_->draw(pixels.x, pixels.y);
}

// The whole picture in one call; a caller that adds a ghost runs the four steps itself.
void Frontend::render(World& world) {
  gatherScene(world);
  drawScene(world);
  paintCanvas(world);
  drawCanvas();
}
