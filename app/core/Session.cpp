#include "app/core/Session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/core/CrashLog.h"
#include "app/core/Dump.h"
#include "app/core/InputScript.h"
#include "app/core/Replay.h"
#include "app/core/ReplayPlayback.h"
#include "app/core/ReplayStore.h"
#include "app/core/StopSignals.h"
#include "app/core/UserPlaces.h"
#include "engine/Files.h"
#include "menu/StoredSettings.h"
#include "names/Actions.h"
#include "pilot/Autopilot.h"
#include "scenes/Scenes.h"
#include "scenes/TuningCheck.h"

namespace {

void warnOnStderr(const std::string& message) { std::cerr << "skyshell: warning: " << message << std::endl; }

// The whole text must be a number that fits an int: "12" gives 12, while "12a" and "99999999999"
// give nothing.
std::optional<int> buildIndexOf(const std::string& scene) {
  int index = 0;
  auto [end, error] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
  if (error != std::errc() || end != scene.data() + scene.size() || index < 0) return std::nullopt;
  return index;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The scene --scene names: empty is build index 0, digits a build index, anything else a name.
const SceneEntry* firstScene(const std::vector<SceneEntry>& scenes, const std::string& scene) {
  std::optional<int> index = scene.empty()      ? std::optional<int>(0)
                             : allDigits(scene) ? buildIndexOf(scene)
                                                : std::nullopt;
  // Digits too large for an int stop here; otherwise they would go on to be compared with scene
  // names.
  if (allDigits(scene) && !index) return nullptr;
  for (const SceneEntry& entry : scenes)
    if (index ? entry.buildIndex == *index : entry.name == scene) return &entry;
  return nullptr;
}

}  // namespace

std::string defaultTuningFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error)
    for (const char* installed : {SKYSHELL_DATA_FROM_PROGRAM, SKYSHELL_DATA_FROM_WINDOW_PROGRAM}) {
      const fs::path folder = (self.parent_path() / installed).lexically_normal();
      if (fs::is_directory(folder, error)) return folder.string();
    }
  return Tuning::sourceTreeFolder();
}

Session::Session(const Options& options)
    : Session(options, options.replayPath.empty() && options.verifyPath.empty() ? sceneList(options.build)
                                                                                : std::vector<SceneEntry>{}) {
}

void Session::startReplay(const Options& options, std::vector<SceneEntry>& scenes) {
  const std::string& path = options.replayPath.empty() ? options.verifyPath : options.replayPath;
  if (!options.inputPath.empty() || options.autopilot || !options.recordPath.empty())
    throw SessionError(
        "--replay and --verify play what the file holds: they take no --input, --autopilot or --record");
  try {
    Replay replay = loadReplay(path);
    if (replay.gameVersion != SKYSHELL_VERSION)
      throw SessionError("'" + clipped(path) + "' was recorded by game version " +
                         clipped(replay.gameVersion) + "; this is version " + SKYSHELL_VERSION +
                         " and plays only its own replays");
    if (scenes.empty()) scenes = sceneList(replay.build);
    options_.build = replay.build;
    playback_ = std::make_unique<ReplayPlayback>(std::move(replay), std::move(scenes), tuning_);
  } catch (const ReplayError& error) {
    throw SessionError(error.what());
  }
  // A score stands only on the values it is checked against; watching on other values is allowed.
  if (const std::string& other = playback_->otherTuning(); !other.empty()) {
    const std::string said = "'" + clipped(path) + "' was played on other tuning than '" +
                             clipped(tuningFolder()) + "' holds: " + other;
    if (!options.verifyPath.empty()) throw SessionError(said + "; it is not verified against these files");
    warnOnStderr(said + "; it plays on its own values");
  }
}

