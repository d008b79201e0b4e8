/*
 * Runs the desktop side of a frame: the SDL window with its OpenGL context, input events, the
 * scene with the UI over it, sound, and the timing of each part. open() has to succeed before
 * anything is drawn; render() then fills the back buffer and present() shows it and closes the
 * frame's profile. The mixer is shared with SDL's audio thread, which pulls sound through
 * audioCallback(); without a device, afterFrame() drives it instead.
 */
#include "app/window/GameWindow.h"

#include <GL/glcorearb.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/window/WindowIcon.h"
#include "engine/World.h"

namespace {

// Unset, empty and exactly "0" mean off; any other value, even "false", means on.
bool envFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

GameWindow::GameWindow() = default;

// Converts to double before multiplying, so a large counter cannot overflow. The starting point is
// arbitrary; only differences mean something.
double GameWindow::nowMilliseconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void GameWindow::beginFrame() { profile_.beginFrame(nowMilliseconds()); }

void GameWindow::markPart(FramePart part) { profile_.mark(part, nowMilliseconds()); }

// The order matters. Closing the audio device stops the callback before the mixer goes; painter
// and renderer go while the GL context still exists, since they own GL objects; ImGui's backends
// shut down before its context. The checks let this clean up after an open() that stopped halfway.
GameWindow::~GameWindow() {
  if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
  painter_.reset();
  renderer_.reset();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// On failure it returns at once with a message and leaves what was already created to the
// destructor.
bool GameWindow::open(const WindowConfig& config, std::string& error) {
  // Keeps SDL from making touch events out of the mouse and mouse events out of touches, so that
  // one press does not arrive twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    // Without a display the game controller subsystem may still come up on its own.
    error = std::string("no display could be opened (") + SDL_GetError() + ")";
    return false;
  }
  // With no display SDL falls back to drivers that show nothing; a window there only when asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The hint also reflects the SDL_VIDEODRIVER environment variable, so naming "offscreen" or
  // "dummy" there gets past the check below.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (!asked || !*asked) && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    error = std::string("no display found (only SDL's ") + driver + " driver opened)";
    return false;
  }
  // These attributes only affect windows and contexts created after them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             config.width, config.height, flags);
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
  SDL_GL_MakeCurrent(window_, context_);
  // Applies to the current context, so it has to follow SDL_GL_MakeCurrent().
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from writing its window layout to a file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 6.0f;
  ImGui_ImplSDL2_InitForOpenGL(window_, context_);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  imgui_ = true;

  int windowWidth = 0, drawableWidth = 0, h = 0;
  SDL_GetWindowSize(window_, &windowWidth, &h);
  SDL_GL_GetDrawableSize(window_, &drawableWidth, &h);
  // Drawable pixels per window unit: 2 where a window 800 wide has 1600 pixels across.
  float pixelScale =
      windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
  painter_ = std::make_unique<CanvasPainter>();
  painter_->loadFonts(pixelScale);
  if (painter_->usingFallbackFont())
    std::cerr << "skyshell: fontconfig found no scalable font (fonts-dejavu-core); using ImGui's own font"
              << std::endl;

  renderer_ = std::make_unique<Renderer>();
  if (!renderer_->init(error)) return false;

  // Missing sound is not an error: openAudio() prints a message and open() still succeeds.
  if (config.audio) openAudio();
  profiling_ = envFlag("SKYSHELL_PROFILE");
  // 2: also wait for the renderer after each part and pass, so each is charged its own work.
  const char* level = std::getenv("SKYSHELL_PROFILE");
  // profiling_ being true proves that level is not null, so strcmp() is reached only with a real
  // string.
  waitForGpu_ = profiling_ && std::strcmp(level, "2") == 0;
  renderer_->setTiming(waitForGpu_);
  overlay_ = envFlag("SKYSHELL_OVERLAY");
  return true;
}

void GameWindow::openAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "skyshell: no audio (" << SDL_GetError() << "); the game runs silent" << std::endl;
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = mixer_.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &GameWindow::audioCallback;
  want.userdata = this;
  // The last 0 allows no changes to the format: SDL converts where the device differs, so the
  // mixer can count on stereo floats at its own rate and `have` need not be read.
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audioDevice_ == 0) {
    std::cerr << "skyshell: no audio device (" << SDL_GetError() << "); the game runs silent" << std::endl;
    return;
  }
  // The clips the game is sure to use are made now, not on their first play.
  for (const char* clip : {"music", "missile", "explosion", "boom", "firework", "pickup"})
    mixer_.clips().get(clip);
  // A device opens paused. Starting it last means the callback first runs when the clips above are
  // ready.
  SDL_PauseAudioDevice(audioDevice_, 0);
}

