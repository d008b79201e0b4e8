#pragma once
// A recorded game played back in a world of its own: the replay's settings in memory (so nothing
// the player keeps is touched), its start restored, then its frames one by one. The headless
// --replay and --verify, the window's replay viewer and the race's ghost all play through this.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Replay.h"

class Autopilot;

class ReplayPlayback {
 public:
  // Throws ReplayError when the replay's first scene is not in its build.
  // A replay plays on the tuning files it keeps; `tuning` (the run's own files, none: the source
  // tree's) serves only an older one that keeps none, and is what otherTuning() compares with.
  ReplayPlayback(Replay replay, std::vector<SceneEntry> scenes,
                 std::shared_ptr<const Tuning> tuning = nullptr);
  ~ReplayPlayback();

  World& world() { return *world_; }
  // How the replay's tuning differs from the run's (tuningMismatch), empty when it does not.
  const std::string& otherTuning() const { return otherTuning_; }
  const Replay& replay() const { return replay_; }

  // Back to the first frame: the start restored and the first scene built again.
  void restart();
  // Plays the next recorded frame; false when every frame has been played.
  bool playFrame();
  std::size_t framesPlayed() const { return next_; }
  std::size_t frameCount() const { return replay_.frames.size(); }
  bool atEnd() const { return next_ >= replay_.frames.size(); }
  // Unscaled seconds of the frames played so far.
  double secondsPlayed() const { return secondsPlayed_; }

  // The score and state hash as the recording ended: taken as the last frame asks for another
  // scene (a restart or leaving), before that scene replaces the game, else the world's now.
  int finalScore() const;
  std::uint64_t finalStateHash() const;

  // Window playback: plays as many frames as `realDelta` seconds at `speed` cover (paused: none).
  void advance(float realDelta);
  float speed = 1.0f;
  bool paused = false;
  // Re-simulates from the start up to this frame; each advance then spends at most about
  // `framesPerStep` frames on it, so a long jump shows its progress.
  void jumpTo(std::size_t frame);
  bool jumping() const { return jumpTarget_.has_value(); }
  // 0..1 of a jump under way.
  float jumpProgress() const;
  static constexpr std::size_t kJumpFramesPerStep = 600;

 private:
  Replay replay_;
  std::string otherTuning_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Autopilot> autopilot_;
  std::size_t next_ = 0;
  double secondsPlayed_ = 0.0;
  double owed_ = 0.0;  // real seconds of playback not yet turned into frames
  std::optional<std::size_t> jumpTarget_;
  std::size_t jumpFrom_ = 0;
  bool playingLast_ = false;
  std::optional<std::pair<int, std::uint64_t>> endedWith_;
};