Session::Session(const Options& options, std::vector<SceneEntry> scenes) : options_(options) {
  // Everything that can refuse the run comes before the settings store and the first scene (whose
  // load saves the settings), so a refused run leaves no trace.
  tuning_ = loadTuning(tuningFolder());
  if (!options_.replayPath.empty() || !options_.verifyPath.empty()) {
    // A replay plays in a world of its own, on its own settings: nothing of the player's is read or written.
    startReplay(options, scenes);
    if (options_.log)
      playback_->world().log().sink = [](const std::string& line) { std::cout << line << std::endl; };
    return;
  }
  if (!options_.inputPath.empty()) {
    try {
      script_ = std::make_unique<InputScript>(InputScript::load(options_.inputPath));
    } catch (const InputScriptError& error) {
      throw SessionError(error.what());
    }
  }
  if (!options_.ghostPath.empty()) {
    std::string problem;
    if (!readGhost(options_.ghostPath, problem))
      throw SessionError("'" + clipped(options_.ghostPath) + "' cannot be the race's ghost: " + problem);
  }
  const SceneEntry* first = firstScene(scenes, options_.scene);
  if (!first) {
    std::string wanted = options_.scene.empty()      ? "scene at build index 0"
                         : allDigits(options_.scene) ? "scene at build index " + clipped(options_.scene)
                                                     : "scene '" + clipped(options_.scene) + "'";
    throw SessionError("the " + std::string(buildName(options_.build)) + " build has no " + wanted +
                       "; its scenes: " + sceneNames(scenes));
  }
  std::string firstName = first->name;

  // A device, a FIFO or a folder is never read as settings, nor replaced by them.
  if (!options_.settingsPath.empty()) {
    FileText named = readRegularFile(options_.settingsPath, SettingsStore::kMaxFileBytes);
    if (named.status == FileText::Status::NotRegular)
      throw SessionError("--settings '" + clipped(options_.settingsPath) + "' is " + named.kind +
                         ", not a settings file");
  }
  std::string settingsPath;
  std::string placeProblem;
  if (!usesScratchSettings(options_) && options_.settingsPath.empty()) {
    SettingsPlace place = settingsPlace();
    settingsPath = place.path;
    placeProblem = place.problem;
  } else if (!usesScratchSettings(options_)) {
    settingsPath = options_.settingsPath;
  }
  if (std::string refused = settingsPath.empty() ? "" : SettingsStore::refusedPath(settingsPath);
      !refused.empty())
    throw SessionError("the settings file '" + clipped(settingsPath) + "' is refused: " + refused);
  if (usesScratchSettings(options_)) {
    settings_ = std::make_unique<SettingsStore>();
  } else if (settingsPath.empty()) {
    warnOnStderr("no home folder for the settings file; settings last for this run only");
    settings_ = std::make_unique<SettingsStore>();
  } else if (!placeProblem.empty()) {
    // A read-only home, say: the real cause once, not a failed save for every change.
    warnPlayer(placeProblem + "; settings last for this run only");
    settings_ = std::make_unique<SettingsStore>();
  } else {
    settings_ = std::make_unique<SettingsStore>(
        settingsPath, [this](const std::string& message) { warnPlayer(message); }, storedSettingsRules());
  }

  world_ = std::make_unique<World>(*settings_, options_.seed);
  world_->setTuning(tuning_);
  world_->input().controls() = gameControls();
  // The player's keys from the start, so a recording of the window's run starts with them.
  if (!options_.headless)
    world_->input().controls().load(*settings_, [this](const std::string& message) { warnPlayer(message); });
  // The game's log lines reach the terminal only when asked for; the crash log keeps the last.
  if (options_.log) world_->log().sink = [](const std::string& line) { std::cout << line << std::endl; };
  world_->log().sink = CrashLog::keepingTail(std::move(world_->log().sink));
  world_->setScenes(std::move(scenes));
  // Window games are kept beside the settings (the last ones and each mode's best); --record keeps
  // the whole run. The pilot's games are not kept: it is no player.
  // The player's own in the data folder; with --settings, beside that file.
  std::string gamesHome = dataFolder();
  if (!options_.settingsPath.empty()) {
    gamesHome = std::filesystem::path(settingsPath).parent_path().string();
    if (gamesHome.empty()) gamesHome = ".";
  }
  if (!options_.headless && !options_.autopilot && !settingsPath.empty() && placeProblem.empty() &&
      !gamesHome.empty())
    gamesFolder_ = (std::filesystem::path(gamesHome) / "replays").string();
  if (!gamesFolder_.empty() || !options_.recordPath.empty()) {
    InputTap tap = [this](const FedInput& input) {
      if (!pilotFeeding_) fed_.push_back(input);
    };
    world_->input().tap = tap;
    world_->ui().tap = tap;
    world_->onSceneLoading = [this](const SceneEntry& entry) { sceneLoading(entry); };
  }
  world_->loadSceneNow(firstName);

  if (options_.autopilot) autopilot_ = std::make_unique<Autopilot>(*world_);
}

