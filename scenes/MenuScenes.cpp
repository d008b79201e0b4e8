#include "scenes/MenuScenes.h"

#include "combat/Billboard.h"
#include "combat/ShootingController.h"
#include "flight/AmbientMotion.h"
#include "flight/PlayerController.h"
#include "flight/ShipTilt.h"
#include "gravity/FauxGravity.h"
#include "menu/Garage.h"
#include "menu/MenuManager.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/SpawnOnSphere.h"
#include "prototypes/KeyQuiz.h"
#include "scenes/Common.h"
#include "scenes/Templates.h"

namespace {

using scenes::button;
using scenes::image;
using scenes::label;
using scenes::widget;

const glm::vec2 kMiddle{0.5f, 0.5f};
const glm::vec2 kTop{0.5f, 1.0f};
const glm::vec2 kBottom{0.5f, 0.0f};
const glm::vec2 kBottomLeft{0.0f, 0.0f};
const glm::vec2 kTopLeft{0.0f, 1.0f};

const Colour kPanel{0.04f, 0.06f, 0.14f, 0.82f};
const Colour kMenuBlue{0.12f, 0.25f, 0.55f, 0.92f};
const Colour kModeOrange{0.75f, 0.38f, 0.1f, 0.92f};
const Colour kBackGrey{0.22f, 0.24f, 0.3f, 0.92f};
const Colour kGold{1.0f, 0.85f, 0.35f, 1.0f};

// A button operation of a behaviour, bound through a checked handle.
template <class B, class Owner>
std::function<void()> call(B& behaviour, void (Owner::*operation)()) {
  Ref<B> target(behaviour);
  return [target, operation] { ((*target).*operation)(); };
}

Slider& slider(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, std::function<void()> onChange) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& control = object.addComponent<Slider>();
  control.minValue = 0.0f;
  control.maxValue = 1.0f;
  if (onChange) control.onValueChanged.push_back([onChange](float) { onChange(); });
  return control;
}

Dropdown& dropdown(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, std::vector<std::string> options,
                   std::function<void()> onChange) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& control = object.addComponent<Dropdown>();
  control.options = std::move(options);
  control.onValueChanged.push_back([onChange](int) { onChange(); });
  return control;
}

SceneObject& panel(World& world, SceneObject& parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size) {
  SceneObject& object = widget(world, parent, name, kMiddle, position, size);
  auto& back = object.addComponent<Image>();
  back.colour = kPanel;
  back.rounded = true;
  back.raycastTarget = false;
  return object;
}

// Every planet carries its scatter of buildings, parented to the planet so they turn with it.
void scatterBuildings(World& world, const scenes::Planet& planet) {
  auto& spawner = world.createObject("Buildings").addComponent<SpawnOnSphere>();
  spawner.planet = Ref<Transform>(planet.root->transform());
  spawner.parentObject = Ref<Transform>(planet.structures->transform());
  spawner.tallBuildings = scenes::tallBuilding();
  spawner.midBuildings = scenes::midBuilding();
  spawner.shortBuildings = scenes::shortBuilding();
  spawner.planetRadius = scenes::kSurfaceRadius;
}

// A fixed camera for the menu and the garage.
Camera& standingCamera(World& world, glm::vec3 position, glm::vec3 eulerDegrees) {
  SceneObject& object = world.createObject("mainCamera");
  object.setTag("MainCamera");
  object.transform().setPosition(position);
  object.transform().setEulerAngles(eulerDegrees);
  return object.addComponent<Camera>();
}

// ---------------------------------------------------------------- Home

// Seconds of a camera flight between two menu stations.
constexpr float kMenuTransition = 1.2f;
// The title-menu station, where the camera starts.
const glm::vec3 kTitleStation{-18.0f, 56.0f, -14.0f};
// Looking ahead and down onto the top of the planet from every station.
const glm::vec3 kMenuCameraAngles{32.0f, 0.0f, 0.0f};
constexpr float kAttractSpeed = 9.0f;

const char* const kHintsText =
    "HINTS\n\n"
    "Combat: shoot the enemy planes down and capture the zones.\n"
    "Destroyed enemies drop boost and health.\n\n"
    "Race: fly through the targets before the clock runs out.\n"
    "Every target resets the clock; boost refills after you stop boosting.";

