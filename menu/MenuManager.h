#pragma once
// The main menu: one scene in which the camera flies between stations (title menu, level select,
// help page with the high-score board, settings page, launch spot). Buttons start the flights;
// the end of each flight shows the new station's buttons.

#include "engine/World.h"

// The full menu, with the quit button, the hints picture and the settings page.
class MenuManager : public Behaviour {
 public:
  static constexpr float kLaunchFieldOfView = 150.0f;
  static constexpr float kLaunchZoomRate = 10.0f;

  Ref<SceneObject> playButton;
  Ref<SceneObject> creditsButton;
  Ref<SceneObject> settingsButton;
  Ref<SceneObject> returnButton;
  Ref<SceneObject> settingsText;
  Ref<SceneObject> quitButton;
  Ref<SceneObject> combatButton;
  Ref<SceneObject> raceButton;
  Ref<SceneObject> titleImage;
  Ref<SceneObject> helpImg;
  bool helpNow = false;
  bool settingsNow = false;
  Ref<Camera> mainCamera;

 private:
  glm::vec3 menu{-18.0f, 56.0f, -14.0f};
  glm::vec3 settings{18.0f, 56.0f, -14.0f};
  glm::vec3 help{0.0f, 56.0f, -59.0f};
  glm::vec3 game{0.0f, 56.0f, -14.0f};
  glm::vec3 levelSelect{0.0f, 56.0f, 26.0f};

 public:
  float transitionDuration = 0.0f;
  Ref<SceneObject> explosionVibrateButton;
  Ref<SceneObject> musicStatusButton;
  Ref<SceneObject> sfxStatusButton;

 private:
  bool explosionVibrateStatus = false;

 public:
  Ref<Slider> musicVolumeSlider;
  Ref<Slider> sfxVolumeSlider;
  Ref<SceneObject> leaderboard;
  Ref<TextLabel> combatHighScoreText;
  Ref<TextLabel> raceHighScoreText;
  Ref<SceneObject> hintsButton;
  bool hints = false;

  void onStart() override;

  void playButtonFunction();
  void helpButtonFunction();
  void settingsButtonFunction();
  void returnButtonFunction();
  void combatSelect();
  void raceSelect();
  void hintsButtonFunction();
  void ExitApplication();
  Sequence transition(glm::vec3 to, bool main, bool play, bool select, int scene);

  // The settings page.
  void ChangeExplosionVibrate();
  void setMusicVolume();
  void setSfxVolume();

 private:
  void endTransition(bool main, bool play, bool select, int scene);
  void logVolumes();
};

// The reduced twin: no quit button, title picture, hints or settings controls.
class MenuManagerAndroid : public Behaviour {
 public:
  Ref<SceneObject> playButton;
  Ref<SceneObject> creditsButton;
  Ref<SceneObject> settingsButton;
  Ref<SceneObject> returnButton;
  Ref<SceneObject> settingsText;
  Ref<SceneObject> combatButton;
  Ref<SceneObject> raceButton;
  Ref<SceneObject> leaderboard;
  Ref<TextLabel> combatHighScoreText;
  Ref<TextLabel> raceHighScoreText;
  Ref<SceneObject> helpImg;
  bool helpNow = false;
  bool settingsNow = false;
  Ref<Camera> mainCamera;

 private:
  glm::vec3 menu{-18.0f, 56.0f, -14.0f};
  glm::vec3 settings{18.0f, 56.0f, -14.0f};
  glm::vec3 help{0.0f, 56.0f, -59.0f};
  glm::vec3 game{0.0f, 56.0f, -14.0f};
  glm::vec3 levelSelect{0.0f, 56.0f, 26.0f};

 public:
  float transitionDuration = 0.0f;

  void onStart() override;

  void playButtonFunction();
  void helpButtonFunction();
  void settingsButtonFunction();
  void returnButtonFunction();
  void combatSelect();
  void raceSelect();
  Sequence transition(glm::vec3 to, bool main, bool play, bool select, int scene);

 private:
  void endTransition(bool main, bool play, bool select, int scene);
};

// Loads a mode's scene after a camera zoom, without camera travel. Its build lists the modes at
// indices 2 and 3.
class LevelSelect : public Behaviour {
 public:
  static constexpr float kZoomRate = 5.0f;

  float transitionDuration = 0.0f;
  Ref<Camera> mainCamera;

  void combatSelect();
  void raceSelect();
  Sequence transition(int Scene);
};
