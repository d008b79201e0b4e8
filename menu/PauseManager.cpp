/*
 * Drives the pause and game-over layouts of a play scene by showing and hiding controls and by
 * switching the clock's time scale between 0 and 1. The start step lays out play and is run again
 * by each resume. Every frame, Escape is turned into pause or resume, and a raised `gameOver`,
 * which other code may set, is answered by laying out the end screen. The confirmed ways out start
 * the zoom sequence, which marks the screen as leaving so that Escape no longer acts, and loads
 * the next scene when the zoom is done.
 */
#include "menu/PauseManager.h"

#include "engine/Fields.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "names/GameNames.h"

void PauseManager::show(const Ref<SceneObject>& control, bool visible) { control->setActive(visible); }

// Changes only whether the two buttons take presses, not whether they show; a control without a
// Button component is passed over.
void PauseManager::setEndControlsLive(bool live) {
  endControlsLive_ = live;
  for (const Ref<SceneObject>* control : {&restartButton, &exitToMenuButton})
    if (Ref<Button> button = (*control)->getComponent<Button>()) button->interactable = live;
}

// The touch scene played with keys resumes on Escape as the desktop one does, and says so.
const char* PauseManager::pauseText() const {
  return amAndroid && !world().device().keyboardSeen() ? kPauseTextTouch : kPauseTextDesktop;
}

const char* PauseManager::backText() const { return gameOver ? kGameOverText : pauseText(); }

// After game over the resume button stays hidden.
void PauseManager::offerResume() {
  if (!gameOver) show(resumeButton, true);
}

// Relies on `amAndroid` and the matching controller reference, both of which the start step sets,
// so it must not run before them.
void PauseManager::setControllerEnabled(bool on) {
  if (amAndroid)
    playerControllerAndroid->enabled = on;
  else
    playerController->enabled = on;
}

// Also the playing layout that every resume returns to.
void PauseManager::onStart() {
  // The scene kind comes first because it decides which controller is looked up here and which one
  // setControllerEnabled switches.
  amAndroid = isTouchScene(world().activeSceneName());
  Ref<SceneObject> player = world().findWithTag(tags::Player);
  if (amAndroid)
    playerControllerAndroid = player->getComponent<PlayerControllerAndroid>();
  else
    playerController = player->getComponent<PlayerController>();

  show(CanvasObject, true);
  setControllerEnabled(true);

  show(resumeButton, false);
  show(restartButton, false);
  show(exitToMenuButton, false);
  show(exitNoButton, false);
  show(exitYesButton, false);
  show(restartYesButton, false);
  show(restartNoButton, false);
  show(pauseButton, true);

  paused = false;
  mainCamera->fieldOfView = kPlayingFieldOfView;

  currentScene = world().activeSceneIndex();
  // If this runs while `gameOver` is set, the next frame lays out the end screen again over the
  // playing layout.
  currentlyGameOver = false;
}

void PauseManager::onFrame() {
  Input& input = world().input();
  // Escape pauses and resumes on desktop only, and never at game over (resuming is withheld
  // there) or once the screen is leaving the scene.
  if (!amAndroid && !gameOver && !leaving_ && input.getKeyDown(Key::Escape)) {
    if (!paused)
      pauseButtonFunction();
    else
      resumeButtonFunction();
  }

  // Applied at the first frame after the game ends, even while the clock stands still.
  if (gameOver && !currentlyGameOver) {
    End();
    currentlyGameOver = true;
  }
  // Measured in unscaled time, since a finished game may hold the time scale at 0. With the
  // default delay of 1, a game that ended at 12.0 gets live buttons on the first frame at 13.0 or
  // later.
  if (endShown_ && !endControlsLive_ &&
      world().clock().unscaledTime() - endedAt_ >= static_cast<double>(endControlsDelay))
    setEndControlsLive(true);

  if (developerMode && input.getKeyDown(Key::BackQuote)) show(CanvasObject, !CanvasObject->activeSelf());
}

void PauseManager::pauseButtonFunction() {
  world().clock().timeScale = 0.0f;
  paused = true;
  centerText->text = pauseText();
  show(exitToMenuButton, true);
  show(restartButton, true);
  show(pauseButton, false);
  offerResume();
}

