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
#include "app/core/StopSignals.h"
#include "engine/Files.h"
#include "menu/StoredSettings.h"
#include "names/Actions.h"
#include "pilot/Autopilot.h"
#include "scenes/Scenes.h"

namespace {

void warnOnStderr(const std::string& message) { std::cerr << "skyshell: warning: " << message << std::endl; }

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
  if (allDigits(scene) && !index) return nullptr;
  for (const SceneEntry& entry : scenes)
    if (index ? entry.buildIndex == *index : entry.name == scene) return &entry;
  return nullptr;
}

}  // namespace

std::string defaultSettingsPath() {
  namespace fs = std::filesystem;
  fs::path folder;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome && fs::path(dataHome).is_absolute())
    folder = fs::path(dataHome) / "skyshell";
  else if (home && *home)
    folder = fs::path(home) / ".local" / "share" / "skyshell";
  else
    return {};
  std::error_code error;
  fs::create_directories(folder, error);  // a folder that cannot be made shows up as a save warning
  return (folder / "settings.toml").string();
}

Session::Session(const Options& options) : Session(options, sceneList(options.build)) {}

Session::Session(const Options& options, std::vector<SceneEntry> scenes) : options_(options) {
  // Everything that can refuse the run comes before the settings store and the first scene (whose
  // load saves the settings), so a refused run leaves no trace.
  if (!options_.inputPath.empty()) {
    try {
      script_ = std::make_unique<InputScript>(InputScript::load(options_.inputPath));
    } catch (const InputScriptError& error) {
      throw SessionError(error.what());
    }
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
  if (!usesScratchSettings(options_))
    settingsPath = options_.settingsPath.empty() ? defaultSettingsPath() : options_.settingsPath;
  if (std::string refused = settingsPath.empty() ? "" : SettingsStore::refusedPath(settingsPath);
      !refused.empty())
    throw SessionError("the settings file '" + clipped(settingsPath) + "' is refused: " + refused);
  if (usesScratchSettings(options_)) {
    settings_ = std::make_unique<SettingsStore>();
  } else if (settingsPath.empty()) {
    warnOnStderr("no home folder for the settings file; settings last for this run only");
    settings_ = std::make_unique<SettingsStore>();
  } else {
    settings_ = std::make_unique<SettingsStore>(settingsPath, warnOnStderr, storedSettingsRules());
  }

  world_ = std::make_unique<World>(*settings_, options_.seed);
  world_->input().controls() = gameControls();
  if (options_.log)
    world_->log().sink = [](const std::string& line) { std::cout << line << std::endl; };
  else if (!options_.headless)
    world_->log().sink = [](const std::string& line) { std::cerr << line << std::endl; };
  world_->log().sink = CrashLog::keepingTail(std::move(world_->log().sink));
  world_->setScenes(std::move(scenes));
  world_->loadSceneNow(firstName);

  if (options_.autopilot) autopilot_ = std::make_unique<Autopilot>(*world_);
}

Session::~Session() = default;

bool Session::scriptFinished() const { return script_ && script_->finished(); }

void Session::beforeFrame(double unscaledSecondsSinceStart) {
  if (script_) script_->feedDue(*world_, unscaledSecondsSinceStart, warnOnStderr);
  if (autopilot_) autopilot_->beforeFrame();
}

void Session::frame(float realDelta) {
  beforeFrame(unscaledClock_);
  world_->frame(realDelta);
  // As the clock counts it: bad deltas are 0, long ones capped.
  if (std::isfinite(realDelta)) unscaledClock_ += std::clamp(realDelta, 0.0f, Clock::kMaxDelta);
  ++framesRun_;
  if (options_.logHash && framesRun_ % options_.logHash == 0)
    std::cout << "stateHash " << framesRun_ << " " << hashText(stateHash(*world_)) << std::endl;
}

bool Session::finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (!options_.dumpPath.empty() && !writeDump(*world_, options_.dumpPath)) {
    std::cerr << "skyshell: cannot write the dump to '" << options_.dumpPath << "'" << std::endl;
    ok = false;
  }
  // The store has said why when it could not save. A second stop signal hurries it: no more
  // waiting for another copy's lock.
  return settings_->saveWaiting(SettingsStore::kLockWait, [] { return stopHurried(); }) && ok;
}

int runHeadless(Session& session) {
  const Options& options = session.options();
  if (!options.screenshotPath.empty()) warnOnStderr("--screenshot needs a window; headless runs save none");
  while (!session.world().quitRequested() && !stopRequested()) {
    if (options.frames ? session.framesRun() >= *options.frames : session.scriptFinished()) break;
    session.frame(options.dt);
  }
  return session.finish() ? 0 : 1;
}
