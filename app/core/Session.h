#pragma once
// One run of the game, shared by the headless loop and the window: the settings store, the
// world with the chosen build's scenes, the input script and the autopilot.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/Options.h"
#include "engine/World.h"

class InputScript;
class Autopilot;
class ReplayPlayback;
struct Replay;

// A run that cannot start as asked: unknown scene, unreadable or malformed input script.
// The message is one line; the program exits with code 2.
class SessionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Session {
 public:
  // Throws SessionError (a std::runtime_error) with a one-line message on an unknown scene or a
  // bad script. The script is read before the first scene is built.
  explicit Session(const Options& options);
  // With these scenes in place of the build's own (tests).
  Session(const Options& options, std::vector<SceneEntry> scenes);
  ~Session();

  // The world on screen: the replay's while one is played back, else the game's.
  World& world();
  SettingsStore& settings() { return world().settings(); }
  // Reads the tuning files again; when they are sound, the scene starts again with their values
  // (at the end of the frame). Otherwise the old values stay. Says which, in one line.
  std::string reloadTuning();
  std::string tuningFolder() const;
  const Options& options() const { return options_; }

  // Feeds the script's events due by this unscaled time, and the autopilot's inputs.
  void beforeFrame(double unscaledSecondsSinceStart);
  // One whole frame: beforeFrame, then World::frame(realDelta).
  void frame(float realDelta);
  std::uint64_t framesRun() const { return framesRun_; }
  // Unscaled seconds of the frames run by frame() (each delta capped as the clock caps it).
  double unscaledTime() const { return unscaledClock_; }
  bool hasScript() const { return script_ != nullptr; }
  // True when there is a script and every event of it has been fed.
  bool scriptFinished() const;
  // What the player should see as well as the terminal: the settings store's warnings (a file
  // that cannot be saved, one moved aside). Those from before a sink is set wait for it.
  void setNoticeSink(std::function<void(const std::string&)> sink);
  // Writes the dump (if asked) and saves the settings. False (with a message on standard error)
  // when the dump cannot be written or the settings cannot be saved.
  bool finish();

  // --replay and --verify, or a replay watched in the window: the playback, else null.
  ReplayPlayback* playback() { return playback_.get(); }
  // Watches a replay in the window in place of the game (which waits where it was); false with a
  // message when the file cannot be played. stopWatching goes back to the game.
  bool watch(const std::string& path, std::string& error);
  void stopWatching();
  bool watching() const { return watching_; }
  // The race's ghost: the craft of the best race kept (or of --ghost FILE), flown in a world of
  // its own in step with the race being played. Null outside a race or with no ghost to fly.
  World* ghostWorld();
  // The folder where the window keeps its games: the last ones and the best of each mode.
  const std::string& gamesFolder() const { return gamesFolder_; }
  // Told when a game has been kept (the browser copies the folder to its storage then).
  std::function<void()> onGameKept;
  // Races from now on fly against the craft of this replay (a ghost brought from elsewhere);
  // false with the reason, and the ghost as it was, when the file is not a race of this game.
  bool raceAgainst(const std::string& ghostPath, std::string& problem);

 private:
  void sceneLoading(const SceneEntry& entry);
  std::optional<Replay> readGhost(const std::string& path, std::string& problem) const;
  void startReplay(const Options& options, std::vector<SceneEntry>& scenes);
  Replay newRecording(const SceneEntry& entry) const;
  void closeGame();
  void warnPlayer(const std::string& message);

  Options options_;
  std::function<void(const std::string&)> noticeSink_;
  std::vector<std::string> waitingNotices_;
  // Throws SessionError naming the file, line and field of the first problem.
  static std::shared_ptr<const Tuning> loadTuning(const std::string& folder);

  std::unique_ptr<SettingsStore> settings_;
  std::shared_ptr<const Tuning> tuning_;
  std::unique_ptr<World> world_;
  std::unique_ptr<InputScript> script_;
  std::unique_ptr<Autopilot> autopilot_;
  double unscaledClock_ = 0.0;
  std::uint64_t framesRun_ = 0;
  bool finished_ = false;

  std::unique_ptr<ReplayPlayback> playback_;
  std::unique_ptr<ReplayPlayback> ghost_;
  void stepGhost();
  bool watching_ = false;              // the playback is the window's, the game waits
  std::unique_ptr<Replay> recording_;  // --record: the whole run
  std::unique_ptr<Replay> game_;       // the window's recording of the game being played
  std::string gamesFolder_;
  std::vector<FedInput> fed_;  // inputs fed since the last frame
  bool pilotFeeding_ = false;  // the pilot's inputs are not recorded: a replay runs it again
  // The score and hash as the last scene load found them, and how many frames were recorded then.
  struct AtLoad {
    std::size_t frames;
    int score;
    std::uint64_t hash;
  };
  std::optional<AtLoad> atLoad_;
};

// The headless --replay and --verify: plays the replay, prints what it ends with (and, for
// --verify, what the file claims), and returns the exit code: 0, or 1 when --verify finds that the
// replay does not end as it claims.
int runReplay(Session& session);

// The tuning folder of runs without --tuning: the installed data folder (share/skyshell/data,
// found from the program's games/ or libexec/skyshell/ folder), else the source tree's data/ (a
// build-tree run).
std::string defaultTuningFolder();

// The headless loop: runs frames of --dt until --frames, a quit, a stop signal, or (without
// --frames) the end of the script; without either it runs until the game quits or is stopped.
// Finishes the session. Returns the exit code: 1 when the dump or the settings could not be saved.
int runHeadless(Session& session);
