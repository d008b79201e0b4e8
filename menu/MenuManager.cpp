#include "menu/MenuManager.h"

#include <charconv>
#include <string>

#include "engine/Fields.h"
#include "menu/ControlsPage.h"
#include "menu/DisplayOptions.h"
#include "menu/StoredSettings.h"
#include "names/GameNames.h"

namespace {

constexpr int kCombatScene = scene_indices::Combat;
constexpr int kRaceScene = scene_indices::Race;
// The level select loads the modes its buttons name, at the same indices as the menu's mode
// buttons: counted from 2 they would be the race and the split screen.
constexpr int kLevelSelectCombatScene = kCombatScene;
constexpr int kLevelSelectRaceScene = kRaceScene;

void show(const Ref<SceneObject>& object) { object->setActive(true); }
void hide(const Ref<SceneObject>& object) { object->setActive(false); }
// For the parts a menu may go without (the extras).
void setShownIfThere(const Ref<SceneObject>& object, bool shown) {
  if (object) object->setActive(shown);
}

// The transition's progress grows with the scaled delta times the time scale, so it stands
// still at time scale 0.
float advance(World& world, float t, float duration) {
  return t + world.clock().deltaTime() * world.clock().timeScale / duration;
}

// Eases the given camera from the main camera's view towards the wide launch angle.
void zoomOut(World& world, Camera& camera, float rate) {
  camera.fieldOfView = math::lerp(world.mainCamera()->fieldOfView, StationMenu::kLaunchFieldOfView,
                                  world.clock().deltaTime() * rate);
}

TextLabel& labelOf(const Ref<SceneObject>& button) {
  return *button->getComponentInChildren<TextLabel>(/*includeInactive=*/true);
}

const char* vibrationText(bool enabled) { return enabled ? "Enabled" : "Disabled"; }

// Plain decimal, as short as reads back as the same float: 0.5 is "0.5", 1 is "1", and a tiny
// volume is "0.00001", never "1e-05".
std::string formatFloat(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace

// ---- what both menus share

void StationMenu::playButtonFunction() { startSequence(transition(levelSelect, false, false, true, 0)); }

void StationMenu::helpButtonFunction() {
  helpNow = true;
  startSequence(transition(help, false, false, false, 0));
}

void StationMenu::settingsButtonFunction() {
  settingsNow = true;
  startSequence(transition(settings, false, false, false, 0));
}

void StationMenu::combatSelect() {
  hide(combatButton);
  hide(raceButton);
  startSequence(transition(game, false, true, false, kCombatScene));
}

void StationMenu::raceSelect() {
  hide(combatButton);
  hide(raceButton);
  startSequence(transition(game, false, true, false, kRaceScene));
}

void StationMenu::resetNavigation() {
  helpNow = false;
  settingsNow = false;
  hide(combatButton);
  hide(raceButton);
}

void StationMenu::clearStations() {
  helpNow = false;
  hide(helpImg);
  settingsNow = false;
  hide(settingsText);
  hide(combatButton);
  hide(raceButton);
}

Sequence StationMenu::transition(glm::vec3 to, bool main, bool play, bool select, int scene) {
  hideForFlight();
  const glm::vec3 from = mainCamera->transform().position();
  float t = 0.0f;
  do {
    t = advance(world(), t, transitionDuration);
    mainCamera->transform().setPosition(math::lerp(from, to, t));
    // A launch only zooms: the camera stands at the launch station throughout.
    if (play) {
      zoomOut(world(), *mainCamera, kLaunchZoomRate);
      mainCamera->transform().setPosition(game);
    }
    co_await nextFrame();
  } while (t < 1.0f);
  endTransition(main, play, select, scene);
}

void StationMenu::endTransition(bool main, bool play, bool select, int scene) {
  if (helpNow) {
    show(leaderboard);
    combatHighScoreText->text = std::to_string(settings_keys::combatHighScore.read(world().settings()));
    raceHighScoreText->text = std::to_string(settings_keys::raceHighScore.read(world().settings()));
  }
  endPages();
  if (main) {
    showTitleMenu();
  } else if (select) {
    showLevelSelect();
  } else if (play) {
    hideForLaunch();
    world().loadScene(scene);
  } else {
    show(returnButton);
  }
}

void StationMenu::hideForFlight() {
  hide(playButton);
  hide(creditsButton);
  hide(settingsButton);
  hide(returnButton);
}

void StationMenu::showTitleMenu() {
  show(playButton);
  show(creditsButton);
  show(settingsButton);
}

void StationMenu::showLevelSelect() {
  show(combatButton);
  show(raceButton);
  show(returnButton);
}

void StationMenu::hideForLaunch() {
  hide(returnButton);
  hide(combatButton);
  hide(raceButton);
}

// ---- MenuManager

void MenuManager::onStart() {
  SettingsStore& store = world().settings();
  // A store the menu has never seen gets full volumes; every later start leaves them alone.
  const bool firstRun = settings_keys::setup.read(store) == 0;

  settings_keys::setup.write(store, 0);
  world().log().write("setup: " + std::to_string(settings_keys::setup.read(store)));

  hints = false;
  extrasNow = false;
  controlsNow = false;
  accessNow = false;
  setShownIfThere(extrasPage, false);
  setShownIfThere(accessPage, false);
  setShownIfThere(accessButton, false);
  setShownIfThere(controlsPage, false);
  setShownIfThere(touchControlsPage, false);
  setShownIfThere(controlsButton, false);
  setShownIfThere(displayOptions, false);
  resetNavigation();

  hide(explosionVibrateButton);
  hide(musicStatusButton);
  hide(sfxStatusButton);

  settings_keys::setup.write(store, 1);
  // A browser page has nothing to quit to: the title menu goes without the button.
  quitButton->setActive(quitButton->activeSelf() && world().device().quitOffered());

  const int vibrate = settings_keys::ExplosionVibrate.read(store);
  labelOf(explosionVibrateButton).text = vibrationText(vibrate == 0);
  explosionVibrateStatus = vibrate == 0;

  if (firstRun) settings_keys::storeFirstRunVolumes(store);
  // Positioned quietly: the start is not a change the player made.
  musicVolumeSlider->setValueWithoutNotify(settings_keys::musicVolume.read(store, 0.0f));
  sfxVolumeSlider->setValueWithoutNotify(settings_keys::sfxVolume.read(store, 0.0f));
}

void MenuManager::hintsButtonFunction() {
  hide(combatButton);
  hide(raceButton);
  hide(hintsButton);
  show(returnButton);
  show(helpImg);
  hints = true;
}

void MenuManager::returnButtonFunction() {
  // Out of the hints picture: back to the level select without moving.
  if (hints) {
    show(combatButton);
    show(raceButton);
    show(returnButton);
    show(hintsButton);
    hide(helpImg);
    hints = false;
    return;
  }
  // Out of the controls page: back to the settings page without moving.
  if (controlsNow) {
    closeControlsPage();
    showSettingsControls(true);
    return;
  }
  if (accessNow) {
    accessNow = false;
    setShownIfThere(accessPage, false);
    showSettingsControls(true);
    return;
  }
  hide(sfxStatusButton);
  hide(leaderboard);
  startSequence(transition(menu, true, false, false, 0));
  clearStations();
  hide(explosionVibrateButton);
  hide(musicStatusButton);
  hide(hintsButton);
  setShownIfThere(controlsButton, false);
  setShownIfThere(accessButton, false);
  setShownIfThere(displayOptions, false);
  extrasNow = false;
  setShownIfThere(extrasPage, false);
}

void MenuManager::controlsButtonFunction() {
  showSettingsControls(false);
  controlsNow = true;
  const bool touchOnly = world().device().touchOnly() && touchControlsPage;
  setShownIfThere(touchOnly ? touchControlsPage : controlsPage, true);
}

void MenuManager::accessButtonFunction() {
  showSettingsControls(false);
  accessNow = true;
  setShownIfThere(accessPage, true);
}

void MenuManager::closeControlsPage() {
  controlsNow = false;
  if (!controlsPage) return;
  if (Ref<ControlsPage> page = controlsPage->getComponent<ControlsPage>()) page->close();
  hide(controlsPage);
  setShownIfThere(touchControlsPage, false);
}

void MenuManager::showSettingsControls(bool shown) {
  // Vibration only means something where the touch combat scene exists.
  explosionVibrateButton->setActive(shown && world().canLoadScene(scene_names::MainAndroid));
  musicStatusButton->setActive(shown);
  sfxStatusButton->setActive(shown);
  setShownIfThere(controlsButton, shown);
  setShownIfThere(accessButton, shown);
  setShownIfThere(displayOptions, shown);
  if (shown && displayOptions)
    if (Ref<DisplayOptions> options = displayOptions->getComponent<DisplayOptions>()) options->layOut();
}

void MenuManager::extrasButtonFunction() {
  extrasNow = true;
  startSequence(transition(extras, false, false, false, 0));
}

void MenuManager::splitScreenSelect() { launchExtra(scene_indices::SplitScreen); }
void MenuManager::garageSelect() { launchExtra(scene_indices::Garage); }
void MenuManager::prototypeSelect() { launchExtra(scene_indices::Prototype); }

// As a mode is launched: the zoom from the launch station, then the scene.
void MenuManager::launchExtra(int scene) {
  extrasNow = false;
  setShownIfThere(extrasPage, false);
  startSequence(transition(game, false, true, false, scene));
}

void MenuManager::ExitApplication() { world().quit(); }

void MenuManager::hideForFlight() {
  StationMenu::hideForFlight();
  hide(hintsButton);
  hide(quitButton);
  hide(titleImage);
  setShownIfThere(extrasButton, false);
}

void MenuManager::endPages() {
  if (extrasNow) {
    setShownIfThere(extrasPage, true);
    const bool keys = !world().device().touchOnly();
    setShownIfThere(splitScreenButton, keys);
    setShownIfThere(prototypeButton, keys);
  }
  showSettingsControls(settingsNow);
}

void MenuManager::showTitleMenu() {
  StationMenu::showTitleMenu();
  quitButton->setActive(world().device().quitOffered());
  show(titleImage);
  setShownIfThere(extrasButton, true);
}

void MenuManager::showLevelSelect() {
  StationMenu::showLevelSelect();
  show(hintsButton);
}

void MenuManager::hideForLaunch() {
  StationMenu::hideForLaunch();
  hide(hintsButton);
}

void MenuManager::ChangeExplosionVibrate() {
  const bool wasEnabled = explosionVibrateStatus;
  explosionVibrateStatus = !wasEnabled;
  labelOf(explosionVibrateButton).text = vibrationText(!wasEnabled);
  SettingsStore& store = world().settings();
  settings_keys::ExplosionVibrate.write(store, wasEnabled ? 1 : 0);
  store.save();
}

void MenuManager::setMusicVolume() {
  SettingsStore& store = world().settings();
  settings_keys::musicVolume.write(store, musicVolumeSlider->value());
  world().findWithTag(tags::Music)->getComponent<AudioSource>()->volume =
      settings_keys::musicVolume.read(store, 0.0f);
  logVolumes();
}

void MenuManager::setSfxVolume() {
  settings_keys::sfxVolume.write(world().settings(), sfxVolumeSlider->value());
  logVolumes();
}

void MenuManager::logVolumes() {
  const SettingsStore& store = world().settings();
  Log& log = world().log();
  log.write("setup: " + std::to_string(settings_keys::setup.read(store)));
  log.write("music Volume: " + formatFloat(settings_keys::musicVolume.read(store, 0.0f)));
  log.write("sfx Volume: " + formatFloat(settings_keys::sfxVolume.read(store, 0.0f)));
}

// ---- MenuManagerAndroid

void MenuManagerAndroid::onStart() { resetNavigation(); }

void MenuManagerAndroid::returnButtonFunction() {
  startSequence(transition(menu, true, false, false, 0));
  hide(leaderboard);
  clearStations();
}

// The reduced page is only its text, and nothing is hidden away from it.
void MenuManagerAndroid::endPages() {
  if (settingsNow) show(settingsText);
}

// ---- LevelSelect

void LevelSelect::combatSelect() { startSequence(transition(kLevelSelectCombatScene)); }

void LevelSelect::raceSelect() { startSequence(transition(kLevelSelectRaceScene)); }

Sequence LevelSelect::transition(int Scene) {
  float t = 0.0f;
  do {
    zoomOut(world(), *mainCamera, kZoomRate);
    t = advance(world(), t, transitionDuration);
    co_await nextFrame();
  } while (t < 1.0f);
  // The loaded scene sets the time scale back to 1. A build without that scene keeps the menu
  // running rather than frozen.
  if (world().loadScene(Scene)) world().clock().timeScale = 0.0f;
}

void StationMenu::sceneFields(FieldTable& fields) {
  fields.value("transitionDuration", transitionDuration, kNotNegative)
      .required("playButton", playButton)
      .required("creditsButton", creditsButton)
      .required("settingsButton", settingsButton)
      .required("returnButton", returnButton)
      .required("settingsText", settingsText)
      .required("combatButton", combatButton)
      .required("raceButton", raceButton)
      .required("helpImg", helpImg)
      .required("mainCamera", mainCamera)
      .required("leaderboard", leaderboard)
      .required("combatHighScoreText", combatHighScoreText)
      .required("raceHighScoreText", raceHighScoreText);
}

void MenuManager::sceneFields(FieldTable& fields) {
  StationMenu::sceneFields(fields);
  fields.required("quitButton", quitButton)
      .required("titleImage", titleImage)
      .required("explosionVibrateButton", explosionVibrateButton)
      .required("musicStatusButton", musicStatusButton)
      .required("sfxStatusButton", sfxStatusButton)
      .required("musicVolumeSlider", musicVolumeSlider)
      .required("sfxVolumeSlider", sfxVolumeSlider)
      .required("hintsButton", hintsButton)
      // Shown and hidden only where the scene has them.
      .optional("extrasButton", extrasButton)
      .optional("extrasPage", extrasPage)
      .optional("controlsButton", controlsButton)
      .optional("controlsPage", controlsPage)
      .optional("touchControlsPage", touchControlsPage)
      .optional("splitScreenButton", splitScreenButton)
      .optional("prototypeButton", prototypeButton)
      .optional("displayOptions", displayOptions)
      .optional("accessButton", accessButton)
      .optional("accessPage", accessPage);
}

void LevelSelect::sceneFields(FieldTable& fields) {
  fields.value("transitionDuration", transitionDuration, kNotNegative).required("mainCamera", mainCamera);
}
