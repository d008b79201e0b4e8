// skyshell in the browser: the page passes its query as the command line (?scene=Race_Game&seed=3
// is --scene Race_Game --seed 3), the settings live in IndexedDB, and the window run's frame
// contract is driven by the browser's animation frames.

#include <emscripten.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <variant>

#include "app/core/CrashLog.h"
#include "app/core/Dump.h"
#include "app/core/Options.h"
#include "app/core/Replay.h"
#include "app/core/Session.h"
#include "app/frontend/PageEvents.h"
#include "app/frontend/WindowRun.h"
#include "app/web/WebPlatform.h"
#include "engine/Files.h"
#include "names/GameNames.h"

namespace {

// The folder the page keeps in IndexedDB (app/web/Persistence.js), and one it never keeps.
constexpr const char* kSettingsFile = "/persist/settings.toml";
constexpr const char* kScratchFolder = "/scratch";
constexpr const char* kFontFile = "/fonts/Inter-Bold.otf";
constexpr const char* kDisplayFontFile = "/fonts/BebasNeue-Bold.otf";
constexpr const char* kIconFontFile = "/fonts/icons.ttf";  // the icon font cut to the game's icons
// The tuning files the page carries (web/CMakeLists.txt embeds them).
constexpr const char* kTuningFolder = "/data";

// The game outlives main: the browser calls back into it for every frame.
struct WebGame {
  std::unique_ptr<Session> session;
  WebPlatform platform;
  std::unique_ptr<WindowRun> run;
};
WebGame* game = nullptr;

void showEnd(const char* message) {
  EM_ASM(
      {
        if (Module.showEnd) Module.showEnd(UTF8ToString($0));
      },
      message);
}

// True while the page holds its Web Lock on the stored files: the only time the store saves.
bool pageHoldsTheLock = false;

// A page has no normal exit to save at: the tab is closed or the phone drops it. So changed
// settings are saved soon after they change (and when the page goes out of sight). Each save
// asks the page, which takes the lock shared by the game's tabs, reads what another tab stored,
// lets the store merge and save (skyshellSaveSettings), and copies the files to IndexedDB.
void keepSettings(bool now) {
  static SettingsKeeper keeper;
  keeper.keep(game->session->settings(), emscripten_get_now(), now);
}

void frame() {
  const bool going = game->run->frame();
  keepSettings(false);
  if (going) return;
  emscripten_cancel_main_loop();
  game->run->shutdown();
  game->platform.syncSettings(true);
  showEnd("Thanks for playing. Reload to play again.");
}

// A file an option writes (a dump, a picture, a recording) goes into the scratch folder, never over what the
// page keeps: an address with ?dump=/persist/settings.toml writes /scratch/settings.toml.
void intoScratch(std::string& path) {
  if (path.empty()) return;
  std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name == "." || name == "..") name = "file";
  path = std::string(kScratchFolder) + "/" + name;
}

// The page writes what changed into IndexedDB now, under the lock its tabs share.
void persistNow() {
  EM_ASM({
    if (Module.persistNow) Module.persistNow();
  });
}

}  // namespace

// Called by the page under its lock, after it has brought in what other tabs stored.
extern "C" EMSCRIPTEN_KEEPALIVE int skyshellSaveSettings() {
  if (!game || !game->session) return 0;
  pageHoldsTheLock = true;
  const bool saved = game->session->settings().save();
  pageHoldsTheLock = false;
  return saved ? 1 : 0;
}

// Another tab stored new values: read them (keys this tab changed since its last save stay).
extern "C" EMSCRIPTEN_KEEPALIVE void skyshellSettingsChanged() {
  if (game && game->session) game->session->settings().reload();
}

// What the page may read of the game (its tests do): the scene, time scale and shown texts as
// the dump has them, and where on the page each pressable widget is, in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyshellState() {
  static std::string text;
  if (!game || !game->run) return "{}";
  World& world = game->session->world();
  nlohmann::json state = dumpWorld(world);
  state.erase("objects");
  const CanvasMapping mapping = game->run->frontend().mapping();
  nlohmann::json widgets = nlohmann::json::object();
  for (SceneObject* object : world.objects()) {
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    auto rect = object->getComponent<RectTransform>();
    if (!rect || !(object->getComponent<Button>() || object->getComponent<Slider>() ||
                   object->getComponent<PointerHandlers>() || object->getComponent<Dropdown>()))
      continue;
    glm::vec2 topLeft, bottomRight;
    mapping.rectToScreen(rect->canvasRect(), topLeft, bottomRight);
    widgets[object->name()] = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
  }
  state["widgets"] = std::move(widgets);
  state["sound"] = game->platform.audioOpen();
  state["frames"] = game->session->framesRun();
  state["renderScale"] = game->run->frontend().renderScale();
  state["touchOnly"] = world.device().touchOnly();
  // Rounds in the air, the player's and the planes' (a held fire button keeps adding them).
  state["shots"] = world.findAllWithTag(tags::Shot).size();
  // Where the touch stick's knob stands from its centre (canvas units; right and up positive).
  if (Ref<SceneObject> stick = world.find("androidJoystick"); stick && stick->transform().childCount() > 0)
    if (auto knob = stick->transform().child(0).object().getComponent<RectTransform>())
      state["stickKnob"] = {knob->anchoredPosition.x, knob->anchoredPosition.y};
  text = state.dump();
  return text.c_str();
}

