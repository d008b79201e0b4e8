#include "app/core/Session.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/core/Autopilot.h"
#include "app/core/Dump.h"
#include "app/core/InputScript.h"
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

Session::Session(const Options& options) : options_(options) {
  // The script first: a bad line must stop the run before a scene is built (and settings saved).
  if (!options_.inputPath.empty()) {
    try {
      script_ = std::make_unique<InputScript>(InputScript::load(options_.inputPath));
    } catch (const InputScriptError& error) {
      throw SessionError(error.what());
    }
  }

  std::string settingsPath = options_.settingsPath.empty() ? defaultSettingsPath() : options_.settingsPath;
  if (settingsPath.empty()) {
    warnOnStderr("no home folder for the settings file; settings last for this run only");
    settings_ = std::make_unique<SettingsStore>();
  } else {
    settings_ = std::make_unique<SettingsStore>(settingsPath, warnOnStderr);
  }

  world_ = std::make_unique<World>(*settings_, options_.seed);
  if (options_.log)
    world_->log().sink = [](const std::string& line) { std::cout << line << '\n'; };
  else if (!options_.headless)
    world_->log().sink = [](const std::string& line) { std::cerr << line << '\n'; };
  world_->setScenes(sceneList(options_.build));

  bool loaded = false;
  std::string wanted;
  if (options_.scene.empty()) {
    loaded = world_->loadSceneNow(0);
    wanted = "build index 0";
  } else if (allDigits(options_.scene)) {
    auto index = buildIndexOf(options_.scene);
    loaded = index && world_->loadSceneNow(*index);
    wanted = "build index " + options_.scene;
  } else {
    loaded = world_->loadSceneNow(options_.scene);
    wanted = "scene '" + options_.scene + "'";
  }
  if (!loaded)
    throw SessionError("the " + std::string(buildName(options_.build)) + " build has no " + wanted +
                       "; its scenes: " + sceneNames(world_->scenes()));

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
  unscaledClock_ += std::clamp(realDelta, 0.0f, Clock::kMaxDelta);
  ++framesRun_;
}

bool Session::finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (!options_.dumpPath.empty() && !writeDump(*world_, options_.dumpPath)) {
    std::cerr << "skyshell: cannot write the dump to '" << options_.dumpPath << "'" << std::endl;
    ok = false;
  }
  settings_->save();
  return ok;
}

int runHeadless(Session& session) {
  const Options& options = session.options();
  if (!options.screenshotPath.empty()) warnOnStderr("--screenshot needs a window; headless runs save none");
  while (!session.world().quitRequested()) {
    if (options.frames ? session.framesRun() >= *options.frames : session.scriptFinished()) break;
    session.frame(options.dt);
  }
  return session.finish() ? 0 : 1;
}
