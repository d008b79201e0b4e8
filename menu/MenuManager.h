#pragma once
// The main menu: one scene in which the camera flies between stations (title menu, level select,
// help page with the high-score board, settings page, launch spot). Buttons start the flights;
// the end of each flight shows the new station's buttons.

#include "engine/World.h"

// What both menus share: the stations, the buttons that fly between them, the flight itself and
// the help board. The full menu and its reduced twin differ only in the controls a flight hides
// and shows, which they give through the hooks below.
class StationMenu : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr float kLaunchFieldOfView = 150.0f;
  static constexpr float kLaunchZoomRate = 10.0f;

  Ref<SceneObject> playButton;
  Ref<SceneObject> creditsButton;
  Ref<SceneObject> settingsButton;
  Ref<SceneObject> returnButton;
  Ref<SceneObject> settingsText;
  Ref<SceneObject> combatButton;
  Ref<SceneObject> raceButton;
  Ref<SceneObject> helpImg;
  bool helpNow = false;
  bool settingsNow = false;
  Ref<Camera> mainCamera;
  float transitionDuration = 0.0f;
  Ref<SceneObject> leaderboard;
  Ref<TextLabel> combatHighScoreText;
  Ref<TextLabel> raceHighScoreText;

  void playButtonFunction();
  void helpButtonFunction();
  void settingsButtonFunction();
  void combatSelect();
  void raceSelect();
  Sequence transition(glm::vec3 to, bool main, bool play, bool select, int scene);

 protected:
  glm::vec3 menu{-18.0f, 56.0f, -14.0f};
  glm::vec3 settings{18.0f, 56.0f, -14.0f};
  glm::vec3 help{0.0f, 56.0f, -59.0f};
  glm::vec3 game{0.0f, 56.0f, -14.0f};
  glm::vec3 levelSelect{0.0f, 56.0f, 26.0f};

  // Start: no page is the target and the mode buttons wait for the level select.
  void resetNavigation();
  // Leaving a station for the title menu, once the flight has begun.
  void clearStations();

  // The first step of every flight hides the title-menu and return buttons.
  virtual void hideForFlight();
  // End of a flight: the pages of the station reached (the settings page's controls, the extras).
  virtual void endPages() = 0;
  // End layouts of the title menu and the level select, and the launch's last hide.
  virtual void showTitleMenu();
  virtual void showLevelSelect();
  virtual void hideForLaunch();

 private:
  void endTransition(bool main, bool play, bool select, int scene);
};

// The full menu, with the quit button, the hints picture and the settings page.
class MenuManager : public StationMenu {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<SceneObject> quitButton;
  Ref<SceneObject> titleImage;
  Ref<SceneObject> explosionVibrateButton;
  Ref<SceneObject> musicStatusButton;
  Ref<SceneObject> sfxStatusButton;
  Ref<Slider> musicVolumeSlider;
  Ref<Slider> sfxVolumeSlider;
  Ref<SceneObject> hintsButton;
  bool hints = false;
  // The extras: a title-menu button that flies to a station of its own, whose page launches the
  // side scenes (split screen, garage, prototype) as the mode buttons launch the modes.
  Ref<SceneObject> extrasButton;
  Ref<SceneObject> extrasPage;
  bool extrasNow = false;
  // The side scenes only keys can play (split screen, the key quiz): left off the extras page on a
  // touch-only device.
  Ref<SceneObject> splitScreenButton;
  Ref<SceneObject> prototypeButton;
  // The settings page's button to the controls page, which takes the page's place without a
  // camera flight (as the hints picture does); the return button leads back to the settings.
  Ref<SceneObject> controlsButton;
  Ref<SceneObject> controlsPage;
  // What the controls button shows on a touch-only device: the on-screen controls and the stick's
  // choice, in place of keys and pad buttons.
  Ref<SceneObject> touchControlsPage;
  bool controlsNow = false;
  // The display and comfort choices, shown with the settings page's other controls.
  Ref<SceneObject> displayOptions;
  // The settings page's button to the text size, colour and caption choices, which take the
  // page's place as the controls page does.
  Ref<SceneObject> accessButton;
  Ref<SceneObject> accessPage;
  bool accessNow = false;

  void onStart() override;

  void returnButtonFunction();
  void hintsButtonFunction();
  void ExitApplication();

  void extrasButtonFunction();
  void splitScreenSelect();
  void garageSelect();
  void prototypeSelect();
  void controlsButtonFunction();
  void accessButtonFunction();

  // The settings page.
  void ChangeExplosionVibrate();
  void setMusicVolume();
  void setSfxVolume();

 protected:
  void hideForFlight() override;
  void endPages() override;
  void showTitleMenu() override;
  void showLevelSelect() override;
  void hideForLaunch() override;

 private:
  void logVolumes();
  // The settings page's own controls (the vibration switch only where it means something).
  void showSettingsControls(bool shown);
  void closeControlsPage();
  void launchExtra(int scene);

  glm::vec3 extras{-18.0f, 56.0f, -40.0f};
  bool explosionVibrateStatus = false;
};

// The reduced twin: no quit button, title picture, hints or settings controls.
class MenuManagerAndroid : public StationMenu {
 public:
  void onStart() override;

  void returnButtonFunction();

 protected:
  void endPages() override;
};

// Loads a mode's scene after a camera zoom, without camera travel: combat or the race, the same
// scenes the menu's mode buttons load.
class LevelSelect : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr float kZoomRate = 5.0f;

  float transitionDuration = 0.0f;
  Ref<Camera> mainCamera;

  void combatSelect();
  void raceSelect();
  Sequence transition(int Scene);
};
