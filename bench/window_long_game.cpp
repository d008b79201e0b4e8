// The window in a long game: the busy game (BusyGame.h) played headless to minute N, then shown in
// a window at the asked size, frame after frame as the game goes on, with the frame profile. A
// first stretch of frames gives the frame as players get it (mean, median, 95th percentile, share
// over 1/60 s); a second one waits for the renderer after each scene pass and step, so each is
// charged its own work (this slows the frames, so its totals are not the first stretch's). On a
// shared machine the frame's wall time follows the load; the processor time each frame costs
// (all threads: the game's and the software rasteriser's, and the game's thread alone) does much
// less, and is given beside it.
//
//   bench_window_long_game [--minute N] [--size WxH] [--frames F] [--build touch|desktop] [--seed S]
//                          [--clock wall|cpu] [--pace display|none] [--screenshot PATH]
//
// --clock cpu times the steps by the game thread's processor time instead of the wall clock. With
// the rasteriser on that thread too (LP_NUM_THREADS=0 for llvmpipe) each step's figure is then the
// whole of its work, however busy the machine is. Frames are held to the display's rate as a
// player's are (--pace display, the default), so a frame done early waits; --pace none draws the
// next one at once, which gives each frame's own cost. --screenshot saves the frame drawn after the first
// stretch, the same picture on every run of a build, to compare builds by.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_window_long_game --minute 60

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/desktop/SdlPlatform.h"
#include "app/frontend/FrameProfile.h"
#include "app/frontend/Frontend.h"
#include "app/render/Gl.h"
#include "app/render/Screenshot.h"
#include "bench/BusyGame.h"
#include "names/GameNames.h"

namespace {

constexpr int kSkipped = 60;  // frames after the window opens (first draws, shader builds)

struct Settings {
  int minute = 60;
  int width = 1280, height = 720;
  int frames = 1200;
  BuildKind build = BuildKind::Touch;
  std::uint64_t seed = 1;
  bool cpuClock = false;
  bool paced = true;
  std::string screenshot;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--minute") {
      s.minute = std::atoi(value.c_str());
    } else if (flag == "--frames") {
      s.frames = std::atoi(value.c_str());
    } else if (flag == "--seed") {
      s.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (flag == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &s.width, &s.height) != 2) return false;
    } else if (flag == "--clock") {
      if (value != "wall" && value != "cpu") return false;
      s.cpuClock = value == "cpu";
    } else if (flag == "--pace") {
      if (value != "display" && value != "none") return false;
      s.paced = value == "display";
    } else if (flag == "--screenshot") {
      s.screenshot = value;
    } else if (flag == "--build") {
      if (value != "touch" && value != "desktop") return false;
      s.build = value == "touch" ? BuildKind::Touch : BuildKind::Desktop;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && s.minute >= 0 && s.frames > 0 && s.width > 0 && s.height > 0;
}

std::string settingsPath() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skyshell-window-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern + "/settings.toml";
}

// Processor milliseconds used so far by every thread of the process, and by this thread.
double processMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Stretch {
  FrameProfile::Summary summary;
  double processPerFrame = 0.0, threadPerFrame = 0.0;
};

// The window's own events (a close ends the run); the rest goes to the game as in play.
struct Events : InputSink {
  Frontend& frontend;
  World& world;
  bool closed = false;
  Events(Frontend& f, World& w) : frontend(f), world(w) {}
  void event(const InputEvent& event) override {
    if (event.type == InputEvent::Type::Close)
      closed = true;
    else
      frontend.event(world, event);
  }
};