// Defined here because the header only forward-declares the script and autopilot types, and
// unique_ptr needs them complete to delete them.
Session::~Session() = default;

std::string Session::tuningFolder() const {
  return options_.tuningPath.empty() ? defaultTuningFolder() : options_.tuningPath;
}

std::shared_ptr<const Tuning> Session::loadTuning(const std::string& folder) {
  try {
    std::shared_ptr<const Tuning> tuning = Tuning::load(folder);
    std::vector<std::string> problems = tuningProblems(tuning);
    if (problems.empty()) return tuning;
    std::string message = problems.front();
    if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more)";
    throw SessionError(message);
  } catch (const TuningError& error) {
    throw SessionError(error.what());
  }
}

std::string Session::reloadTuning() {
  // A replay plays on the values it was started with, or it would not play the same game.
  if (!world_ || watching_) return "tuning not reloaded: a replay is playing";
  const std::string folder = tuningFolder();
  try {
    tuning_ = loadTuning(folder);
  } catch (const SessionError& error) {
    return std::string("tuning not reloaded, the old values stay: ") + error.what();
  }
  world_->setTuning(tuning_);
  world_->loadScene(world_->activeSceneIndex());
  return "tuning reloaded from " + folder;
}

void Session::warnPlayer(const std::string& message) {
  warnOnStderr(message);
  if (noticeSink_)
    noticeSink_(message);
  else
    waitingNotices_.push_back(message);
}

void Session::setNoticeSink(std::function<void(const std::string&)> sink) {
  noticeSink_ = std::move(sink);
  if (!noticeSink_) return;
  for (const std::string& message : waitingNotices_) noticeSink_(message);
  waitingNotices_.clear();
}

bool Session::scriptFinished() const { return script_ && script_->finished(); }

World& Session::world() { return playback_ ? playback_->world() : *world_; }

Replay Session::newRecording(const SceneEntry& entry) const {
  Replay replay;
  replay.gameVersion = SKYSHELL_VERSION;
  replay.build = options_.build;
  replay.seed = options_.seed;
  replay.autopilot = options_.autopilot;
  replay.start = captureStart(*world_, entry);
  if (tuning_) replay.tuning = tuning_->texts();
  return replay;
}

// Only a race of this version and build can fly beside the race: a replay that starts anywhere
// else would have to be played through before its race (if it has one) could even begin.
std::optional<Replay> Session::readGhost(const std::string& path, std::string& problem) const {
  try {
    Replay replay = loadReplay(path);
    if (replay.gameVersion != SKYSHELL_VERSION)
      problem = "it was recorded by game version " + clipped(replay.gameVersion);
    else if (replay.build != options_.build)
      problem = std::string("it was recorded in the ") + buildName(replay.build) + " build, not the " +
                buildName(options_.build) + " build's race";
    else if (replay.start.sceneIndex == 1)
      problem = "it is a combat replay, not a race";
    else if (replay.start.sceneIndex != 2)
      problem = "it starts in '" + clipped(replay.start.scene) + "', not in the race";
    else
      return replay;
  } catch (const ReplayError& error) {
    problem = error.what();
  }
  return std::nullopt;
}

bool Session::raceAgainst(const std::string& ghostPath, std::string& problem) {
  if (!readGhost(ghostPath, problem)) return false;
  options_.ghostPath = ghostPath;
  return true;
}

