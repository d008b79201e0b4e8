#pragma once
// A recorded game: where it starts (build, scene, seed, the random source, clock, input and
// settings as they were) and every frame's delta with the inputs fed before it. Playing the frames
// again from that start gives the same game, bit for bit, on the desktop and in the browser.
//
// The file is compact binary: a frame with the same delta as the one before and no input is one
// byte; a pointer's points are stored as the bits that changed since its last one. It ends with a
// checksum, so a damaged or cut-short file is refused rather than played wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/World.h"
#include "names/Build.h"

// A file that is not a replay, is damaged or cut short, or cannot be read or written. One line.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReplayStart {
  std::string scene;
  int sceneIndex = 0;
  Random::State random{};
  Clock::State clock;
  Input::State input;
  glm::vec2 canvasSize{0.0f};
  std::optional<EventSystem::ScreenInsets> insets;  // kept since format 3
  SettingsValues settings;
  SettingsValues controls;  // the key and pad chosen for each action, as the controls write them
};

struct ReplayFrame {
  float delta = 0.0f;
  std::vector<FedInput> inputs;
};

// What the recording ended with, for --verify.
struct ReplayClaim {
  std::uint64_t frames = 0;
  int score = 0;
  std::uint64_t stateHash = 0;
};

struct Replay {
  std::string gameVersion;
  BuildKind build = BuildKind::Touch;
  std::uint64_t seed = 1;
  bool autopilot = false;  // the pilot played: a replay runs it again, its inputs are not stored
  ReplayStart start;
  // The tuning files the game was played with, by name ("combat") and text: it replays on them.
  std::vector<std::pair<std::string, std::string>> tuning;
  std::vector<ReplayFrame> frames;
  ReplayClaim claim;

  // Unscaled seconds the frames span, each delta capped as the clock caps it.
  double seconds() const;
  // "combat" or "race" for a game of a play scene, else the first scene's name.
  std::string mode() const;
};

// Larger files are refused: a five-minute game takes a few tens of kilobytes.
inline constexpr std::size_t kMaxReplayBytes = 64 * 1024 * 1024;

std::string encodeReplay(const Replay& replay);
// Throws ReplayError naming what is wrong ("not a replay file", "damaged", "cut short").
Replay decodeReplay(const std::string& bytes);

// Throws ReplayError with the path in the message.
Replay loadReplay(const std::string& path);
// Writes a temporary file beside it and renames it over, so a crash leaves no half file.
// False when it cannot be written.
bool saveReplay(const Replay& replay, const std::string& path);

// The world as the replay starts: random source, clock, input, canvas (the settings go to the
// store the run is given, the scene is loaded by the caller).
void restoreStart(World& world, const ReplayStart& start);
// The world as it is now, as the start of a recording of the scene about to load.
ReplayStart captureStart(World& world, const SceneEntry& scene);

// How the tuning the replay was played on differs from `here` (the files this run reads), in one
// line naming the first difference: "combat.toml: spawners[1].spawnRate is 2.0 in the replay, 0.5
// here (and 2 more)". Empty when the values are the same, or the replay is older than kept tuning.
std::string tuningMismatch(const Replay& replay, const Tuning& here);

// Feeds one recorded input to the world, as the front end, a script or the pilot first fed it.
void feedRecorded(World& world, const FedInput& input);
