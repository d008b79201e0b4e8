/*
 * Turns a replay's stored frames back into a running world. The constructor settles tuning, scenes
 * and the scene-loading hook, then restart() rebuilds the starting state and loads the first
 * scene. From there frames go through playFrame(), called directly or by advance(), which either
 * paces them against real time or works off a jump. next_ is the shared position: playFrame()
 * moves it on, restart() zeroes it, and jumps are measured by it.
 */
#include "app/core/ReplayPlayback.h"

#include <algorithm>
#include <cmath>

#include "app/core/Dump.h"
#include "engine/Files.h"
#include "pilot/Autopilot.h"

ReplayPlayback::ReplayPlayback(Replay replay, std::vector<SceneEntry> scenes,
                               std::shared_ptr<const Tuning> tuning)
    : replay_(std::move(replay)) {
  const bool known = std::any_of(scenes.begin(), scenes.end(),
                                 [&](const SceneEntry& entry) { return entry.name == replay_.start.scene; });
  if (!known)
    throw ReplayError("the replay starts in scene '" + clipped(replay_.start.scene) + "', which the " +
                      buildName(replay_.build) + " build does not have");
  settings_ = std::make_unique<SettingsStore>();
  world_ = std::make_unique<World>(*settings_, replay_.seed);
  // Compared before `tuning` is replaced below by the replay's own values, or there would be no
  // difference left to report.
  if (tuning) otherTuning_ = tuningMismatch(replay_, *tuning);
  // The values the game was played on, when the file keeps them (it does since they are kept).
  if (!replay_.tuning.empty()) {
    try {
      tuning = Tuning::fromTexts(replay_.tuning, "the replay's tuning");
    } catch (const TuningError& error) {
      throw ReplayError(std::string("damaged replay: ") + error.what());
    }
  }
  if (tuning) world_->setTuning(std::move(tuning));
  world_->setScenes(std::move(scenes));
  world_->onSceneLoading = [this](const SceneEntry&) {
    // Acts only inside the last frame, and only on its first scene load, so the loads of restart()
    // and of earlier frames leave endedWith_ empty.
    if (playingLast_ && !endedWith_) endedWith_ = {gameScore(*world_), stateHash(*world_)};
  };
  restart();
}

ReplayPlayback::~ReplayPlayback() = default;

void ReplayPlayback::restart() {
  // The settings exactly as the recording found them: keys it did not have are gone again.
  std::vector<std::string> keys;
  // Keys are copied out first, so nothing is deleted while values() is being walked.
  for (const auto& [key, value] : settings_->values()) keys.push_back(key);
  for (const std::string& key : keys) settings_->deleteKey(key);
  for (const auto& [key, value] : replay_.start.settings) {
    if (const int* i = std::get_if<int>(&value))
      settings_->setInt(key, *i);
    else
      settings_->setFloat(key, std::get<float>(value));
  }
  restoreStart(*world_, replay_.start);
  autopilot_.reset();
  next_ = 0;
  secondsPlayed_ = 0.0;
  owed_ = 0.0;
  playingLast_ = false;
  endedWith_.reset();
  world_->loadSceneNow(replay_.start.scene);
  // The pilot starts fresh with the recording; it feeds its inputs as it did then.
  if (replay_.autopilot) autopilot_ = std::make_unique<Autopilot>(*world_);
}

bool ReplayPlayback::playFrame() {
  if (atEnd()) return false;
  const ReplayFrame& frame = replay_.frames[next_];
  for (const FedInput& input : frame.inputs) feedRecorded(*world_, input);
  if (autopilot_) autopilot_->beforeFrame();
  // Set before world_->frame(), because the scene-loading hook reads it during that call.
  playingLast_ = next_ + 1 == replay_.frames.size();
  world_->frame(frame.delta);
  playingLast_ = false;
  if (std::isfinite(frame.delta)) secondsPlayed_ += std::clamp(frame.delta, 0.0f, Clock::kMaxDelta);
  ++next_;
  return true;
}

int ReplayPlayback::finalScore() const { return endedWith_ ? endedWith_->first : gameScore(*world_); }

std::uint64_t ReplayPlayback::finalStateHash() const {
  return endedWith_ ? endedWith_->second : stateHash(*world_);
}

void ReplayPlayback::advance(float realDelta) {
  // Comes before the paused check, so a jump goes on while playback is paused; real time passed
  // meanwhile is not owed.
  if (jumpTarget_) {
    for (std::size_t n = 0; n < kJumpFramesPerStep && next_ < *jumpTarget_; ++n) playFrame();
    if (next_ >= *jumpTarget_ || atEnd()) jumpTarget_.reset();
    return;
  }
  if (paused || atEnd() || !std::isfinite(realDelta) || realDelta <= 0.0f) return;
  owed_ += static_cast<double>(realDelta) * speed;
  // The recorded frames' own deltas say how much of the game each one covers.
  while (!atEnd()) {
    const float recorded = replay_.frames[next_].delta;
    // With 0.04 s owed and frames of 0.016 s, two play and 0.008 s stays owed for the next call. A
    // non-finite delta covers 0, so it never holds playback up.
    const double covers = std::isfinite(recorded) ? std::clamp(recorded, 0.0f, Clock::kMaxDelta) : 0.0;
    if (covers > owed_) break;
    owed_ -= covers;
    playFrame();
  }
}

void ReplayPlayback::jumpTo(std::size_t frame) {
  frame = std::min(frame, replay_.frames.size());
  if (frame < next_) restart();
  // Read after the possible restart, so a backward jump measures its progress from frame 0.
  jumpFrom_ = next_;
  owed_ = 0.0;
  if (frame > next_) jumpTarget_ = frame;
}

float ReplayPlayback::jumpProgress() const {
  if (!jumpTarget_ || *jumpTarget_ <= jumpFrom_) return 1.0f;
  // Jumping from frame 200 to 1000, one advance reaches 800: 600 / 800 = 0.75.
  return static_cast<float>(next_ - jumpFrom_) / static_cast<float>(*jumpTarget_ - jumpFrom_);
}