// The page's replays: a file the player opened (or dropped on the page) is watched, or raced as the
// ghost of the races to come. Both are files the page has written into the game's file system.
extern "C" EMSCRIPTEN_KEEPALIVE int skyshellWatchReplay(const char* path) {
  if (!game || !game->session) return 0;
  std::string error;
  if (game->session->watch(path, error)) return 1;
  std::cerr << "skyshell: cannot play that replay: " << error << std::endl;
  return 0;
}

// 1 when the races to come fly against this replay's craft; 0, with why on standard error, when
// the file is not a race of this game (the ghost stays as it was).
extern "C" EMSCRIPTEN_KEEPALIVE int skyshellRaceGhost(const char* path) {
  if (!game || !game->session) return 0;
  std::string problem;
  if (game->session->raceAgainst(path, problem)) return 1;
  std::cerr << "skyshell: cannot race that ghost: " << problem << std::endl;
  return 0;
}

// "Race the ghost" on the page's list: a race against this replay's craft, at once.
extern "C" EMSCRIPTEN_KEEPALIVE int skyshellRaceGhostNow(const char* path) {
  if (!skyshellRaceGhost(path)) return 0;
  game->session->stopWatching();
  return game->session->world().loadSceneNow(2) ? 1 : 0;
}

// What the page's list shows of a replay file: its mode, length and score, or why it cannot be
// played here.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyshellReplayInfo(const char* path) {
  static std::string text;
  nlohmann::json info;
  try {
    // The reason alone: the page names the file its own way.
    FileText file = readRegularFile(path, kMaxReplayBytes);
    if (!file.read()) throw ReplayError(file.problem(kMaxReplayBytes));
    const Replay replay = decodeReplay(file.text);
    info["mode"] = replay.mode();
    info["seconds"] = replay.seconds();
    info["score"] = replay.claim.score;
    info["pilot"] = replay.autopilot;
    if (replay.gameVersion != SKYSHELL_VERSION)
      info["problem"] = "recorded by game version " + clipped(replay.gameVersion);
  } catch (const ReplayError& error) {
    info["problem"] = error.what();
  }
  text = info.dump();
  return text.c_str();
}

// For measurements at a known size: the scene at this share of the screen's pixels (0 or less:
// chosen on its own again).
extern "C" EMSCRIPTEN_KEEPALIVE void skyshellFixRenderScale(float scale) {
  if (game && game->run) game->run->fixRenderScale(scale > 0.0f ? std::optional<float>(scale) : std::nullopt);
}

int main(int argc, char** argv) {
  CrashLog::install(argc, argv);
  // The browser's file system starts with no mask at all, and the store gives its files the
  // mode the mask leaves: the usual one keeps them readable.
  ::umask(022);
  auto parsed = parseOptions(argc, argv);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "skyshell: " << *error << std::endl;
    showEnd(("This address asks for something the game does not know: " + *error).c_str());
    return 2;
  }
  Options options = std::get<Options>(parsed);
  // A browser with no touch screen is played by keys and mouse.
  const bool touchScreen = pageHasTouchScreen();
  settleBuild(options, !touchScreen);
  // A demo by the pilot plays on settings in memory, as on the desktop, unless the address names the file.
  if (options.settingsPath.empty() && !usesScratchSettings(options)) options.settingsPath = kSettingsFile;
  if (options.tuningPath.empty()) options.tuningPath = kTuningFolder;
  ::mkdir(kScratchFolder, 0755);
  intoScratch(options.dumpPath);
  intoScratch(options.screenshotPath);
  intoScratch(options.recordPath);
  game = new WebGame;
  try {
    game->session = std::make_unique<Session>(options);
  } catch (const std::exception& error) {
    std::cerr << "skyshell: " << error.what() << std::endl;
    showEnd(error.what());
    return 2;
  }
  game->session->settings().useOutsideLock([] { return pageHoldsTheLock; }, persistNow);
  std::string error;
  game->run = std::make_unique<WindowRun>(*game->session, game->platform,
                                          FrontendConfig{kFontFile, true, kDisplayFontFile, kIconFontFile});
  if (!game->platform.open(error) || !game->run->init(error)) {
    std::cerr << "skyshell: " << error << std::endl;
    showEnd(("The game cannot draw here: " + error).c_str());
    return 1;
  }
  game->platform.persist(options.settingsPath, [] { keepSettings(true); });
  // A kept game goes to IndexedDB with the settings' folder at once.
  game->session->onGameKept = persistNow;
  EM_ASM({
    if (Module.started) Module.started();
  });
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