// The display craft circling the planet over the menu: constant speed, banking with the keys.
void buildAttractCraft(World& world) {
  scenes::CraftLook look;
  look.name = "MenuCraft";
  look.tag = "Untagged";
  look.camera = false;
  // In front of the title station, crossing its view; a lap later it crosses the other stations.
  scenes::Craft craft = scenes::buildCraft(world, {-0.35f, 0.9f, 0.25f}, {1.0f, 0.0f, 0.2f}, look);
  auto& pilot = craft.root->addComponent<PlayerControllerMenu>();
  pilot.speed = kAttractSpeed;
  pilot.nightLight = craft.nightLight->getComponent<Light>();
  craft.body->addComponent<ShipTilt>().menu = true;
}

struct TitleMenu {
  SceneObject* playButton;
  SceneObject* creditsButton;
  SceneObject* settingsButton;
  SceneObject* returnButton;
  SceneObject* combatButton;
  SceneObject* raceButton;
  SceneObject* settingsText;
  SceneObject* helpImg;
  SceneObject* leaderboard;
  TextLabel* combatHighScoreText;
  TextLabel* raceHighScoreText;
};

// The controls both menus share; `menu` is MenuManager or MenuManagerAndroid.
template <class Menu>
TitleMenu buildSharedControls(World& world, SceneObject& ui, Menu& menu) {
  TitleMenu c{};
  const glm::vec2 wide{460.0f, 110.0f};
  c.playButton = &button(world, ui, "playButton", kMiddle, {0.0f, 90.0f}, wide, "Play",
                         call(menu, &Menu::playButtonFunction), kMenuBlue)
                      .object();
  // The help page with the high-score board.
  c.creditsButton = &button(world, ui, "creditsButton", kMiddle, {0.0f, -40.0f}, wide, "High Scores",
                            call(menu, &Menu::helpButtonFunction), kMenuBlue)
                         .object();
  c.settingsButton = &button(world, ui, "settingsButton", kMiddle, {0.0f, -170.0f}, wide, "Settings",
                             call(menu, &Menu::settingsButtonFunction), kMenuBlue)
                          .object();
  c.returnButton = &button(world, ui, "returnButton", kBottomLeft, {190.0f, 100.0f}, {300.0f, 110.0f}, "Back",
                           call(menu, &Menu::returnButtonFunction), kBackGrey)
                        .object();
  c.combatButton = &button(world, ui, "combatButton", kMiddle, {-300.0f, 60.0f}, {480.0f, 180.0f}, "Combat",
                           call(menu, &Menu::combatSelect), kModeOrange)
                        .object();
  c.raceButton = &button(world, ui, "raceButton", kMiddle, {300.0f, 60.0f}, {480.0f, 180.0f}, "Race",
                         call(menu, &Menu::raceSelect), kModeOrange)
                      .object();

  c.settingsText = &panel(world, ui, "settingsText", {0.0f, 260.0f}, {900.0f, 140.0f});
  label(world, *c.settingsText, "settingsCaption", kMiddle, {0.0f, 0.0f}, {880.0f, 130.0f},
        "SETTINGS\nMusic and effects volumes are kept on this device.", 40.0f);

  c.helpImg = &panel(world, ui, "helpImg", {0.0f, 40.0f}, {1300.0f, 620.0f});
  label(world, *c.helpImg, "hintsText", kMiddle, {0.0f, 0.0f}, {1240.0f, 580.0f}, kHintsText, 42.0f);

  c.leaderboard = &panel(world, ui, "leaderboard", {0.0f, 60.0f}, {820.0f, 460.0f});
  label(world, *c.leaderboard, "leaderboardTitle", kTop, {0.0f, -70.0f}, {780.0f, 90.0f}, "HIGH SCORES",
        64.0f, TextAlign::Centre, kGold);
  label(world, *c.leaderboard, "combatHighScoreCaption", kMiddle, {-170.0f, 10.0f}, {360.0f, 80.0f}, "Combat",
        50.0f, TextAlign::Left);
  c.combatHighScoreText = &label(world, *c.leaderboard, "combatHighScoreText", kMiddle, {200.0f, 10.0f},
                                 {300.0f, 80.0f}, "0", 56.0f, TextAlign::Right, kGold);
  label(world, *c.leaderboard, "raceHighScoreCaption", kMiddle, {-170.0f, -110.0f}, {360.0f, 80.0f}, "Race",
        50.0f, TextAlign::Left);
  c.raceHighScoreText = &label(world, *c.leaderboard, "raceHighScoreText", kMiddle, {200.0f, -110.0f},
                               {300.0f, 80.0f}, "0", 56.0f, TextAlign::Right, kGold);

  menu.playButton = Ref<SceneObject>(c.playButton);
  menu.creditsButton = Ref<SceneObject>(c.creditsButton);
  menu.settingsButton = Ref<SceneObject>(c.settingsButton);
  menu.returnButton = Ref<SceneObject>(c.returnButton);
  menu.settingsText = Ref<SceneObject>(c.settingsText);
  menu.combatButton = Ref<SceneObject>(c.combatButton);
  menu.raceButton = Ref<SceneObject>(c.raceButton);
  menu.helpImg = Ref<SceneObject>(c.helpImg);
  menu.leaderboard = Ref<SceneObject>(c.leaderboard);
  menu.combatHighScoreText = Ref<TextLabel>(c.combatHighScoreText);
  menu.raceHighScoreText = Ref<TextLabel>(c.raceHighScoreText);
  menu.transitionDuration = kMenuTransition;

  // The scene starts with the title menu showing.
  c.returnButton->setActive(false);
  c.settingsText->setActive(false);
  c.helpImg->setActive(false);
  c.leaderboard->setActive(false);
  return c;
}