// One stretch of frames: the game's frame and the window's steps, timed as the window times them.
bool drawFrames(BusyGame& game, SdlPlatform& platform, Frontend& frontend, int frames, bool waitForGpu,
                bool cpuClock, Stretch& stretch) {
  World& world = game.world();
  Events events(frontend, world);
  FrameProfiler profiler(
      [&platform, cpuClock] { return cpuClock ? threadMilliseconds() : platform.nowMilliseconds(); },
      [] { glFinish(); });
  if (waitForGpu) {
    setenv("SKYSHELL_PROFILE", "2", 1);
    profiler.readEnvironment();
  }
  frontend.setRendererTiming(waitForGpu);
  double process = 0.0, thread = 0.0;
  for (int i = 0; i < frames && !events.closed; ++i) {
    // The processor time is counted over the same frames as the profile's summary.
    if (i == kSkipped) process = processMilliseconds(), thread = threadMilliseconds();
    profiler.beginFrame();
    platform.pumpEvents(events);
    profiler.stepDone(FramePart::Events);
    frontend.beforeWorld(world);
    game.frame();
    frontend.afterWorld(world, BusyGame::kFrame);
    profiler.stepDone(FramePart::World);
    frontend.gatherScene(world);
    profiler.stepDone(FramePart::Gather);
    frontend.drawScene(world);
    profiler.stepDone(FramePart::Scene);
    frontend.paintCanvas(world);
    frontend.drawCanvas();
    profiler.stepDone(FramePart::Ui);
    platform.present();
    profiler.stepDone(FramePart::Present);
    profiler.endFrame();
  }
  glFinish();
  profiler.beginFrame();  // closes the last frame
  stretch.summary = profiler.profile().summary(kSkipped);
  const double counted = std::max(1, frames - kSkipped);
  stretch.processPerFrame = (processMilliseconds() - process) / counted;
  stretch.threadPerFrame = (threadMilliseconds() - thread) / counted;
  return !events.closed;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(
        stderr,
        "usage: bench_window_long_game [--minute N] [--size WxH] [--frames F] [--build touch|desktop] "
        "[--seed S] [--clock wall|cpu] [--pace display|none] [--screenshot PATH]\n");
    return 2;
  }
  const bool touch = s.build == BuildKind::Touch;
  BusyGame game(s.build, touch ? scene_names::MainAndroid : scene_names::Main, settingsPath(), s.seed);
  const auto begin = std::chrono::steady_clock::now();
  game.playToMinute(s.minute);
  const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  World& world = game.world();
  std::printf("%s scene, minute %d played headless in %.0f s: %zu objects, %zu colliders, %d restarts\n",
              touch ? "touch" : "desktop", s.minute, played, world.objectCount(),
              world.physics().colliderCount(), game.restarts());

  SdlPlatform platform;
  WindowConfig config;
  config.vsync = false;
  config.holdToDisplayRate = s.paced;
  config.place.width = s.width;
  config.place.height = s.height;
  Frontend frontend(platform);
  std::string error;
  if (!platform.open(config, error) ||
      !frontend.init(
          FrontendConfig{desktopFontFile(), false, desktopDisplayFontFile(), desktopIconFontFile()}, error)) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  glm::ivec2 pixels = platform.framebufferSize();
  std::printf("window %dx%d pixels, %d frames a stretch (the first %d not counted)\n", pixels.x, pixels.y,
              s.frames, kSkipped);

  Stretch plain, waited;
  if (!drawFrames(game, platform, frontend, s.frames, false, s.cpuClock, plain)) return 1;
  std::printf("frame: %s\n", FrameProfile::describe(plain.summary).c_str());
  std::printf("processor time a frame: %.2f ms all threads, %.2f ms the game's thread\n",
              plain.processPerFrame, plain.threadPerFrame);
  std::printf("drawn: %zu objects, %zu draw calls, %zu copies culled, %zu point lights\n",
              frontend.renderer().snapshot().drawnObjects, frontend.renderer().drawCalls(),
              frontend.renderer().culledInstances(), frontend.renderer().snapshot().lights.size());

  // What the scene holds: copies of each mesh (before culling) and the triangles of one.
  std::printf("meshes:");
  for (auto& [name, list] : frontend.renderer().snapshot().batches)
    if (!list.empty())
      std::printf(" %s %zu x %zu,", name.c_str(), list.size(), buildMesh(name).triangleCount());
  std::printf("\n");
  if (!s.screenshot.empty()) {
    game.frame();
    frontend.gatherScene(world);
    frontend.drawScene(world);
    frontend.paintCanvas(world);
    frontend.drawCanvas();
    if (!savePng(readBackBuffer(pixels.x, pixels.y), s.screenshot, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    platform.present();
  }
  if (!drawFrames(game, platform, frontend, s.frames, true, s.cpuClock, waited)) return 1;
  std::printf("each step waited for: %s\n", FrameProfile::describe(waited.summary).c_str());
  const Renderer& renderer = frontend.renderer();
  std::printf("scene passes (ms, mean):");
  for (int pass = 0; pass < Renderer::PassCount; ++pass)
    std::printf(" %s %.2f", Renderer::passName(pass), renderer.meanPassMilliseconds(pass));
  std::printf("\n");
  if (!game.firstMissingReference().empty()) {
    std::fprintf(stderr, "%s\n", game.firstMissingReference().c_str());
    return 1;
  }
  return 0;
}