// Runs on SDL's audio thread. A stereo frame is two 4-byte floats, so 8192 bytes are 1024 frames.
void GameWindow::audioCallback(void* self, Uint8* stream, int bytes) {
  auto* window = static_cast<GameWindow*>(self);
  window->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// Uses window units, not pixels, to match SDL's mouse positions and ImGui's coordinates. The
// minimum of 1 keeps the aspect defined for a window without size.
CanvasMapping GameWindow::mapping() const {
  int w = 1, h = 1;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return CanvasMapping::forScreen(static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
}

void GameWindow::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Empties the whole queue even after a request to close, then returns false if there was one.
bool GameWindow::pollEvents(World& world) {
  bool open = true;
  CanvasMapping map = mapping();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) open = false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    // Ignoring repeats makes a held F11 or F3 switch once rather than flicker.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
      // The front end's own keys.
      if (event.key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
        continue;
      }
      if (event.key.keysym.sym == SDLK_F3) {
        overlay_ = !overlay_;
        continue;
      }
    }
    if ((event.type == SDL_KEYUP) && (event.key.keysym.sym == SDLK_F11 || event.key.keysym.sym == SDLK_F3))
      continue;
    // Events later in the same batch are then placed by the new size.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) map = mapping();
    input_.handle(event, world, map);
  }
  return open;
}

void GameWindow::beforeFrame(World& world) {
  world.ui().setScreenAspect(mapping().aspect());
  input_.update(world);
}

// Sources whose clips have ended are stopped first, so that collectSources() already sees them as
// stopped.
void GameWindow::afterFrame(World& world, float realDelta) {
  stopFinishedSources(world, mixer_.takeFinished());
  mixer_.update(collectSources(world));
  if (!audioDevice_) {
    // Silent: the clips still run their course, so sources stop when they would have.
    int frames =
        static_cast<int>(std::clamp(realDelta, 0.0f, 0.5f) * static_cast<float>(mixer_.sampleRate()));
    // Two floats per frame, mixed and thrown away. The limit on the delta makes a stall of 2
    // seconds count as half a second, which bounds the buffer.
    silentBuffer_.resize(static_cast<std::size_t>(frames) * 2);
    if (frames > 0) mixer_.mix(silentBuffer_.data(), frames);
  }
}

// Draws the scene first and the UI over it. When waitForGpu_ is set, glFinish() comes before the
// marks so that the GPU's work counts towards the part that caused it.
void GameWindow::render(World& world) {
  const double start = nowMilliseconds();
  markPart(FramePart::World);
  int w = 0, h = 0, drawW = 0, drawH = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &drawW, &drawH);
  float pixelScale = w > 0 ? static_cast<float>(drawW) / static_cast<float>(w) : 1.0f;
  // Effects age with the game's unscaled clock: they keep moving in a pause, and a run with a
  // fixed frame delta gives the same picture on any machine.
  const double seconds = world.clock().unscaledTime();
  renderer_->gather(world, seconds);
  markPart(FramePart::Gather);
  renderer_->drawGathered(world, drawW, drawH, seconds, pixelScale);
  if (waitForGpu_) glFinish();
  markPart(FramePart::Scene);

  // Both backends prepare their input before ImGui::NewFrame() uses it, and painter_ can add to
  // the draw lists only after that.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  painter_->paint(world, mapping());
  if (overlay_) {
    CanvasPainter::Overlay info;
    info.frameMilliseconds = profile_.smoothedFrame();
    info.worstMilliseconds = profile_.worstFrame();
    for (std::size_t i = 0; i < FrameProfile::kParts; ++i)
      info.parts[i] = profile_.smoothed(static_cast<FramePart>(i));
    info.objects = world.objectCount();
    info.instances = renderer_->snapshot().drawnObjects;
    info.drawCalls = renderer_->drawCalls();
    info.voices = mixer_.voiceCount();
    info.scene = world.activeSceneName();
    info.silent = silent();
    painter_->paintOverlay(info);
  }
  ImGui::Render();
  glViewport(0, 0, drawW, drawH);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (waitForGpu_) glFinish();
  markPart(FramePart::Ui);
  // Leaves out the buffer swap, which may wait for the display.
  renderMilliseconds_ = nowMilliseconds() - start;
}

// A wait for vertical sync inside the swap is charged to Present.
void GameWindow::present() {
  SDL_GL_SwapWindow(window_);
  markPart(FramePart::Present);
  profile_.endFrame();
}

// Reads the back buffer, so call it after render() and before present(): a swap leaves that
// buffer's contents undefined.
Screenshot GameWindow::readPixels() const {
  Screenshot shot;
  SDL_GL_GetDrawableSize(window_, &shot.width, &shot.height);
  std::vector<std::uint8_t> flipped(static_cast<std::size_t>(shot.width) * shot.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  shot.rgba.resize(flipped.size());
  // GL delivers the bottom row first, images start at the top: with height 3, row 0 is copied from
  // row 2.
  const std::size_t row = static_cast<std::size_t>(shot.width) * 4;
  for (int y = 0; y < shot.height; ++y)
    std::copy_n(flipped.data() + static_cast<std::size_t>(shot.height - 1 - y) * row, row,
                shot.rgba.data() + static_cast<std::size_t>(y) * row);
  // The window shows no transparency; the picture should not either.
  for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  return shot;
}

bool GameWindow::saveScreenshot(const std::string& path, std::string& error) const {
  Screenshot shot = readPixels();
  if (!stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4)) {
    error = "cannot write the screenshot to '" + path + "'";
    return false;
  }
  return true;
}