void Session::sceneLoading(const SceneEntry& entry) {
  ghost_.reset();
  if (entry.buildIndex == 2 && (!options_.ghostPath.empty() || !gamesFolder_.empty())) {
    // A ghost that cannot be flown (none kept yet, damaged, another version) is simply not there.
    std::optional<std::string> path = !options_.ghostPath.empty()
                                          ? std::optional<std::string>(options_.ghostPath)
                                          : bestGamePath(gamesFolder_, "race");
    std::string problem;
    if (std::optional<Replay> replay = path ? readGhost(*path, problem) : std::nullopt) {
      ghost_ = std::make_unique<ReplayPlayback>(std::move(*replay), sceneList(options_.build), tuning_);
      if (!ghost_->otherTuning().empty())
        warnOnStderr("the ghost flew on other tuning: " + ghost_->otherTuning());
    } else if (!problem.empty()) {
      warnOnStderr("no ghost: " + problem);
    }
  }
  if (!options_.recordPath.empty()) {
    if (!recording_) recording_ = std::make_unique<Replay>(newRecording(entry));
    atLoad_ = AtLoad{recording_->frames.size(), gameScore(*world_), stateHash(*world_)};
  }
  if (gamesFolder_.empty()) return;
  closeGame();
  if (entry.buildIndex == 1 || entry.buildIndex == 2) game_ = std::make_unique<Replay>(newRecording(entry));
}

// The game ends as the scene it was played in goes: what it ended with is what the world shows now.
void Session::closeGame() {
  if (!game_) return;
  std::unique_ptr<Replay> game = std::move(game_);
  if (game->frames.empty()) return;
  game->claim = {game->frames.size(), gameScore(*world_), stateHash(*world_)};
  std::string problem;
  if (!keepGame(gamesFolder_, *game, problem))
    warnOnStderr(problem);
  else if (onGameKept)
    onGameKept();
}

bool Session::watch(const std::string& path, std::string& error) {
  try {
    Replay replay = loadReplay(path);
    if (replay.gameVersion != SKYSHELL_VERSION) {
      error = "that replay was recorded by game version " + clipped(replay.gameVersion);
      return false;
    }
    std::vector<SceneEntry> scenes = sceneList(replay.build);
    playback_ = std::make_unique<ReplayPlayback>(std::move(replay), std::move(scenes), tuning_);
    if (!playback_->otherTuning().empty())
      warnOnStderr("the replay was played on other tuning: " + playback_->otherTuning() +
                   "; it plays on its own values");
    watching_ = true;
    return true;
  } catch (const ReplayError& problem) {
    error = problem.what();
    return false;
  }
}

void Session::stopWatching() {
  if (!watching_) return;
  playback_.reset();
  watching_ = false;
}

World* Session::ghostWorld() { return ghost_ ? &ghost_->world() : nullptr; }

// A race scene starts the ghost from its first frame; it then plays on while it is behind the race
// on the game clock.
void Session::stepGhost() {
  const bool racing = world_->activeSceneIndex() == 2;
  if (!racing) {
    ghost_.reset();
    return;
  }
  if (!ghost_) return;
  const double race = world_->clock().timeSinceSceneLoad();
  while (!ghost_->atEnd()) {
    World& ghost = ghost_->world();
    if (ghost.activeSceneIndex() == 2 && ghost.clock().timeSinceSceneLoad() >= race) break;
    ghost_->playFrame();
  }
}

void Session::beforeFrame(double unscaledSecondsSinceStart) {
  if (script_) script_->feedDue(*world_, unscaledSecondsSinceStart, warnOnStderr);
  pilotFeeding_ = true;
  if (autopilot_) autopilot_->beforeFrame();
  pilotFeeding_ = false;
}

