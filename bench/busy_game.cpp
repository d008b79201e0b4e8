// A busy combat game headless (see BusyGame.h): simulated seconds per real second, and each
// phase's share of the frame from World::measurePhases.
//
//   MainAndroid: the touch combat scene, autopilot, enemy sessions, the mini-gun streaming,
//                the scene's buildings.
//   Main:        the desktop combat scene, autopilot, past the tenth disaster wave first.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BusyGame.h"
#include "names/GameNames.h"

namespace {

// Seeds whose game the pilot plays through the hour on its own (bench_game_length --kind autopilot
// --minutes 61 --seeds 40 --games lists how long each seed's game lasts).
constexpr std::uint64_t kTouchHourSeed = 22;
constexpr std::uint64_t kDesktopHourSeed = 14;

std::string settingsPath() {
  static std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyshell-bench-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made);
  }();
  return dir + "/settings.toml";
}

void busyGame(benchmark::State& state, BuildKind build, const char* scene, int pastWave) {
  BusyGame game(build, scene, settingsPath());
  game.play(10.0);  // the opening: welcome messages, first enemies
  while (game.waves() <= pastWave && pastWave > 0) game.play(5.0);

  World& world = game.world();
  world.phaseTimes() = {};
  world.measurePhases = true;
  std::int64_t frames = 0;
  std::size_t objects = 0;
  for (auto _ : state) {
    game.frame();
    ++frames;
    objects += world.objectCount();
  }
  world.measurePhases = false;

  const World::PhaseTimes& p = world.phaseTimes();
  double total = p.input + p.physics + p.frame + p.sequences + p.lateFrame + p.endOfFrame;
  if (total <= 0) total = 1;
  // Simulated seconds per real second: frames of 1/60 s against the time they took.
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(frames) * BusyGame::kFrame, benchmark::Counter::kIsRate);
  state.counters["objects"] =
      static_cast<double>(objects) / static_cast<double>(std::max<std::int64_t>(frames, 1));
  state.counters["colliders"] = static_cast<double>(world.physics().colliderCount());
  state.counters["waves"] = game.waves();
  state.counters["restarts"] = game.restarts();
  state.counters["input%"] = 100 * p.input / total;
  state.counters["physics%"] = 100 * p.physics / total;
  state.counters["frame%"] = 100 * p.frame / total;
  state.counters["sequences%"] = 100 * p.sequences / total;
  state.counters["late%"] = 100 * p.lateFrame / total;
  state.counters["end%"] = 100 * p.endOfFrame / total;
  if (!game.firstMissingReference().empty()) state.SkipWithError(game.firstMissingReference().c_str());
}

// CPU seconds of this thread: on a shared machine a pinned core still runs other programs at
// times, which wall time would count.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Profiling one minute: run under `perf record --control fifo:CTL -D -1` with
// SKYSHELL_PERF_CONTROL=CTL and SKYSHELL_PERF_MINUTES=10,60 and the hours switch the recording on
// for those timed minutes only.
class PerfWindow {
 public:
  PerfWindow() {
    const char* control = std::getenv("SKYSHELL_PERF_CONTROL");
    const char* minutes = std::getenv("SKYSHELL_PERF_MINUTES");
    if (!control || !minutes) return;
    control_ = std::fopen(control, "w");
    for (const char* at = minutes; *at;) {
      char* end = nullptr;
      minutes_.push_back(static_cast<int>(std::strtol(at, &end, 10)));
      if (end == at) break;
      at = *end ? end + 1 : end;
    }
  }
  ~PerfWindow() {
    if (control_) std::fclose(control_);
  }
  void begin(int minute) { say(minute, "enable\n"); }
  void end(int minute) { say(minute, "disable\n"); }

 private:
  void say(int minute, const char* what) {
    if (!control_ || std::find(minutes_.begin(), minutes_.end(), minute) == minutes_.end()) return;
    std::fputs(what, control_);
    std::fflush(control_);
  }
  std::FILE* control_ = nullptr;
  std::vector<int> minutes_;
};

// The whole hour, timing the minute that ends at minutes 1, 10, 30 and 60: simulated seconds per
// CPU second in each, and minute 60's frame cost against minute 10's.
void wholeHour(benchmark::State& state, BuildKind build, const char* scene, std::uint64_t seed,
               BusyGame::Help help) {
  PerfWindow perf;
  for (auto _ : state) {
    BusyGame game(build, scene, settingsPath(), seed, help);
    std::map<int, double> seconds;
    for (int minute : {1, 10, 30, 60}) {
      game.playToMinute(minute - 1);
      perf.begin(minute);
      const double begin = threadSeconds();
      game.playToMinute(minute);
      seconds[minute] = threadSeconds() - begin;
      perf.end(minute);
      const std::string at = "_m" + std::to_string(minute);
      state.counters["objects" + at] = static_cast<double>(game.world().objectCount());
      state.counters["colliders" + at] = static_cast<double>(game.world().physics().colliderCount());
      if (help == BusyGame::Help::AsPlayed) state.counters["game_min" + at] = game.gameMinutes();
    }
    for (auto [minute, real] : seconds) state.counters["x_real_m" + std::to_string(minute)] = 60.0 / real;
    state.counters["m60_over_m10"] = seconds[60] / seconds[10];
    state.counters["restarts"] = game.restarts();
    if (help == BusyGame::Help::Kept) {
      state.counters["rams_avoided"] = game.ramsAvoided();
    } else {
      state.counters["longest_game_min"] = game.longestGameMinutes();
      state.counters["hits"] = game.hits();
      state.counters["heals"] = game.heals();
      state.counters["lowest_health"] = game.lowestHealth();
    }
    if (!game.firstMissingReference().empty()) state.SkipWithError(game.firstMissingReference().c_str());
  }
}

void TouchCombat(benchmark::State& state) { busyGame(state, BuildKind::Touch, scene_names::MainAndroid, 0); }
void DesktopCombatPastWaveTen(benchmark::State& state) {
  busyGame(state, BuildKind::Desktop, scene_names::Main, 10);
}

void TouchHour(benchmark::State& state) {
  wholeHour(state, BuildKind::Touch, scene_names::MainAndroid, 1, BusyGame::Help::Kept);
}
void DesktopHour(benchmark::State& state) {
  wholeHour(state, BuildKind::Desktop, scene_names::Main, 1, BusyGame::Help::Kept);
}
// The pilot's own hour: seeds whose game lasts the hour unaided (bench/README.md).
void TouchHourAsPlayed(benchmark::State& state) {
  wholeHour(state, BuildKind::Touch, scene_names::MainAndroid, kTouchHourSeed, BusyGame::Help::AsPlayed);
}
void DesktopHourAsPlayed(benchmark::State& state) {
  wholeHour(state, BuildKind::Desktop, scene_names::Main, kDesktopHourSeed, BusyGame::Help::AsPlayed);
}

BENCHMARK(TouchCombat)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(DesktopCombatPastWaveTen)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(TouchHour)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(DesktopHour)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(TouchHourAsPlayed)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(DesktopHourAsPlayed)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