// The full menu's extras: quit, the title picture, the hints button and the settings page.
void buildFullMenuControls(World& world, SceneObject& ui, MenuManager& menu) {
  menu.quitButton =
      Ref<SceneObject>(button(world, ui, "quitButton", kMiddle, {0.0f, -300.0f}, {460.0f, 110.0f}, "Quit",
                              call(menu, &MenuManager::ExitApplication), kBackGrey)
                           .object());
  Image& title = image(world, ui, "titleImage", kTop, {0.0f, -190.0f}, {1000.0f, 220.0f}, kPanel, "", true);
  label(world, title.object(), "titleText", kMiddle, {0.0f, 0.0f}, {980.0f, 200.0f}, "SKYSHELL", 130.0f,
        TextAlign::Centre, kGold);
  menu.titleImage = Ref<SceneObject>(title.object());

  SceneObject& hints = button(world, ui, "hintsButton", kMiddle, {0.0f, -190.0f}, {360.0f, 110.0f}, "Hints",
                              call(menu, &MenuManager::hintsButtonFunction), kMenuBlue)
                           .object();
  hints.setActive(false);
  menu.hintsButton = Ref<SceneObject>(hints);

  // The settings page: a panel for each volume with its slider, and the vibration switch.
  SceneObject& music = panel(world, ui, "musicStatusButton", {0.0f, 120.0f}, {900.0f, 150.0f});
  label(world, music, "musicCaption", {0.0f, 0.5f}, {150.0f, 0.0f}, {240.0f, 80.0f}, "Music", 46.0f);
  Slider& musicSlider = slider(world, music, "musicVolumeSlider", kMiddle, {120.0f, 0.0f}, {560.0f, 60.0f},
                               call(menu, &MenuManager::setMusicVolume));
  SceneObject& effects = panel(world, ui, "sfxStatusButton", {0.0f, -60.0f}, {900.0f, 150.0f});
  label(world, effects, "sfxCaption", {0.0f, 0.5f}, {150.0f, 0.0f}, {240.0f, 80.0f}, "Effects", 46.0f);
  Slider& effectsSlider = slider(world, effects, "sfxVolumeSlider", kMiddle, {120.0f, 0.0f}, {560.0f, 60.0f},
                                 call(menu, &MenuManager::setSfxVolume));
  // The button's caption child is the label the vibration switch writes "Enabled" or "Disabled" to.
  SceneObject& vibrate =
      button(world, ui, "explosionVibrateButton", kMiddle, {0.0f, -240.0f}, {600.0f, 120.0f}, "Enabled",
             call(menu, &MenuManager::ChangeExplosionVibrate), kMenuBlue)
          .object();
  label(world, vibrate, "explosionVibrateCaption", kTop, {0.0f, 40.0f}, {600.0f, 60.0f},
        "Vibrate on explosions", 34.0f);
  menu.musicStatusButton = Ref<SceneObject>(music);
  menu.sfxStatusButton = Ref<SceneObject>(effects);
  menu.explosionVibrateButton = Ref<SceneObject>(vibrate);
  menu.musicVolumeSlider = Ref<Slider>(musicSlider);
  menu.sfxVolumeSlider = Ref<Slider>(effectsSlider);
}

}  // namespace