void Session::frame(float realDelta) {
  if (playback_) {
    // The window plays the replay at its own pace; the game stands still meanwhile.
    playback_->advance(realDelta);
    ++framesRun_;
    return;
  }
  beforeFrame(unscaledClock_);
  if (recording_ || game_) {
    if (recording_) recording_->frames.push_back({realDelta, fed_});
    if (game_) game_->frames.push_back({realDelta, fed_});
  }
  fed_.clear();
  world_->frame(realDelta);
  stepGhost();
  // As the clock counts it: bad deltas are 0, long ones capped.
  if (std::isfinite(realDelta)) unscaledClock_ += std::clamp(realDelta, 0.0f, Clock::kMaxDelta);
  ++framesRun_;
  if (options_.logHash && framesRun_ % options_.logHash == 0)
    std::cout << "stateHash " << framesRun_ << " " << hashText(stateHash(*world_)) << std::endl;
  if (const std::string mode = world_->takeWatchBestRequest(); !mode.empty()) {
    std::string problem;
    const std::optional<std::string> best =
        gamesFolder_.empty() ? std::nullopt : bestGamePath(gamesFolder_, mode);
    if (!best) {
      world_->log().write("no best " + mode + " game kept yet");
      world_->answerWatchBest("No " + mode + " game kept yet");
    } else if (!watch(*best, problem))
      warnOnStderr("cannot play the best " + mode + " game: " + problem);
  }
}

bool Session::finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (!options_.dumpPath.empty() && !writeDump(world(), options_.dumpPath)) {
    std::cerr << "skyshell: cannot write the dump to '" << options_.dumpPath << "'" << std::endl;
    ok = false;
  }
  if (!world_) return ok;  // a replay: nothing of the player's to save
  if (recording_) {
    // A last frame that asked for another scene ended the run in the scene it left, as a replay sees it.
    if (atLoad_ && atLoad_->frames == recording_->frames.size() && !recording_->frames.empty())
      recording_->claim = {recording_->frames.size(), atLoad_->score, atLoad_->hash};
    else
      recording_->claim = {recording_->frames.size(), gameScore(*world_), stateHash(*world_)};
    if (!saveReplay(*recording_, options_.recordPath)) {
      std::cerr << "skyshell: cannot write the replay to '" << options_.recordPath << "'" << std::endl;
      ok = false;
    }
  }
  closeGame();
  // The store has said why when it could not save. A second stop signal hurries it: no more
  // waiting for another copy's lock.
  return settings_->saveWaiting(SettingsStore::kLockWait, [] { return stopHurried(); }) && ok;
}

int runReplay(Session& session) {
  ReplayPlayback& playback = *session.playback();
  const Options& options = session.options();
  while (!stopRequested() && playback.playFrame()) {
    if (options.logHash && playback.framesPlayed() % options.logHash == 0)
      std::cout << "stateHash " << playback.framesPlayed() << " " << hashText(stateHash(playback.world()))
                << std::endl;
  }
  const Replay& replay = playback.replay();
  const int score = playback.finalScore();
  const std::uint64_t hash = playback.finalStateHash();
  int code = session.finish() ? 0 : 1;
  if (options.verifyPath.empty()) {
    std::cout << "score " << score << "\nstateHash " << hashText(hash) << std::endl;
    return code;
  }
  const ReplayClaim& claim = replay.claim;
  const bool matches =
      score == claim.score && hash == claim.stateHash && playback.framesPlayed() == claim.frames;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", replay.seconds());
  std::cout << "mode " << replay.mode() << " (" << buildName(replay.build) << " build)\n"
            << "score " << score << " (the file claims " << claim.score << ")\n"
            << "length " << playback.framesPlayed() << " frames, " << seconds << " s (the file claims "
            << claim.frames << " frames)\n"
            << "stateHash " << hashText(hash) << " (the file claims " << hashText(claim.stateHash) << ")\n"
            << "tuning "
            << (replay.tuning.empty() ? "not kept in this older replay: played on '" : "the same as '")
            << session.tuningFolder() << "'\n"
            << (matches ? "verified: the replay plays to the end it claims"
                        : "NOT verified: the replay does not play to the end it claims")
            << std::endl;
  return matches ? code : 1;
}

int runHeadless(Session& session) {
  const Options& options = session.options();
  if (session.playback()) return runReplay(session);
  if (!options.screenshotPath.empty()) warnOnStderr("--screenshot needs a window; headless runs save none");
  while (!session.world().quitRequested() && !stopRequested()) {
    if (options.frames ? session.framesRun() >= *options.frames : session.scriptFinished()) break;
    session.frame(options.dt);
  }
  return session.finish() ? 0 : 1;
}
