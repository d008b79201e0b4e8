#include "scenes/MenuScenes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "combat/Billboard.h"
#include "combat/ShootingController.h"
#include "engine/PortableMath.h"
#include "flight/AmbientMotion.h"
#include "flight/PlayerController.h"
#include "flight/ShipTilt.h"
#include "gravity/FauxGravity.h"
#include "menu/AccessOptions.h"
#include "menu/ControlsPage.h"
#include "menu/DisplayOptions.h"
#include "menu/Garage.h"
#include "menu/MenuManager.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "names/GameNames.h"
#include "names/Icons.h"
#include "prototypes/KeyQuiz.h"
#include "scenes/Common.h"
#include "scenes/KeyHints.h"
#include "scenes/MenuView.h"
#include "scenes/ReplayListButton.h"
#include "scenes/SliderReadout.h"
#include "scenes/StackedPanel.h"
#include "scenes/StoredBestText.h"
#include "scenes/Templates.h"
#include "scenes/WatchBestNote.h"

using namespace scenes;

namespace {

constexpr Colour kModeOrange{0.75f, 0.38f, 0.1f, 0.92f};

// A fixed camera for the menu and the garage.
Camera& standingCamera(World& world, glm::vec3 position, glm::vec3 eulerDegrees) {
  SceneObject& object = world.createObject("mainCamera");
  object.setTag(tags::MainCamera);
  object.transform().setPosition(position);
  object.transform().setEulerAngles(eulerDegrees);
  return object.addComponent<Camera>();
}

// ---------------------------------------------------------------- Home

// Seconds of a camera flight between two menu stations.
// The title-menu station, where the camera starts. The camera keeps one look at every station,
// nearly level and away from the sun, so from the view behind it the planet's lit side and its
// curve fill the lower part of the screen at the title and stay in sight at every other station.
constexpr glm::vec3 kTitleStation{-18.0f, 56.0f, -14.0f};
constexpr glm::vec3 kMenuCameraAngles{10.0f, 240.0f, 0.0f};
// The view: back along the camera's axis and a little under it.
constexpr glm::vec3 kMenuViewOffset{0.0f, -20.0f, -90.0f};
// The display craft: on the near side of the planet from the title's view, crossing it beside the
// menu's buttons from the first second, and the other stations' views later in its lap.
constexpr glm::vec3 kAttractStart{0.43f, 0.87f, -0.25f};
constexpr glm::vec3 kAttractHeading{-0.4f, 0.43f, 0.81f};
// The menu's own music plays at the stored volume, full before one is stored.

// Layout: the title menu's column under the title, the back button in the lower left corner,
// the mode buttons side by side, the pages on panels above the middle.
constexpr glm::vec2 kMenuButtonSize{460.0f, 150.0f};
// The first row's middle, down from the top edge: the column hangs under the logo on every screen.
constexpr float kMenuColumnTop = -310.0f;
constexpr float kMenuRowStep = -162.0f;
constexpr glm::vec2 kReturnPlace{190.0f, 100.0f};
constexpr glm::vec2 kReturnSize{300.0f, 150.0f};
// The level select's cards: the mode's name on a coloured band, what it is, its best score.
constexpr glm::vec2 kModeCardSize{560.0f, 540.0f};
constexpr float kModeColumn = 320.0f;
constexpr float kModeRow = 160.0f;
constexpr float kCardInset = 14.0f;
constexpr float kCardBandHeight = 100.0f;
// Under the band, a picture of the mode as it plays (the front end takes it from the mode's own
// scene; see app/frontend/ModePictures).
constexpr glm::vec2 kCardPictureSize{532.0f, 230.0f};
constexpr Colour kCardFace{0.06f, 0.09f, 0.2f, 0.94f};
constexpr glm::vec2 kHintsButtonPlace{0.0f, -190.0f};
// The display craft beside the title menu: the game's craft, as big as a hand, white with its
// orange trim as it flies.
constexpr float kShowcaseScale = 1.2f;
constexpr Colour kShowcaseColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec3 kShowcasePropeller{0.0f, 0.0f, 1.05f};

// The logo in the top left corner: the game's mark (the planet with a craft on its orbit, drawn
// as shapes), the name beside it in the display face, a line under the name.
constexpr glm::vec2 kTitleSize{1000.0f, 200.0f};
constexpr glm::vec2 kTitlePlace{120.0f + kTitleSize.x / 2.0f, -108.0f};
constexpr float kTitleMark = 150.0f;
constexpr float kTitleFontSize = 120.0f;
// The settings page in two columns: the volumes and the vibration switch on the left, the
// display and comfort switches and the way to the controls page on the right.
constexpr float kVolumeColumn = -440.0f;
constexpr glm::vec2 kSettingsVolumeSize{800.0f, 150.0f};
constexpr glm::vec2 kVolumeSliderSize{380.0f, 150.0f};
constexpr float kMasterRow = 350.0f;
constexpr float kMusicRow = 190.0f;
constexpr float kEffectsRow = 30.0f;
constexpr float kVibrateRow = -200.0f;
constexpr float kSettingsTitleRow = 475.0f;
constexpr float kOptionColumn = 470.0f;
constexpr float kOptionRowStep = -155.0f;
constexpr glm::vec2 kOptionButtonSize{320.0f, 150.0f};
constexpr float kOptionsPanelFoot = -350.0f;
constexpr float kOptionsPanelMargin = 25.0f;

// The title menu's column down the left, under the logo, leaving the right of the screen to the
// display craft.
constexpr glm::vec2 kMenuColumnAnchor = anchor::topLeft;
constexpr float kMenuColumnX = 120.0f + kMenuButtonSize.x / 2.0f;

glm::vec2 titleMenuPlace(int index) {
  return {kMenuColumnX, kMenuColumnTop + kMenuRowStep * static_cast<float>(index)};
}

// The display craft circling the planet over the menu: constant speed, banking with the keys.
void attractCraft(World& world) {
  CraftLook look;
  look.name = "MenuCraft";
  look.tag = tags::Untagged;
  look.camera = false;
  Craft craft = buildCraft(world, kAttractStart, kAttractHeading, look);
  // Larger than a flying craft, so it reads as the game's own from the menu's distance.
  const TuningSection tuning = world.tuning().section("menu", "attractCraft");
  craft.body->transform().localScale = glm::vec3(tuning.get<float>("scale", kNotNegative));
  auto& pilot = tuning.apply(craft.root->addComponent<PlayerControllerMenu>());
  pilot.nightLight = craft.light();
  craft.body->addComponent<ShipTilt>().menu = true;
}

// The help page's board with the two high scores.
void leaderboard(World& world, SceneObject& ui, StationMenu& menu) {
  SceneObject& board = panel(world, ui, "leaderboard", {0.0f, 60.0f}, {820.0f, 660.0f});
  label(world, board, "leaderboardTitle", anchor::top, {0.0f, -70.0f}, {780.0f, 90.0f}, "HIGH SCORES", 64.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  auto row = [&](const std::string& mode, const std::string& key, float y) {
    label(world, board, key + "Caption", anchor::middle, {-170.0f, y}, {360.0f, 80.0f}, mode, 50.0f,
          TextAlign::Left);
    return Ref<TextLabel>(label(world, board, key + "Text", anchor::middle, {200.0f, y}, {300.0f, 80.0f}, "0",
                                56.0f, TextAlign::Right, palette::gold));
  };
  menu.combatHighScoreText = row("Combat", "combatHighScore", 120.0f);
  menu.raceHighScoreText = row("Race", "raceHighScore", 0.0f);
  // The best game kept of each mode, played back by the window (a kept game is a replay).
  World* host = &world;
  button(world, board, "watchBestCombatButton", anchor::middle, {-200.0f, -200.0f}, {370.0f, 150.0f},
         "Watch best combat", [host] { host->askToWatchBest("combat"); });
  button(world, board, "watchBestRaceButton", anchor::middle, {200.0f, -200.0f}, {370.0f, 150.0f},
         "Watch best race", [host] { host->askToWatchBest("race"); });
  Ref<TextLabel> note(
      label(world, board, "watchBestNote", anchor::middle, {0.0f, -88.0f}, {780.0f, 60.0f}, "", 38.0f));
  board.addComponent<WatchBestNote>().label = note;
  // Every kept game, where the page beside the game can list them.
  Button& all = button(world, board, "replayListButton", anchor::bottom, {0.0f, 95.0f}, {560.0f, 120.0f},
                       "All replays and files", [host] { host->device().askForReplayList(); });
  board.addComponent<ReplayListButton>().button = Ref<SceneObject>(all.object());
  menu.leaderboard = Ref<SceneObject>(board);
  board.setActive(false);
}

// A mode's button on the level select, as a card: its name, what it is, and the best score stored.
SceneObject& modeCard(World& world, SceneObject& ui, const std::string& name, float x, const char* caption,
                      const char* about, const char* bestKey, const char* picture,
                      std::function<void()> onClick) {
  SceneObject& card = widget(world, ui, name, anchor::middle, {x, kModeRow}, kModeCardSize);
  auto& face = card.addComponent<Image>();
  face.colour = kCardFace;
  face.rounded = true;
  card.addComponent<Button>().addOnClick(std::move(onClick));
  const glm::vec2 bandSize{kModeCardSize.x - 2.0f * kCardInset, kCardBandHeight};
  Image& band = image(world, card, name + "Band", anchor::top, {0.0f, -kCardInset - bandSize.y / 2.0f},
                      bandSize, kModeOrange, "", true);
  label(world, band.object(), name + "Text", anchor::middle, {0.0f, 0.0f}, bandSize, caption, 72.0f).display =
      true;
  image(world, card, name + "Picture", anchor::top,
        {0.0f, -kCardInset - kCardBandHeight - 8.0f - kCardPictureSize.y / 2.0f}, kCardPictureSize,
        palette::white, picture);
  label(world, card, name + "About", anchor::bottom, {0.0f, 120.0f}, {520.0f, 80.0f}, about, 30.0f);
  auto& best = card.addComponent<StoredBestText>();
  best.key = bestKey;
  best.label = Ref<TextLabel>(label(world, card, name + "Best", anchor::bottom, {0.0f, 45.0f},
                                    {500.0f, 60.0f}, "", 44.0f, TextAlign::Centre, palette::gold));
  return card;
}

// The stations' controls, the title menu showing.
void stationControls(World& world, SceneObject& ui, MenuManager& menu) {
  auto place = [&](Ref<SceneObject>& field, const char* name, glm::vec2 anchorPoint, glm::vec2 at,
                   glm::vec2 size, const char* caption, void (MenuManager::*operation)(), Colour colour) {
    field = Ref<SceneObject>(
        button(world, ui, name, anchorPoint, at, size, caption, call(menu, operation), colour).object());
  };
  place(menu.playButton, "playButton", kMenuColumnAnchor, titleMenuPlace(0), kMenuButtonSize, "Play",
        &MenuManager::playButtonFunction, palette::menuBlue);
  // The help page with the high-score board.
  place(menu.creditsButton, "creditsButton", kMenuColumnAnchor, titleMenuPlace(1), kMenuButtonSize,
        "High Scores", &MenuManager::helpButtonFunction, palette::menuBlue);
  place(menu.settingsButton, "settingsButton", kMenuColumnAnchor, titleMenuPlace(2), kMenuButtonSize,
        "Settings", &MenuManager::settingsButtonFunction, palette::menuBlue);
  place(menu.returnButton, "returnButton", anchor::bottomLeft, kReturnPlace, kReturnSize, "Back",
        &MenuManager::returnButtonFunction, palette::backGrey);
  menu.combatButton = Ref<SceneObject>(modeCard(
      world, ui, "combatButton", -kModeColumn, "Combat", "Shoot the enemy planes down and capture the zones",
      "combatHighScore", "picture_1", call(menu, &MenuManager::combatSelect)));
  menu.raceButton = Ref<SceneObject>(modeCard(
      world, ui, "raceButton", kModeColumn, "Race", "Fly through the targets before the clock runs out",
      "raceHighScore", "picture_2", call(menu, &MenuManager::raceSelect)));
  world.ui().bind(*menu.returnButton, UiAction::Back);
  // Whatever a page changed is stored for good when it closes.
  menu.returnButton->getComponent<Button>()->addOnClick([&world] { world.settings().save(); });
  menu.returnButton->setActive(false);

  // The full menu never shows this text; its settings page has the controls.
  SceneObject& settings = panel(world, ui, "settingsText", {0.0f, 60.0f}, {1000.0f, 460.0f});
  label(world, settings, "settingsCaption", anchor::middle, {0.0f, 0.0f}, {960.0f, 420.0f}, "SETTINGS",
        48.0f);
  menu.settingsText = Ref<SceneObject>(settings);
  settings.setActive(false);

  leaderboard(world, ui, menu);
  world.tuning().section("menu", "title").section("menu").apply(menu);
}

// One volume row of the settings page: a panel with its caption, its slider (tall enough for a
// finger) and the volume in percent.
SceneObject& volumeRow(World& world, SceneObject& ui, const std::string& name, const char* caption, float y,
                       Ref<Slider>& slider, const std::string& sliderName, std::function<void()> onChange) {
  SceneObject& row = panel(world, ui, name, {kVolumeColumn, y}, kSettingsVolumeSize);
  label(world, row, name + "Caption", anchor::left, {120.0f, 0.0f}, {220.0f, 80.0f}, caption, 46.0f);
  Slider& control = scenes::slider(world, row, sliderName, anchor::middle, {40.0f, 0.0f}, kVolumeSliderSize,
                                   std::move(onChange));
  // Stored for good as soon as it is let go, not at the next scene load.
  control.onRelease.push_back([&world](float) { world.settings().save(); });
  slider = Ref<Slider>(control);
  auto& readout = row.addComponent<SliderReadout>();
  readout.slider = slider;
  readout.label = Ref<TextLabel>(label(world, row, sliderName + "Percent", anchor::right, {-75.0f, 0.0f},
                                       {130.0f, 80.0f}, "", 44.0f, TextAlign::Right, palette::gold));
  return row;
}

// The full menu's extras: quit, the title picture, the hints button and the settings page.
void fullMenuControls(World& world, SceneObject& ui, MenuManager& menu) {
  menu.quitButton =
      Ref<SceneObject>(button(world, ui, "quitButton", kMenuColumnAnchor, titleMenuPlace(4), kMenuButtonSize,
                              "Quit", call(menu, &MenuManager::ExitApplication), palette::backGrey)
                           .object());
  // The logo's holder draws nothing itself; it shows and hides the parts.
  SceneObject& logo = widget(world, ui, "titleImage", anchor::topLeft, kTitlePlace, kTitleSize);
  image(world, logo, "titleMark", anchor::left, {kTitleMark / 2.0f, 25.0f}, glm::vec2(kTitleMark),
        palette::white, "logo_mark");
  const float wordWidth = kTitleSize.x - kTitleMark - 30.0f;
  const float wordX = kTitleMark + 30.0f + wordWidth / 2.0f;
  label(world, logo, "titleText", anchor::left, {wordX, 30.0f}, {wordWidth, 140.0f}, "SKYSHELL",
        kTitleFontSize, TextAlign::Left, palette::gold)
      .display = true;
  label(world, logo, "titleLine", anchor::left, {kTitleSize.x / 2.0f, -70.0f}, {kTitleSize.x, 45.0f},
        "Fly round the planet: fight, race, beat your best", 30.0f, TextAlign::Left, palette::white);
  menu.titleImage = Ref<SceneObject>(logo);

  menu.hintsButton =
      Ref<SceneObject>(button(world, ui, "hintsButton", anchor::middle, kHintsButtonPlace, {360.0f, 150.0f},
                              "Hints", call(menu, &MenuManager::hintsButtonFunction))
                           .object());
  menu.hintsButton->setActive(false);

  // The settings page: a row for each volume with its slider, and the vibration switch.
  SceneObject& music = volumeRow(world, ui, "musicStatusButton", "Music", kMusicRow, menu.musicVolumeSlider,
                                 "musicVolumeSlider", call(menu, &MenuManager::setMusicVolume));
  label(world, music, "settingsTitle", anchor::top,
        {0.0f, kSettingsTitleRow - kMusicRow - kSettingsVolumeSize.y / 2.0f}, {800.0f, 90.0f}, "SETTINGS",
        64.0f, TextAlign::Centre, palette::gold)
      .display = true;
  SceneObject& effects = volumeRow(world, ui, "sfxStatusButton", "Effects", kEffectsRow, menu.sfxVolumeSlider,
                                   "sfxVolumeSlider", call(menu, &MenuManager::setSfxVolume));
  // The button's caption child is the label the vibration switch writes "Enabled" or "Disabled" to.
  SceneObject& vibrate =
      button(world, ui, "explosionVibrateButton", anchor::middle, {kVolumeColumn, kVibrateRow},
             {560.0f, 150.0f}, "Enabled", call(menu, &MenuManager::ChangeExplosionVibrate))
          .object();
  label(world, vibrate, "explosionVibrateCaption", anchor::top, {0.0f, 35.0f}, {560.0f, 50.0f},
        "Vibrate on explosions", 34.0f);
  menu.musicStatusButton = Ref<SceneObject>(music);
  menu.sfxStatusButton = Ref<SceneObject>(effects);
  menu.explosionVibrateButton = Ref<SceneObject>(vibrate);
}

// The display and comfort choices: the master volume over the other two, and a switch a row in
// the right column. Held by a point at the canvas's middle, so its parts place as the page's others.
void displayOptions(World& world, SceneObject& ui, MenuManager& menu) {
  SceneObject& holder = widget(world, ui, "displayOptions", anchor::middle, {0.0f, 0.0f}, {0.0f, 0.0f});
  auto& options = holder.addComponent<DisplayOptions>();
  volumeRow(world, holder, "masterVolumeRow", "Master", kMasterRow, options.masterVolumeSlider,
            "masterVolumeSlider", call(options, &DisplayOptions::setMasterVolume));
  // The page's first choice, though the switches' panel beside it starts a little higher.
  options.masterVolumeSlider->object().addComponent<FocusFirst>();
  struct Switch {
    const char* name;
    const char* caption;
    Ref<TextLabel> DisplayOptions::*text;
    void (DisplayOptions::*operation)();
    bool windowOnly;
  };
  const Switch switches[] = {
      {"fullscreenButton", "Display", &DisplayOptions::fullscreenText,
       &DisplayOptions::fullscreenButtonFunction, true},
      {"vsyncButton", "V-sync", &DisplayOptions::vsyncText, &DisplayOptions::vsyncButtonFunction, true},
      {"frameTimesButton", "Frame times", &DisplayOptions::frameTimesText,
       &DisplayOptions::frameTimesButtonFunction, false},
      {"shakeButton", "Camera shake", &DisplayOptions::shakeText, &DisplayOptions::shakeButtonFunction,
       false},
      {"muteInactiveButton", "Mute when inactive", &DisplayOptions::muteInactiveText,
       &DisplayOptions::muteInactiveButtonFunction, false},
  };
  // The switches on a panel of their own, a caption and a button a row, with a margin above the
  // first and below the last; the panel's foot stays clear of the page buttons under it.
  const float rowsHeight = -kOptionRowStep * static_cast<float>(std::size(switches));
  const glm::vec2 boardSize{880.0f, rowsHeight + 2.0f * kOptionsPanelMargin};
  const glm::vec2 middle{kOptionColumn, kOptionsPanelFoot + boardSize.y / 2.0f};
  SceneObject& board = panel(world, holder, "displayOptionsPanel", middle, boardSize);
  options.rowsPanel = board.getComponent<RectTransform>();
  options.rowHeight = -kOptionRowStep;
  float y = boardSize.y / 2.0f - kOptionsPanelMargin + kOptionRowStep / 2.0f;
  for (const Switch& option : switches) {
    SceneObject& row = widget(world, board, std::string(option.name) + "Row", anchor::middle, {0.0f, y},
                              {880.0f, kOptionButtonSize.y});
    label(world, row, std::string(option.name) + "Caption", anchor::middle, {-170.0f, 0.0f}, {460.0f, 100.0f},
          option.caption, 40.0f, TextAlign::Left);
    Button& flip = button(world, row, option.name, anchor::middle, {240.0f, 0.0f}, kOptionButtonSize, "",
                          call(options, option.operation));
    options.*option.text = Ref<TextLabel>(*flip.object().getComponentInChildren<TextLabel>());
    options.rows.push_back({row.getComponent<RectTransform>(), option.windowOnly});
    y += kOptionRowStep;
  }
  menu.displayOptions = Ref<SceneObject>(holder);
  holder.setActive(false);
}

// The controls page, beside the corner's back button: player one's actions in two rows of four,
// each with its key and its pad button under its caption; split screen's second player's keys in
// a row of six (that player's pad is the second pad, working as the first does); the reset in the
// top corner.
constexpr glm::vec2 kControlsButtonPlace{kOptionColumn - 230.0f, -440.0f};
constexpr glm::vec2 kAccessButtonPlace{kOptionColumn + 230.0f, -440.0f};
constexpr glm::vec2 kPageButtonSize{420.0f, 150.0f};
constexpr glm::vec2 kControlsPagePlace{170.0f, 0.0f};
constexpr glm::vec2 kControlsPageSize{1540.0f, 1020.0f};
constexpr glm::vec2 kControlsChoiceSize{170.0f, 150.0f};
constexpr float kChoiceFontSize = 36.0f;
// Rows from the page's top: player one's actions four to a row, then player two's in one row;
// captions stand over the buttons.
constexpr float kPlayerOneFirstRow = -320.0f;
constexpr float kPlayerOneRowStep = 215.0f;
constexpr float kPlayerTwoBelowPlayerOne = 65.0f;
constexpr int kPlayerOneColumns = 4;
float playerOneRow(int row) { return kPlayerOneFirstRow - kPlayerOneRowStep * static_cast<float>(row); }
int playerOneRows() {
  int count = 0;
  for (const ControlInfo& info : controlTable()) count += info.player == 0 ? 1 : 0;
  return (count + kPlayerOneColumns - 1) / kPlayerOneColumns;
}
constexpr float kCaptionOverButtons = 110.0f;
constexpr float kPlayerOneStep = 380.0f;
constexpr float kPlayerTwoStep = 250.0f;

void controlsPage(World& world, SceneObject& ui, MenuManager& menu) {
  menu.controlsButton =
      Ref<SceneObject>(button(world, ui, "controlsButton", anchor::middle, kControlsButtonPlace,
                              kPageButtonSize, "Controls", call(menu, &MenuManager::controlsButtonFunction))
                           .object());
  menu.controlsButton->setActive(false);

  SceneObject& page = panel(world, ui, "controlsPage", kControlsPagePlace, kControlsPageSize);
  auto& choices = page.addComponent<ControlsPage>();
  label(world, page, "controlsTitle", anchor::top, {-200.0f, -55.0f}, {600.0f, 80.0f}, "CONTROLS", 60.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  button(world, page, "resetControlsButton", anchor::topRight, {-190.0f, -95.0f}, {340.0f, 150.0f},
         "Reset to defaults", call(choices, &ControlsPage::resetButtonFunction), palette::backGrey);
  const float playerTwoRow = playerOneRow(playerOneRows() - 1) - kPlayerOneRowStep - kPlayerTwoBelowPlayerOne;
  label(world, page, "playerOneCaption", anchor::topLeft, {370.0f, -140.0f}, {700.0f, 50.0f},
        "Player one: key and pad button", 34.0f, TextAlign::Left);
  label(world, page, "playerTwoCaption", anchor::topLeft, {370.0f, playerTwoRow + 165.0f}, {700.0f, 50.0f},
        "Split screen, player two: key", 34.0f, TextAlign::Left);

  auto choice = [&](const std::string& name, glm::vec2 at, void (ControlsPage::*choose)(Control),
                    Control control) {
    Button& pressed =
        button(world, page, name, anchor::top, at, kControlsChoiceSize, "",
               [target = Ref<ControlsPage>(choices), choose, control] { ((*target).*choose)(control); });
    TextLabel& text = *pressed.object().getComponentInChildren<TextLabel>();
    text.fontSize = kChoiceFontSize;
    return Ref<TextLabel>(text);
  };
  int placed[2] = {0, 0};
  for (int i = 0; i < kControlCount; ++i) {
    const Control control = static_cast<Control>(i);
    const ControlInfo& info = controlInfo(control);
    const int n = placed[info.player]++;
    const std::string name = std::string(info.player == 0 ? "bind" : "bindTwo") + info.name;
    // Player one's cells hold two buttons, player two's one.
    const float x = info.player == 0 ? kPlayerOneStep * (static_cast<float>(n % kPlayerOneColumns) - 1.5f)
                                     : kPlayerTwoStep * (static_cast<float>(n) - 2.5f);
    const float y = info.player == 0 ? playerOneRow(n / kPlayerOneColumns) : playerTwoRow;
    const float keyX = info.player == 0 ? x - 95.0f : x;
    label(world, page, name + "Caption", anchor::top, {x, y + kCaptionOverButtons},
          {info.player == 0 ? 360.0f : 240.0f, 50.0f}, info.caption, 34.0f);
    ControlsPage::Row row;
    row.control = control;
    row.keyText = choice(name + "Key", {keyX, y}, &ControlsPage::chooseKey, control);
    if (info.pad)
      row.padText = choice(name + "Pad", {x + 95.0f, y}, &ControlsPage::choosePad, control);
    else if (info.player == 0)  // the stick steers and speeds up
      row.padText = Ref<TextLabel>(label(world, page, name + "Pad", anchor::top, {x + 95.0f, y},
                                         kControlsChoiceSize, "", kChoiceFontSize));
    choices.rows.push_back(row);
  }
  menu.controlsPage = Ref<SceneObject>(page);
  page.setActive(false);
}

// The controls page of a touch-only device: a small picture of the play screen with its stick
// and buttons where a game puts them, and what each does beside it.
constexpr glm::vec2 kTouchScreenPicture{800.0f, 450.0f};  // the 1920 x 1080 canvas at 5/12
constexpr float kPictureScale = kTouchScreenPicture.x / 1920.0f;
constexpr glm::vec2 kTouchPicturePlace{-330.0f, -10.0f};
constexpr float kTouchLegendColumn = 440.0f;
constexpr float kTouchLegendTop = 250.0f;
constexpr float kTouchLegendStep = -120.0f;
constexpr float kTouchStickRow = -390.0f;

// A small picture of the play screen with its stick and buttons where a game puts them, each
// wearing its icon; names start with `prefix`.
SceneObject& touchScreenPicture(World& world, SceneObject& parent, const std::string& prefix,
                                glm::vec2 place) {
  Image& screen = image(world, parent, prefix + "ScreenPicture", anchor::middle, place, kTouchScreenPicture,
                        {0.02f, 0.03f, 0.08f, 0.95f}, "", true);
  // Each control as a game places it (anchored at the screen's corners, sizes to scale).
  // The buttons wear their icons (too small here for their words, which the legends give); the
  // stick its word.
  struct Shown {
    const char* name;
    char32_t icon;  // 0: the word instead
    glm::vec2 corner;
    glm::vec2 place;  // the control's centre from that corner, in canvas units
    float size;
    Colour colour;
  };
  const Colour stick{1.0f, 1.0f, 1.0f, 0.3f}, fire{0.95f, 0.25f, 0.2f, 0.9f}, boost{0.2f, 0.55f, 1.0f, 0.9f},
      flip{0.3f, 0.8f, 0.4f, 0.9f}, mini{0.85f, 0.55f, 0.15f, 0.9f};
  const Shown controls[] = {
      {"StickPicture", 0, anchor::bottomLeft, {280.0f, 280.0f}, 340.0f, stick},
      {"FirePicture", icons::crosshairs, anchor::bottomRight, {-220.0f, 210.0f}, 230.0f, fire},
      {"BoostPicture", icons::bolt, anchor::bottomRight, {-450.0f, 150.0f}, 160.0f, boost},
      {"FlipPicture", icons::undo, anchor::bottomRight, {-220.0f, 460.0f}, 160.0f, flip},
      {"MiniPicture", icons::ellipsis, anchor::bottomRight, {-450.0f, 400.0f}, 150.0f, mini},
      {"PausePicture", icons::pause, anchor::topRight, {-100.0f, -100.0f}, 150.0f, palette::backGrey},
  };
  for (const Shown& control : controls) {
    const float size = control.size * kPictureScale;
    Image& face = image(world, screen.object(), prefix + control.name, control.corner,
                        control.place * kPictureScale, {size, size}, control.colour, "", true);
    if (control.icon) {
      controlFace(world, face.object(), prefix + control.name, size, control.icon, "");
      continue;
    }
    // The word's box keeps inside the round face, so a larger text size stays on it.
    label(world, face.object(), prefix + control.name + "Word", anchor::middle, {0.0f, 0.0f},
          {size * 0.8f, size * 0.5f}, "STICK", std::max(16.0f, size * 0.28f));
  }
  return screen.object();
}

// The hints: a picture of the controls with a word for each, the touch screen's and the keys',
// and a line for each mode.
void hintsPicture(World& world, SceneObject& ui, MenuManager& menu) {
  SceneObject& help = panel(world, ui, "helpImg", {0.0f, 40.0f}, {1500.0f, 780.0f});
  label(world, help, "hintsTitle", anchor::top, {0.0f, -55.0f}, {600.0f, 80.0f}, "HINTS", 60.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  touchScreenPicture(world, help, "hints", {-320.0f, 60.0f});
  // The keys down the right: a cap, then what it does.
  struct Key {
    const char* cap;  // a letter draws as a key cap picture, a word on a plain key
    const char* does;
  };
  const Key keys[] = {{"W", "Faster"}, {"A  D", "Steer"}, {"Shift", "Boost"},
                      {"F", "Flip"},   {"Space", "Fire"}, {"Esc", "Pause"}};
  float y = 240.0f;
  int row = 0;
  for (const Key& key : keys) {
    const std::string name = "hintsKey" + std::to_string(row++);
    const std::string cap = key.cap;
    if (cap.size() == 1) {
      image(world, help, name, anchor::middle, {260.0f, y}, {76.0f, 76.0f}, palette::white, "key_" + cap);
    } else if (cap == "A  D") {
      image(world, help, name, anchor::middle, {218.0f, y}, {76.0f, 76.0f}, palette::white, "key_A");
      image(world, help, name + "b", anchor::middle, {302.0f, y}, {76.0f, 76.0f}, palette::white, "key_D");
    } else {
      Image& plain = image(world, help, name, anchor::middle, {260.0f, y}, {160.0f, 76.0f},
                           {0.85f, 0.87f, 0.92f, 1.0f}, "", true);
      label(world, plain.object(), name + "Cap", anchor::middle, {0.0f, 0.0f}, {150.0f, 60.0f}, cap, 32.0f,
            TextAlign::Centre, {0.1f, 0.12f, 0.2f, 1.0f});
    }
    label(world, help, name + "Does", anchor::middle, {520.0f, y}, {300.0f, 76.0f}, key.does, 40.0f,
          TextAlign::Left);
    y -= 85.0f;
  }
  label(world, help, "hintsCombat", anchor::middle, {0.0f, -275.0f}, {1400.0f, 50.0f},
        "Combat: shoot the planes down and take the zones", 36.0f);
  label(world, help, "hintsRace", anchor::middle, {0.0f, -330.0f}, {1400.0f, 50.0f},
        "Race: fly through every target before the clock runs out", 36.0f);
  menu.helpImg = Ref<SceneObject>(help);
  help.setActive(false);
}

void touchControlsPage(World& world, SceneObject& ui, MenuManager& menu) {
  SceneObject& page = panel(world, ui, "touchControlsPage", kControlsPagePlace, kControlsPageSize);
  label(world, page, "touchControlsTitle", anchor::top, {0.0f, -55.0f}, {600.0f, 80.0f}, "CONTROLS", 60.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  touchScreenPicture(world, page, "touch", kTouchPicturePlace);
  const std::string legend[] = {
      "Stick: steer left and right,\npush it up to fly faster",
      icons::text(icons::crosshairs) + " FIRE: a missile; " + icons::text(icons::ellipsis) +
          " MINI\non: the gun while held",
      icons::text(icons::bolt) + " BOOST: full speed on and off",
      icons::text(icons::undo) + " FLIP: a quick half turn",
      icons::text(icons::pause) + " pauses the game",
  };
  float y = kTouchLegendTop;
  int line = 0;
  for (const std::string& text : legend) {
    label(world, page, "touchLegend" + std::to_string(line++), anchor::middle, {kTouchLegendColumn, y},
          {600.0f, 100.0f}, text, 34.0f, TextAlign::Left);
    y += kTouchLegendStep;
  }
  // The stick's choice, under the legend.
  auto& choice = page.addComponent<TouchStickChoice>();
  label(world, page, "floatingStickCaption", anchor::middle, {kTouchLegendColumn - 120.0f, kTouchStickRow},
        {340.0f, 100.0f}, "Stick", 40.0f, TextAlign::Left);
  Button& stickButton = button(world, page, "floatingStickButton", anchor::middle,
                               {kTouchLegendColumn + 160.0f, kTouchStickRow}, {280.0f, 150.0f}, "",
                               call(choice, &TouchStickChoice::stickButtonFunction));
  choice.stickText = Ref<TextLabel>(*stickButton.object().getComponentInChildren<TextLabel>());
  menu.touchControlsPage = Ref<SceneObject>(page);
  page.setActive(false);
}

// The extras: a title-menu button, and the page of its station with the side scenes.
// The choices that make the game easier to read and follow: a page in the settings page's place,
// a caption and a button a row.
void accessPage(World& world, SceneObject& ui, MenuManager& menu) {
  menu.accessButton =
      Ref<SceneObject>(button(world, ui, "accessButton", anchor::middle, kAccessButtonPlace, kPageButtonSize,
                              "Accessibility", call(menu, &MenuManager::accessButtonFunction))
                           .object());
  menu.accessButton->setActive(false);
  SceneObject& page = panel(world, ui, "accessPage", {0.0f, 40.0f}, {1200.0f, 800.0f});
  auto& options = page.addComponent<AccessOptions>();
  label(world, page, "accessTitle", anchor::top, {0.0f, -65.0f}, {1000.0f, 80.0f}, "ACCESSIBILITY", 60.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  struct Choice {
    const char* name;
    const char* caption;
    Ref<TextLabel> AccessOptions::*text;
    void (AccessOptions::*operation)();
  };
  const Choice choices[] = {
      {"textSizeButton", "Text size", &AccessOptions::textSizeText, &AccessOptions::textSizeButtonFunction},
      {"interfaceSizeButton", "Controls size", &AccessOptions::interfaceSizeText,
       &AccessOptions::interfaceSizeButtonFunction},
      {"paletteButton", "HUD colours", &AccessOptions::paletteText, &AccessOptions::paletteButtonFunction},
      {"captionsButton", "Sound captions", &AccessOptions::captionsText,
       &AccessOptions::captionsButtonFunction},
  };
  float y = 185.0f;
  for (const Choice& choice : choices) {
    label(world, page, std::string(choice.name) + "Caption", anchor::middle, {-310.0f, y}, {520.0f, 100.0f},
          choice.caption, 44.0f, TextAlign::Left);
    Button& press = button(world, page, choice.name, anchor::middle, {290.0f, y}, {560.0f, 150.0f}, "",
                           call(options, choice.operation));
    options.*choice.text = Ref<TextLabel>(*press.object().getComponentInChildren<TextLabel>());
    y -= 160.0f;
  }
  menu.accessPage = Ref<SceneObject>(page);
  page.setActive(false);
}

void extrasControls(World& world, SceneObject& ui, MenuManager& menu) {
  menu.extrasButton =
      Ref<SceneObject>(button(world, ui, "extrasButton", kMenuColumnAnchor, titleMenuPlace(3),
                              kMenuButtonSize, "Extras", call(menu, &MenuManager::extrasButtonFunction))
                           .object());
  SceneObject& page = panel(world, ui, "extrasPage", {0.0f, 40.0f}, {900.0f, 660.0f});
  label(world, page, "extrasTitle", anchor::top, {0.0f, -70.0f}, {860.0f, 90.0f}, "EXTRAS", 64.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  const std::pair<const char*, const char*> captions[] = {
      {"splitScreenButton", "Split Screen"}, {"garageButton", "Garage"}, {"prototypeButton", "Prototype"}};
  void (MenuManager::*launches[])() = {&MenuManager::splitScreenSelect, &MenuManager::garageSelect,
                                       &MenuManager::prototypeSelect};
  Ref<SceneObject>* fields[] = {&menu.splitScreenButton, nullptr, &menu.prototypeButton};
  // A phone leaves out the scenes only keys can play: the page shrinks to the buttons it shows.
  auto& stack = page.addComponent<StackedPanel>();
  stack.panel = Ref<RectTransform>(*page.getComponent<RectTransform>());
  stack.rowStep = -kMenuRowStep;
  for (int i = 0; i < 3; ++i) {
    Button& launch = button(world, page, captions[i].first, anchor::middle,
                            {0.0f, 120.0f + kMenuRowStep * static_cast<float>(i)}, kMenuButtonSize,
                            captions[i].second, call(menu, launches[i]), kModeOrange);
    if (fields[i]) *fields[i] = Ref<SceneObject>(launch.object());
    stack.rows.push_back(Ref<RectTransform>(*launch.object().getComponent<RectTransform>()));
  }
  menu.extrasPage = Ref<SceneObject>(page);
  page.setActive(false);
}

}  // namespace

void buildHome(World& world) {
  Planet planet = buildPlanet(world);
  scatterBuildings(world, planet);
  attractCraft(world);
  Camera& camera = standingCamera(world, kTitleStation, kMenuCameraAngles);
  const TuningSection title = world.tuning().section("menu", "title");
  camera.fieldOfView = title.get<float>("fieldOfView", ValueRange{1.0, 179.0});
  Camera& view = viewBehind(camera, kMenuViewOffset);
  // The settings page's slider sets its volume as it moves.
  musicPlayer(world).getComponent<AudioSource>()->volume =
      settings_keys::musicVolume.read(world.settings(), title.get<float>("musicVolume", kFraction));

  // The same full menu in both builds: the settings page, the vibration switch (shown where the
  // touch combat scene exists) and quit.
  SceneObject& ui = canvas(world);
  auto& menu = world.createObject("MenuManager").addComponent<MenuManager>();
  menu.mainCamera = Ref<Camera>(camera);
  stationControls(world, ui, menu);
  fullMenuControls(world, ui, menu);
  // The display craft beside the title menu, riding in front of the view.
  SceneObject& showcase = child(view.object(), "titleShowcase");
  SceneObject& model = child(showcase, "titleShowcaseModel");
  model.transform().localScale = glm::vec3(kShowcaseScale);
  mesh(model, "craft", kShowcaseColour);
  propeller(model, kShowcasePropeller);
  auto& shown = showcase.addComponent<TitleShowcase>();
  shown.view = Ref<Camera>(view);
  shown.shownWith = menu.titleImage;
  shown.model = Ref<SceneObject>(model);
  extrasControls(world, ui, menu);
  displayOptions(world, ui, menu);
  controlsPage(world, ui, menu);
  accessPage(world, ui, menu);
  touchControlsPage(world, ui, menu);
  hintsPicture(world, ui, menu);
}

// ---------------------------------------------------------------- SplitScreen

namespace {

// The two crafts start side by side over the top of the planet, heading apart.
constexpr glm::vec3 kPlayerOneStart{-0.25f, 1.0f, 0.0f};
constexpr glm::vec3 kPlayerOneHeading{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kPlayerTwoStart{0.25f, 1.0f, -0.2f};
constexpr glm::vec3 kPlayerTwoHeading{0.0f, 0.0f, -1.0f};
constexpr float kMarkerHeight = 2.2f;

struct SplitPlayer {
  Craft craft;
  SplitPlayerController* controller = nullptr;
};

// One of the two crafts: its keys, its weapon, its banking body and its half of the screen.
SplitPlayer splitCraft(World& world, bool playerOne, PauseState& pause) {
  CraftLook look;
  look.name = playerOne ? "PlayerOne" : "PlayerTwo";
  look.bodyName = playerOne ? "planeBody" : "planeBody2";
  look.colour = playerOne ? Colour{0.95f, 0.95f, 1.0f, 1.0f} : Colour{1.0f, 0.55f, 0.35f, 1.0f};
  // Each player's speed eases that player's own camera; the first player's is the main camera.
  look.cameraName = playerOne ? "mainCamera" : "PlayerTwoCamera";
  look.cameraTag = playerOne ? tags::MainCamera : tags::Untagged;
  SplitPlayer player{buildCraft(world, playerOne ? kPlayerOneStart : kPlayerTwoStart,
                                playerOne ? kPlayerOneHeading : kPlayerTwoHeading, look)};
  Craft& craft = player.craft;
  if (!playerOne) {
    // Names stay unique within the scene.
    craft.launchPoint->setName("launchLoc2");
    craft.nightLight->setName("nightLight2");
    craft.cameraRig->setName("cameraRig2");
    craft.propeller->setName("Propeller2");
  }

  auto& controller = craft.root->addComponent<SplitPlayerController>();
  controller.playerOne = playerOne;
  controller.nightLight = craft.light();
  controller.chaseCamera = Ref<Camera>(craft.mainCamera());
  player.controller = &controller;

  auto& weapon = craft.root->addComponent<SplitShootingController>();
  weapon.playerOne = playerOne;
  loadMissiles(weapon, craft);

  auto& tilt = craft.body->addComponent<SplitShipTilt>();
  tilt.pauseManager = Ref<PauseState>(pause);
  tilt.splitPlayerController = Ref<SplitPlayerController>(controller);

  craft.mainCamera().viewport = playerOne ? Rect{0.0f, 0.0f, 0.5f, 1.0f} : Rect{0.5f, 0.0f, 0.5f, 1.0f};
  return player;
}

// A marker over a craft, turned toward the other player's camera so each sees where the other is.
void markCraft(const Craft& craft, const std::string& name, const Craft& viewer, Colour colour) {
  SceneObject& marker = child(*craft.root, name, {0.0f, kMarkerHeight, 0.0f});
  mesh(marker, "marker", colour, 1.0f);
  marker.addComponent<SplitBillboard>().targetCamera = Ref<SceneObject>(viewer.camera);
}

}  // namespace

void buildSplitScreen(World& world) {
  Planet planet = buildPlanet(world);
  scatterBuildings(world, planet);

  // Two-player free flight has no pause screen (the pause screen drives one "Player" craft's
  // controller): the banking reads a pause state that is never set.
  SceneObject& pauseHolder = world.createObject("PauseManager");
  PauseState& pause = pauseHolder.addComponent<PauseState>();
  pauseHolder.setActive(false);

  SplitPlayer one = splitCraft(world, true, pause);
  SplitPlayer two = splitCraft(world, false, pause);
  const TuningSection split = world.tuning().section("menu", "splitScreen");
  markCraft(one.craft, "PlayerOneMarker", two.craft, split.get<Colour>("playerOneColour"));
  markCraft(two.craft, "PlayerTwoMarker", one.craft, split.get<Colour>("playerTwoColour"));

  SceneObject& ui = canvas(world);
  // On dark backings: the ground under either bar may be snow.
  keyHintBar(world, ui, "playerOneKeys", anchor::bottomLeft, {480.0f, 60.0f}, {900.0f, 66.0f},
             {Control::SteerLeft, Control::SteerRight, Control::Speed, Control::Boost, Control::Flip,
              Control::Fire});
  keyHintBar(world, ui, "playerTwoKeys", anchor::bottomRight, {-480.0f, 60.0f}, {900.0f, 66.0f},
             {Control::TwoSteerLeft, Control::TwoSteerRight, Control::TwoSpeed, Control::TwoBoost,
              Control::TwoFlip, Control::TwoFire});
  image(world, ui, "divider", anchor::middle, {0.0f, 0.0f}, {6.0f, 1080.0f}, {0.0f, 0.0f, 0.0f, 0.9f});
  menuButton(world, ui);
}

// ---------------------------------------------------------------- Garage

namespace {

constexpr glm::vec3 kGarageCameraPlace{0.0f, 3.2f, -7.5f};
constexpr glm::vec3 kGarageCameraAngles{18.0f, 0.0f, 0.0f};
constexpr glm::vec3 kGarageSunAngles{50.0f, 30.0f, 0.0f};
constexpr float kCraftOnTable = 0.9f;
constexpr float kGarageCraftScale = 1.6f;
constexpr float kTurntableStart = 180.0f;  // degrees: nose toward the camera

// The wing variants, in dropdown order: how each is stretched, and its paint.
struct WingVariant {
  const char* mainName;
  glm::vec3 mainScale;
  const char* tailName;
  glm::vec3 tailScale;
  Colour colour;
};
constexpr WingVariant kWings[] = {
    {"Straight", {1.0f, 1.0f, 1.0f}, "Standard", {1.0f, 1.0f, 1.0f}, {0.9f, 0.9f, 0.95f, 1.0f}},
    {"Swept", {0.8f, 1.0f, 1.3f}, "Broad", {1.4f, 0.7f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.0f}},
    {"Wide", {1.35f, 1.0f, 0.85f}, "Tall", {0.8f, 1.3f, 0.8f}, {1.0f, 0.75f, 0.2f, 1.0f}},
};
constexpr glm::vec3 kTailOffset{0.0f, 0.0f, -0.9f};

// The wing variants on the craft model, each named with its tag and its index.
void wings(SceneObject& craft) {
  int index = 0;
  for (const WingVariant& variant : kWings) {
    const std::string number = std::to_string(index++);
    SceneObject& wing = child(craft, tags::MainWing + number, glm::vec3(0.0f), variant.mainScale);
    wing.setTag(tags::MainWing);
    mesh(wing, "wing", variant.colour);
    SceneObject& tail = child(craft, tags::TailWing + number, kTailOffset, variant.tailScale);
    tail.setTag(tags::TailWing);
    mesh(tail, "tail", variant.colour);
  }
}

std::vector<std::string> wingNames(const char* WingVariant::*name) {
  std::vector<std::string> names;
  for (const WingVariant& variant : kWings) names.emplace_back(variant.*name);
  return names;
}

}  // namespace

void buildGarage(World& world) {
  Camera& camera = standingCamera(world, kGarageCameraPlace, kGarageCameraAngles);
  SceneObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles(kGarageSunAngles);
  sun.addComponent<Light>().type = Light::Type::Directional;

  SceneObject& turntable = world.createObject("Garage");
  mesh(turntable, "turntable");
  auto& garage = turntable.addComponent<Garage>();
  SceneObject& craft =
      child(turntable, "garageCraft", {0.0f, kCraftOnTable, 0.0f}, glm::vec3(kGarageCraftScale));
  // The body alone: the chosen wing and tail are the craft's only ones.
  mesh(craft, "fuselage");
  propeller(craft, {0.0f, 0.0f, 1.05f});
  wings(craft);

  SceneObject& ui = canvas(world);
  label(world, ui, "garageTitle", anchor::top, {0.0f, -70.0f}, {800.0f, 100.0f}, "GARAGE", 72.0f,
        TextAlign::Centre, palette::gold)
      .display = true;
  label(world, ui, "sliderCaption", anchor::bottom, {0.0f, 240.0f}, {800.0f, 60.0f}, "Turn", 36.0f);
  // The turntable reads the slider every frame.
  Slider& turn = slider(world, ui, "slider", anchor::bottom, {0.0f, 130.0f}, {900.0f, 150.0f}, {});
  turn.maxValue = 360.0f;
  turn.setValueWithoutNotify(kTurntableStart);
  // The wing lists at the two sides, under the corner button, with room below for their open lists.
  label(world, ui, "mainWingCaption", anchor::topLeft, {260.0f, -230.0f}, {420.0f, 60.0f}, "Main wing",
        36.0f);
  Dropdown& mainWing = dropdown(world, ui, "mainWing", anchor::topLeft, {260.0f, -345.0f}, {420.0f, 150.0f},
                                wingNames(&WingVariant::mainName), call(garage, &Garage::selectMainWing));
  label(world, ui, "TailWingCaption", anchor::topRight, {-260.0f, -230.0f}, {420.0f, 60.0f}, "Tail wing",
        36.0f);
  Dropdown& tailWing = dropdown(world, ui, "TailWing", anchor::topRight, {-260.0f, -345.0f}, {420.0f, 150.0f},
                                wingNames(&WingVariant::tailName), call(garage, &Garage::selectTailWing));
  garage.slider = Ref<Slider>(turn);
  garage.mainWing = Ref<Dropdown>(mainWing);
  garage.TailWing = Ref<Dropdown>(tailWing);

  // Test flights in either mode (the wing choice is not carried into them).
  auto& launcher = world.createObject("levelSelect").addComponent<LevelSelect>();
  launcher.mainCamera = Ref<Camera>(camera);
  world.tuning().section("menu", "garage").section("levelSelect").apply(launcher);
  button(world, ui, "testFlightButton", anchor::bottomRight, {-260.0f, 280.0f}, {420.0f, 150.0f},
         "Fly Combat", call(launcher, &LevelSelect::combatSelect), kModeOrange);
  button(world, ui, "testRaceButton", anchor::bottomRight, {-260.0f, 110.0f}, {420.0f, 150.0f}, "Fly Race",
         call(launcher, &LevelSelect::raceSelect), kModeOrange);
  menuButton(world, ui);
}

// ---------------------------------------------------------------- Prototype

namespace {

// Beacons on the craft's first circle round the planet, so it meets them without steering.
constexpr float kFirstZoneAngle = 45.0f;  // degrees along the circle from the start
constexpr glm::vec3 kPrototypeStart{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kPrototypeHeading{0.0f, 0.0f, 1.0f};
constexpr Colour kBeaconColour{0.5f, 0.9f, 1.0f, 1.0f};
// Layout: the drawn sequence across the top, the keys it is drawn from along the bottom.
constexpr float kSlotStep = 190.0f;
constexpr glm::vec2 kSlotSize{160.0f, 160.0f};
constexpr float kKeyStep = 100.0f;
constexpr glm::vec2 kKeySize{84.0f, 84.0f};

const char* const kKeyNames[] = {"a", "d", "e", "i", "j", "k", "l", "o", "u", "w"};

void actionZones(World& world, const Planet& planet) {
  const TuningSection tuning = world.tuning().section("menu", "prototype");
  const int zones = tuning.get<int>("actionZones", ValueRange{1.0, 64.0});
  const float radius = tuning.get<float>("actionZoneRadius", kNotNegative);
  for (int i = 0; i < zones; ++i) {
    float angle = glm::radians(kFirstZoneAngle + 360.0f / zones * static_cast<float>(i));
    glm::vec3 direction{0.0f, portable::cos(angle), portable::sin(angle)};
    glm::quat upright = surfaceRotation(direction, math::kRight);
    SceneObject& zone = world.createObject(tags::ActionZone + std::to_string(i));
    zone.setTag(tags::ActionZone);
    zone.transform().setPosition(direction * kShellRadius);
    zone.transform().setRotation(upright);
    trigger(zone, radius);
    mesh(zone, "zone", {0.5f, 0.9f, 1.0f, 0.8f}, 0.6f);

    // A pillar that rises out of the ground under the zone.
    SceneObject& beacon = child(*planet.structures, "beacon" + std::to_string(i));
    beacon.transform().setPosition(direction * kSurfaceRadius);
    beacon.transform().setRotation(upright);
    beacon.transform().localScale = {0.8f, 1.0f, 0.8f};
    mesh(beacon, "cube", kBeaconColour);
    beacon.addComponent<UpDetection>();
  }
}

std::string keyTexture(const std::string& keyName) {
  return "key_" + std::string(1, static_cast<char>(keyName[0] - 'a' + 'A'));
}

// The five slots of the drawn sequence and, under them, the ten keys it is drawn from.
void quizScreen(World& world, SceneObject& ui, KeySequenceQuiz& quiz) {
  const char* slotNames[] = {"firstSlot", "secondSlot", "thirdSlot", "fourthSlot", "fifthSlot"};
  Ref<Image>* slots[] = {&quiz.firstSlot, &quiz.secondSlot, &quiz.thirdSlot, &quiz.fourthSlot,
                         &quiz.fifthSlot};
  for (int i = 0; i < KeySequenceQuiz::kSequenceLength; ++i) {
    float x = (static_cast<float>(i) - 2.0f) * kSlotStep;
    *slots[i] =
        Ref<Image>(image(world, ui, slotNames[i], anchor::top, {x, -150.0f}, kSlotSize, palette::white));
  }

  std::string* pictures[] = {&quiz.aKey, &quiz.dKey, &quiz.eKey, &quiz.iKey, &quiz.jKey,
                             &quiz.kKey, &quiz.lKey, &quiz.oKey, &quiz.uKey, &quiz.wKey};
  for (int i = 0; i < 10; ++i) {
    std::string name = kKeyNames[i];
    *pictures[i] = keyTexture(name);
    float x = (static_cast<float>(i) - 4.5f) * kKeyStep;
    image(world, ui, name + "Key", anchor::bottom, {x, 80.0f}, kKeySize, {1.0f, 1.0f, 1.0f, 0.8f},
          keyTexture(name));
  }
  label(world, ui, "quizHint", anchor::bottom, {0.0f, 180.0f}, {1400.0f, 60.0f},
        "Fly into a beacon, then type its five keys in order", 34.0f);
  TextLabel& done = label(world, ui, "quizDone", anchor::top, {0.0f, -290.0f}, {1000.0f, 80.0f},
                          "All five! Fly on to the next beacon", 48.0f, TextAlign::Centre, palette::gold);
  quiz.doneSign = Ref<SceneObject>(done.object());
}

}  // namespace

void buildPrototype(World& world) {
  Planet planet = buildPlanet(world, /*spin=*/false);
  // The prototype flies on the early gravity pair, which has no push.
  planet.root->addComponent<FauxGravityAttractorTest>();
  scatterBuildings(world, planet);
  actionZones(world, planet);

  Craft craft = buildCraft(world, kPrototypeStart, kPrototypeHeading);
  craft.root->getComponent<FauxGravityBody>()->enabled = false;
  craft.root->addComponent<FauxGravityBodyTest>().placeOnSurface = true;
  craft.root->addComponent<PlayerControllerSimplify>().nightLight = craft.light();
  // Reaches down to the ground from flight height: the main planet's push follows what it touched last.
  SceneObject& probe = child(*craft.root, "elevationProbe");
  trigger(probe, kShellRadius - kSurfaceRadius + 0.5f);
  probe.addComponent<PlayerElevationScript>().planet = Ref<SceneObject>(planet.root);

  // The two quiz classes are the same; the touch build carries the newer name.
  KeySequenceQuiz& quiz =
      world.canLoadScene(scene_names::MainAndroid)
          ? static_cast<KeySequenceQuiz&>(craft.root->addComponent<PlayerControllerTest>())
          : craft.root->addComponent<PlayerControllerDepricated>();
  SceneObject& ui = canvas(world);
  quizScreen(world, ui, quiz);
  menuButton(world, ui);
}