void buildHome(World& world, BuildKind build) {
  scenes::Planet planet = scenes::buildPlanet(world);
  scatterBuildings(world, planet);
  buildAttractCraft(world);

  Camera& camera = standingCamera(world, kTitleStation, kMenuCameraAngles);

  // The menu's music; the settings page's slider sets its volume as it moves.
  SceneObject& music = world.createObject("Music");
  music.setTag("Music");
  auto& tune = music.addComponent<AudioSource>();
  tune.clip = "music";
  tune.loop = true;
  tune.volume = settings_keys::musicVolume.read(world.settings(), 1.0f);

  SceneObject& ui = scenes::canvas(world);
  if (build == BuildKind::Touch) {
    auto& menu = world.createObject("MenuManager").addComponent<MenuManagerAndroid>();
    menu.mainCamera = Ref<Camera>(camera);
    buildSharedControls(world, ui, menu);
    // No title picture in this menu: the title rides on the play button, shown and hidden with it.
    label(world, *menu.playButton, "titleText", kMiddle, {0.0f, 300.0f}, {1000.0f, 200.0f}, "SKYSHELL",
          130.0f, TextAlign::Centre, kGold);
  } else {
    auto& menu = world.createObject("MenuManager").addComponent<MenuManager>();
    menu.mainCamera = Ref<Camera>(camera);
    buildSharedControls(world, ui, menu);
    buildFullMenuControls(world, ui, menu);
  }
}

// ---------------------------------------------------------------- SplitScreen

namespace {

struct SplitPlayer {
  scenes::Craft craft;
  SplitPlayerController* controller = nullptr;
};

// One of the two crafts: its keys, its weapon, its banking body and its half of the screen.
SplitPlayer buildSplitCraft(World& world, bool playerOne, glm::vec3 direction, glm::vec3 heading,
                            PauseManager& pause) {
  scenes::CraftLook look;
  look.name = playerOne ? "PlayerOne" : "PlayerTwo";
  look.bodyName = playerOne ? "planeBody" : "planeBody2";
  look.colour = playerOne ? Colour{0.95f, 0.95f, 1.0f, 1.0f} : Colour{1.0f, 0.55f, 0.35f, 1.0f};
  // Both controllers ease the main camera, which is the first player's.
  look.cameraName = playerOne ? "MainCamera" : "PlayerTwoCamera";
  look.cameraTag = playerOne ? "MainCamera" : "Untagged";
  SplitPlayer player{scenes::buildCraft(world, direction, heading, look)};
  scenes::Craft& craft = player.craft;
  if (!playerOne) {
    // Names stay unique within the scene.
    craft.launchPoint->setName("launchLoc2");
    craft.nightLight->setName("nightLight2");
    craft.cameraRig->setName("cameraRig2");
    craft.propeller->setName("Propeller2");
  }

  auto& controller = craft.root->addComponent<SplitPlayerController>();
  controller.playerOne = playerOne;
  controller.nightLight = craft.nightLight->getComponent<Light>();
  player.controller = &controller;

  auto& weapon = craft.root->addComponent<SplitShootingController>();
  weapon.playerOne = playerOne;
  weapon.fireRate = scenes::kPlayerFireRate;
  weapon.shootObject = scenes::playerMissile();
  weapon.launchLoc = Ref<SceneObject>(craft.launchPoint);
  weapon.minLaunchForce = scenes::kPlayerMissileSpeed;
  weapon.missleSound = scenes::soundObject("missleSound", "missile", 1.5f);

  auto& tilt = craft.body->addComponent<SplitShipTilt>();
  tilt.pauseManager = Ref<PauseManager>(pause);
  tilt.splitPlayerController = Ref<SplitPlayerController>(controller);

  craft.camera->getComponent<Camera>()->viewport =
      playerOne ? Rect{0.0f, 0.0f, 0.5f, 1.0f} : Rect{0.5f, 0.0f, 0.5f, 1.0f};
  return player;
}

// A marker over a craft, turned toward the other player's camera so each sees where the other is.
void markCraft(World& world, const scenes::Craft& craft, const std::string& name, const scenes::Craft& viewer,
               Colour colour) {
  SceneObject& marker = world.createObject(name, &craft.root->transform());
  marker.transform().localPosition = {0.0f, 2.2f, 0.0f};
  auto& mesh = marker.addComponent<MeshRenderer>();
  mesh.mesh = "marker";
  mesh.colour = colour;
  mesh.emissive = 1.0f;
  marker.addComponent<SplitBillboard>().targetCamera = Ref<SceneObject>(viewer.camera);
}

}  // namespace