void PauseManager::resumeButtonFunction() {
  onStart();
  world().clock().timeScale = 1.0f;
  centerText->text = "";
}

// Reloads the running scene at once, with no question and no zoom. The time scale stays as it is,
// 0 after a pause, so the loaded scene has to raise it.
void PauseManager::restartButtonFunction() {
  show(exitToMenuButton, false);
  show(restartButton, false);
  show(resumeButton, false);
  world().loadScene(world().activeSceneIndex());
}

void PauseManager::restartYesButtonFunction() {
  // The zoom's progress is multiplied by the time scale, so at the 0 left by a pause the sequence
  // would never finish.
  world().clock().timeScale = 1.0f;
  startSequence(transition(currentScene));
}

void PauseManager::restartNoButtonFunction() {
  centerText->text = backText();
  show(exitToMenuButton, true);
  show(restartButton, true);
  show(restartNoButton, false);
  show(restartYesButton, false);
  offerResume();
}

void PauseManager::exitButtonFunction() {
  centerText->text = kExitQuestion;
  show(exitToMenuButton, false);
  show(restartButton, false);
  show(exitYesButton, true);
  show(exitNoButton, true);
  show(resumeButton, false);
}

void PauseManager::exitYesButtonFunction() {
  show(exitYesButton, false);
  show(exitNoButton, false);
  show(CenterText, false);
  // Needed before the sequence starts, for the same reason as in the confirmed restart.
  world().clock().timeScale = 1.0f;
  startSequence(transition(0));
}

void PauseManager::exitNoButtonFunction() {
  centerText->text = backText();
  show(exitNoButton, false);
  show(exitYesButton, false);
  show(exitToMenuButton, true);
  show(restartButton, true);
  offerResume();
}

// May be called directly or through the raised flag. A direct call is followed by a second one
// from the next frame, and `endShown_` keeps that one from restarting the button delay.
void PauseManager::End() {
  // The first time for this game: the buttons wait a moment before they take presses.
  if (!endShown_) {
    endShown_ = true;
    endedAt_ = world().clock().unscaledTime();
    setEndControlsLive(endControlsDelay <= 0.0f);
  }
  show(restartButton, true);
  show(exitToMenuButton, true);
  show(pauseButton, false);
  setControllerEnabled(false);
  gameOver = true;
  for (const Ref<SceneObject>& readOut : playingOnly) show(readOut, false);
}

// The body runs at least once, then once per frame until the progress reaches 1. With a duration
// of 0.5 and frames of 0.02 at scale 1, each frame adds 0.04, so it takes about 25 frames.
Sequence PauseManager::transition(int Scene) {
  leaving_ = true;
  show(CanvasObject, false);
  setControllerEnabled(false);
  float t = 0.0f;
  do {
    Clock& clock = world().clock();
    float delta = clock.deltaTime();
    // Moves a share of the remaining distance each frame, so the zoom slows as it nears the
    // target: at a delta of 0.02 the share is 0.1, taking 60 to 69 and then to 77.1.
    mainCamera->fieldOfView =
        math::lerp(world().mainCamera()->fieldOfView, kLeavingFieldOfView, delta * 5.0f);
    t += delta * clock.timeScale / transitionDuration;
    co_await nextFrame();
  } while (t < 1.0f);
  world().clock().timeScale = 0.0f;
  world().loadScene(Scene);
}

void PauseManager::sceneFields(FieldTable& fields) {
  // The leave transition divides by it.
  fields.value("transitionDuration", transitionDuration, ValueRange{0.01, 60.0})
      .required("restartButton", restartButton)
      .required("exitToMenuButton", exitToMenuButton)
      .required("exitYesButton", exitYesButton)
      .required("exitNoButton", exitNoButton)
      .required("restartYesButton", restartYesButton)
      .required("restartNoButton", restartNoButton)
      .required("resumeButton", resumeButton)
      .required("pauseButton", pauseButton)
      .required("centerText", centerText)
      .required("CenterText", CenterText)
      .required("CanvasObject", CanvasObject)
      .required("mainCamera", mainCamera);
}
