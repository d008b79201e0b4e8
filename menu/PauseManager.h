#pragma once
// The pause and game-over screen of a play scene: pause, resume, restart, the exit
// confirmation, and the short camera zoom before leaving. Publishes `paused` and `gameOver` for
// the rest of the game (its PauseState part).

#include <string>
#include <vector>

#include "engine/World.h"
#include "flight/PauseState.h"

class PlayerController;
class PlayerControllerAndroid;

class PauseManager : public PauseState {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr const char* kPauseTextTouch = "GAME PAUSED \n Tap \"Resume\" to unpause";
  static constexpr const char* kPauseTextDesktop = "GAME PAUSED \n \"ESC\" to resume";
  static constexpr const char* kExitQuestion = "Are you sure\n you want to Exit?";
  static constexpr const char* kGameOverText = "GAME OVER";
  static constexpr float kPlayingFieldOfView = 60.0f;
  static constexpr float kLeavingFieldOfView = 150.0f;

  Ref<SceneObject> restartButton;
  Ref<SceneObject> exitToMenuButton;
  Ref<SceneObject> exitYesButton;
  Ref<SceneObject> exitNoButton;
  Ref<SceneObject> restartYesButton;
  Ref<SceneObject> restartNoButton;
  Ref<SceneObject> resumeButton;
  Ref<SceneObject> pauseButton;
  Ref<TextLabel> centerText;
  Ref<SceneObject> CenterText;
  Ref<SceneObject> CanvasObject;
  // Replaced at the start step by the one on the "Player" object.
  Ref<PlayerControllerAndroid> playerControllerAndroid;
  // Seconds the leave transition lasts at time scale 1 (the scene sets it).
  float transitionDuration = 0.0f;
  Ref<Camera> mainCamera;
  // Turns on the back-quote key that hides and shows the play-screen overlay.
  bool developerMode = false;
  // Seconds (unscaled) after game over before Restart and Exit take input, so a press held from
  // play does not restart before the result is seen.
  float endControlsDelay = 1.0f;
  // Read-outs that only mean something while playing (the wave messages, the key hints): the
  // game-over layout hides them, so nothing stays over the result.
  std::vector<Ref<SceneObject>> playingOnly;

  void onStart() override;
  void onFrame() override;

  void pauseButtonFunction();
  void resumeButtonFunction();
  void restartButtonFunction();
  void restartYesButtonFunction();
  void restartNoButtonFunction();
  void exitButtonFunction();
  void exitYesButtonFunction();
  void exitNoButtonFunction();
  // The game-over layout; safe to run more than once for one game.
  void End();
  // Zooms the camera out, then loads the scene with this build index at time scale 0.
  Sequence transition(int Scene);

  bool isAndroid() const { return amAndroid; }
  bool leaving() const { return leaving_; }

 private:
  const char* pauseText() const;
  // The message after a confirmation's no button: the pause text, or "GAME OVER" after game over.
  const char* backText() const;
  void offerResume();
  void setControllerEnabled(bool on);
  static void show(const Ref<SceneObject>& control, bool visible);
  // Whether the end screen's buttons take presses.
  void setEndControlsLive(bool live);

  Ref<PlayerController> playerController;
  int currentScene = 0;
  bool currentlyGameOver = false;
  bool amAndroid = false;
  bool leaving_ = false;
  bool endShown_ = false;
  double endedAt_ = 0.0;
  bool endControlsLive_ = true;
};