void buildSplitScreen(World& world) {
  scenes::Planet planet = scenes::buildPlanet(world);
  scatterBuildings(world, planet);

  // Two-player free flight has no pause screen: the banking reads one that is never paused.
  SceneObject& pauseHolder = world.createObject("PauseManager");
  PauseManager& pause = pauseHolder.addComponent<PauseManager>();
  pauseHolder.setActive(false);

  SplitPlayer one = buildSplitCraft(world, true, {-0.25f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, pause);
  SplitPlayer two = buildSplitCraft(world, false, {0.25f, 1.0f, -0.2f}, {0.0f, 0.0f, -1.0f}, pause);
  markCraft(world, one.craft, "PlayerOneMarker", two.craft, {0.4f, 0.7f, 1.0f, 1.0f});
  markCraft(world, two.craft, "PlayerTwoMarker", one.craft, {1.0f, 0.5f, 0.3f, 1.0f});

  SceneObject& ui = scenes::canvas(world);
  label(world, ui, "playerOneKeys", kBottomLeft, {480.0f, 60.0f}, {900.0f, 90.0f},
        "A/D steer   W speed   Shift boost   F flip   Space fire", 30.0f);
  label(world, ui, "playerTwoKeys", {1.0f, 0.0f}, {-480.0f, 60.0f}, {900.0f, 90.0f},
        "Arrows steer   Up speed   / boost   . flip   , fire", 30.0f);
  image(world, ui, "divider", kMiddle, {0.0f, 0.0f}, {6.0f, 1080.0f}, {0.0f, 0.0f, 0.0f, 0.9f});
}

// ---------------------------------------------------------------- Garage

namespace {

constexpr int kWingVariants = 3;
constexpr float kGarageTransition = 1.0f;

// The wing variants on the craft model, each named with its tag and its index.
void buildWings(World& world, SceneObject& craft) {
  const glm::vec3 mainScales[kWingVariants] = {{1.0f, 1.0f, 1.0f}, {0.8f, 1.0f, 1.3f}, {1.35f, 1.0f, 0.85f}};
  const Colour mainColours[kWingVariants] = {
      {0.9f, 0.9f, 0.95f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.0f}, {1.0f, 0.75f, 0.2f, 1.0f}};
  const glm::vec3 tailScales[kWingVariants] = {{1.0f, 1.0f, 1.0f}, {1.4f, 0.7f, 1.0f}, {0.8f, 1.3f, 0.8f}};
  for (int i = 0; i < kWingVariants; ++i) {
    SceneObject& wing = world.createObject("MainWing" + std::to_string(i), &craft.transform());
    wing.setTag("MainWing");
    wing.transform().localScale = mainScales[i];
    auto& wingMesh = wing.addComponent<MeshRenderer>();
    wingMesh.mesh = "wing";
    wingMesh.colour = mainColours[i];

    SceneObject& tail = world.createObject("TailWing" + std::to_string(i), &craft.transform());
    tail.setTag("TailWing");
    tail.transform().localPosition = {0.0f, 0.0f, -0.9f};
    tail.transform().localScale = tailScales[i];
    auto& tailMesh = tail.addComponent<MeshRenderer>();
    tailMesh.mesh = "tail";
    tailMesh.colour = mainColours[i];
  }
}

}  // namespace

void buildGarage(World& world) {
  Camera& camera = standingCamera(world, {0.0f, 3.2f, -7.5f}, {18.0f, 0.0f, 0.0f});

  SceneObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({50.0f, 30.0f, 0.0f});
  auto& light = sun.addComponent<Light>();
  light.type = Light::Type::Directional;

  SceneObject& turntable = world.createObject("Garage");
  turntable.addComponent<MeshRenderer>().mesh = "turntable";
  auto& garage = turntable.addComponent<Garage>();
  SceneObject& craft = world.createObject("garageCraft", &turntable.transform());
  craft.transform().localPosition = {0.0f, 0.9f, 0.0f};
  craft.transform().localScale = glm::vec3(1.6f);
  craft.addComponent<MeshRenderer>().mesh = "craft";
  SceneObject& propeller = world.createObject("Propeller", &craft.transform());
  propeller.transform().localPosition = {0.0f, 0.0f, 1.05f};
  propeller.addComponent<MeshRenderer>().mesh = "propeller";
  propeller.addComponent<PropRotation>();
  buildWings(world, craft);

  SceneObject& ui = scenes::canvas(world);
  label(world, ui, "garageTitle", kTop, {0.0f, -70.0f}, {800.0f, 100.0f}, "GARAGE", 72.0f, TextAlign::Centre,
        kGold);
  label(world, ui, "sliderCaption", kBottom, {0.0f, 170.0f}, {800.0f, 60.0f}, "Turn", 36.0f);
  // The turntable reads the slider every frame.
  Slider& turn = slider(world, ui, "slider", kBottom, {0.0f, 110.0f}, {900.0f, 60.0f}, {});
  turn.maxValue = 360.0f;
  turn.setValueWithoutNotify(180.0f);
  label(world, ui, "mainWingCaption", kTopLeft, {260.0f, -130.0f}, {420.0f, 60.0f}, "Main wing", 36.0f);
  Dropdown& mainWing = dropdown(world, ui, "mainWing", kTopLeft, {260.0f, -200.0f}, {420.0f, 80.0f},
                                {"Straight", "Swept", "Wide"}, call(garage, &Garage::selectMainWing));
  label(world, ui, "TailWingCaption", kTopLeft, {260.0f, -540.0f}, {420.0f, 60.0f}, "Tail wing", 36.0f);
  Dropdown& tailWing = dropdown(world, ui, "TailWing", kTopLeft, {260.0f, -610.0f}, {420.0f, 80.0f},
                                {"Standard", "Broad", "Tall"}, call(garage, &Garage::selectTailWing));
  garage.slider = Ref<Slider>(turn);
  garage.mainWing = Ref<Dropdown>(mainWing);
  garage.TailWing = Ref<Dropdown>(tailWing);

  // The old level select counts its modes from build index 2, so its first mode is the race here.
  // Its second (index 3) would be the split screen, which has no director to restart the clock
  // that the zoom stops, so only the first is offered.
  auto& launcher = world.createObject("levelSelect").addComponent<LevelSelect>();
  launcher.mainCamera = Ref<Camera>(camera);
  launcher.transitionDuration = kGarageTransition;
  button(world, ui, "testFlightButton", {1.0f, 0.0f}, {-260.0f, 100.0f}, {420.0f, 110.0f}, "Test Flight",
         call(launcher, &LevelSelect::combatSelect), kModeOrange);
}

// ---------------------------------------------------------------- Prototype

namespace {

constexpr int kActionZones = 4;
constexpr float kActionZoneRadius = 4.0f;

// Beacons on the craft's first circle round the planet, so it meets them without steering.
void buildActionZones(World& world, const scenes::Planet& planet) {
  for (int i = 0; i < kActionZones; ++i) {
    float angle = glm::radians(45.0f + 90.0f * static_cast<float>(i));
    glm::vec3 direction{0.0f, std::cos(angle), std::sin(angle)};
    SceneObject& zone = world.createObject("ActionZone" + std::to_string(i));
    zone.setTag("ActionZone");
    zone.transform().setPosition(direction * scenes::kShellRadius);
    zone.transform().setRotation(scenes::surfaceRotation(direction, {1.0f, 0.0f, 0.0f}));
    auto& volume = zone.addComponent<SphereCollider>();
    volume.radius = kActionZoneRadius;
    volume.isTrigger = true;
    auto& ring = zone.addComponent<MeshRenderer>();
    ring.mesh = "zone";
    ring.colour = {0.5f, 0.9f, 1.0f, 0.8f};
    ring.emissive = 0.6f;

    // A pillar that rises out of the ground under the zone.
    SceneObject& beacon = world.createObject("beacon" + std::to_string(i), &planet.structures->transform());
    beacon.transform().setPosition(direction * scenes::kSurfaceRadius);
    beacon.transform().setRotation(scenes::surfaceRotation(direction, {1.0f, 0.0f, 0.0f}));
    beacon.transform().localScale = {0.8f, 1.0f, 0.8f};
    auto& pillar = beacon.addComponent<MeshRenderer>();
    pillar.mesh = "cube";
    pillar.colour = {0.5f, 0.9f, 1.0f, 1.0f};
    beacon.addComponent<UpDetection>();
  }
}

const char* const kKeyNames[] = {"a", "d", "e", "i", "j", "k", "l", "o", "u", "w"};

std::string keyTexture(const std::string& keyName) {
  return "key_" + std::string(1, static_cast<char>(keyName[0] - 'a' + 'A'));
}

// The five slots of the drawn sequence and, under them, the ten keys it is drawn from.
void buildQuizScreen(World& world, SceneObject& ui, KeySequenceQuiz& quiz) {
  const char* slotNames[] = {"firstSlot", "secondSlot", "thirdSlot", "fourthSlot", "fifthSlot"};
  Ref<Image>* slots[] = {&quiz.firstSlot, &quiz.secondSlot, &quiz.thirdSlot, &quiz.fourthSlot,
                         &quiz.fifthSlot};
  for (int i = 0; i < KeySequenceQuiz::kSequenceLength; ++i) {
    Image& slot = image(world, ui, slotNames[i], kTop, {(static_cast<float>(i) - 2.0f) * 190.0f, -150.0f},
                        {160.0f, 160.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    *slots[i] = Ref<Image>(slot);
  }

  std::string* pictures[] = {&quiz.aKey, &quiz.dKey, &quiz.eKey, &quiz.iKey, &quiz.jKey,
                             &quiz.kKey, &quiz.lKey, &quiz.oKey, &quiz.uKey, &quiz.wKey};
  for (int i = 0; i < 10; ++i) {
    std::string name = kKeyNames[i];
    *pictures[i] = keyTexture(name);
    image(world, ui, name + "Key", kBottom, {(static_cast<float>(i) - 4.5f) * 100.0f, 80.0f}, {84.0f, 84.0f},
          {1.0f, 1.0f, 1.0f, 0.8f}, keyTexture(name));
  }
  label(world, ui, "quizHint", kBottom, {0.0f, 180.0f}, {1400.0f, 60.0f},
        "Fly into a beacon, then type its five keys in order", 34.0f);
}

}  // namespace

void buildPrototype(World& world) {
  scenes::Planet planet = scenes::buildPlanet(world, /*spin=*/false);
  // The prototype flies on the early gravity pair, which has no push.
  planet.root->addComponent<FauxGravityAttractorTest>();
  scatterBuildings(world, planet);
  buildActionZones(world, planet);

  scenes::Craft craft = scenes::buildCraft(world, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  craft.root->getComponent<FauxGravityBody>()->enabled = false;
  craft.root->addComponent<FauxGravityBodyTest>().placeOnSurface = true;
  auto& pilot = craft.root->addComponent<PlayerControllerSimplify>();
  pilot.nightLight = craft.nightLight->getComponent<Light>();
  // Reaches down to the ground from flight height: the main planet's push follows what it touched last.
  SceneObject& probe = world.createObject("elevationProbe", &craft.root->transform());
  auto& reach = probe.addComponent<SphereCollider>();
  reach.radius = scenes::kShellRadius - scenes::kSurfaceRadius + 0.5f;
  reach.isTrigger = true;
  probe.addComponent<PlayerElevationScript>().planet = Ref<SceneObject>(planet.root);

  // The two quiz classes are the same; the touch build carries the newer name.
  KeySequenceQuiz& quiz =
      world.canLoadScene("MainAndroid")
          ? static_cast<KeySequenceQuiz&>(craft.root->addComponent<PlayerControllerTest>())
          : craft.root->addComponent<PlayerControllerDepricated>();
  SceneObject& ui = scenes::canvas(world);
  buildQuizScreen(world, ui, quiz);
}
