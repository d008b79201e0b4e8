#include "scenes/PlayScenes.h"

#include "combat/EnemySpawner.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "modes/SpawnObjectivesOnSphere.h"
#include "modes/SpawnOnSphere.h"
#include "modes/SpawnTarget.h"
#include "scenes/Common.h"
#include "scenes/Templates.h"

using namespace scenes;

namespace {

const glm::vec2 kTopLeft{0.0f, 1.0f};
const glm::vec2 kTop{0.5f, 1.0f};
const glm::vec2 kMiddle{0.5f, 0.5f};
const glm::vec2 kBottomLeft{0.0f, 0.0f};
const glm::vec2 kBottomRight{1.0f, 0.0f};
const glm::vec2 kRight{1.0f, 0.5f};

const Colour kBoostBlue{0.3f, 0.75f, 1.0f, 1.0f};
const Colour kHealthGreen{0.35f, 0.95f, 0.4f, 1.0f};
const Colour kCaptureGold{1.0f, 0.8f, 0.2f, 0.95f};
const Colour kMessageGold{1.0f, 0.92f, 0.45f, 1.0f};

// The craft starts over the day side, heading along it.
const glm::vec3 kCraftStart{0.15f, 0.45f, 1.0f};
const glm::vec3 kCraftHeading{0.0f, 1.0f, 0.0f};

// Flight heights of the enemy spawners: 5 to 10 above the shell, where the craft's missiles,
// flying straight off the curved shell, climb to within a few dozen units.
struct SpawnerPlace {
  glm::vec3 direction;
  float altitude;
};
const SpawnerPlace kSpawners[] = {{{0.6f, 0.8f, 0.3f}, 6.0f}, {{-0.7f, 0.5f, 0.6f}, 8.0f}};

// Race allowances: the touch director gives timeLimit + 10 for the first target and a fixed 12
// for every later one; the desktop director timeLimit + 5 and then timeLimit.
constexpr float kTouchRaceTimeLimit = 10.0f;
constexpr float kDesktopRaceTimeLimit = 10.0f;

template <class B, class Owner>
std::function<void()> call(B& behaviour, void (Owner::*operation)()) {
  Ref<B> target(behaviour);
  return [target, operation] { ((*target).*operation)(); };
}

Template mainExplosion() { return explosion("PlayerExplosion", 2.0f, 1.2f); }
Template largeExplosion() { return explosion("LargePlayerExplosion", 5.0f, 2.0f); }
Template missileSound() { return soundObject("MissileSound", "missile", 1.0f); }

// ---- the parts of every play scene

struct Hud {
  SceneObject* canvas = nullptr;
  TextLabel* centerText = nullptr;  // the director's messages, and the pause screen's
  TextLabel* waveText = nullptr;    // the target placer's wave messages
  TextLabel* scoreText = nullptr;
  Gauge boost;
};

struct PlayScene {
  BuildKind build = BuildKind::Touch;
  Planet planet;
  Craft craft;
  Hud hud;
  PauseManager* pause = nullptr;
  SceneObject* music = nullptr;
  SpawnTarget* placer = nullptr;
  PlayerControllerAndroid* touchFlight = nullptr;
  PlayerController* keyFlight = nullptr;
  Joystick* joystick = nullptr;
};

void scatterBuildings(World& world, const Planet& planet) {
  auto& spawner = world.createObject("SpawnOnSphere").addComponent<SpawnOnSphere>();
  spawner.planet = Ref<Transform>(planet.root->transform());
  spawner.parentObject = Ref<Transform>(planet.structures->transform());
  spawner.tallBuildings = tallBuilding();
  spawner.midBuildings = midBuilding();
  spawner.shortBuildings = shortBuilding();
  spawner.planetRadius = kSurfaceRadius;
}

SceneObject& musicPlayer(World& world) {
  SceneObject& music = world.createObject("Music");
  music.setTag("Music");
  auto& source = music.addComponent<AudioSource>();
  source.clip = "music";
  source.loop = true;
  return music;
}

// The one objective placer of a scene, tagged "SubManager"; it shows its waves on its own label.
SpawnTarget& objectivePlacer(World& world, const PlayScene& scene, Template objective) {
  SceneObject& holder = world.createObject("SubManager");
  holder.setTag("SubManager");
  auto& placer = holder.addComponent<SpawnTarget>();
  placer.centerText = Ref<TextLabel>(*scene.hud.waveText);
  placer.target = std::move(objective);
  // On the flight shell, where the craft flies through it.
  placer.planetRadius = kShellRadius;
  placer.planet = Ref<Transform>(scene.planet.root->transform());
  return placer;
}

// The labels and gauges both modes show.
Hud buildHud(World& world, const std::string& scoreName) {
  Hud hud;
  hud.canvas = &canvas(world, "CanvasObject");
  hud.scoreText = &label(world, *hud.canvas, scoreName, kTopLeft, {250.0f, -60.0f}, {440.0f, 70.0f},
                         "Score: 0", 52.0f, TextAlign::Left);
  hud.boost = gauge(world, *hud.canvas, "boostAmountTrack", "boostAmountBar", kTopLeft, {250.0f, -120.0f},
                    {420.0f, 30.0f}, kBoostBlue);
  hud.centerText = &label(world, *hud.canvas, "CenterText", kMiddle, {0.0f, 190.0f}, {1500.0f, 330.0f}, "",
                          64.0f, TextAlign::Centre, kMessageGold);
  hud.waveText = &label(world, *hud.canvas, "waveCenterText", kTop, {0.0f, -250.0f}, {1000.0f, 90.0f}, "",
                        52.0f, TextAlign::Centre, {1.0f, 1.0f, 1.0f, 1.0f});
  return hud;
}

// The touch controls: the stick, and the buttons bound to the flight controller.
Joystick& touchStick(World& world, SceneObject& canvasObject) {
  // The mapping needs the pivot at the lower-left corner, and the knob anchored at the centre.
  SceneObject& stick = widget(world, canvasObject, kJoystickName, kBottomLeft, {110.0f, 110.0f},
                              {340.0f, 340.0f}, {0.0f, 0.0f});
  auto& background = stick.addComponent<Image>();
  background.colour = {1.0f, 1.0f, 1.0f, 0.2f};
  background.rounded = true;
  SceneObject& knob = widget(world, stick, "Knob", kMiddle, {0.0f, 0.0f}, {140.0f, 140.0f});
  auto& face = knob.addComponent<Image>();
  face.colour = {1.0f, 1.0f, 1.0f, 0.8f};
  face.rounded = true;
  face.raycastTarget = false;
  // The joystick binds these at its start step; a finger already down before it keeps its press.
  stick.addComponent<PointerHandlers>();
  return stick.addComponent<Joystick>();
}

void flightButtons(World& world, SceneObject& canvasObject, PlayerControllerAndroid& flight) {
  button(world, canvasObject, kBoostButtonName, kBottomRight, {-450.0f, 150.0f}, {160.0f, 160.0f}, "BOOST",
         call(flight, &PlayerControllerAndroid::Boost), {0.2f, 0.55f, 1.0f, 0.9f});
  button(world, canvasObject, kFlipButtonName, kBottomRight, {-220.0f, 460.0f}, {160.0f, 160.0f}, "FLIP",
         call(flight, &PlayerControllerAndroid::flip), {0.3f, 0.8f, 0.4f, 0.9f});
}

// Fire: a press launches a missile (or, with the mini-gun on, starts the stream), the release
// ends the stream.
void weaponButtons(World& world, SceneObject& canvasObject, ShootingControllerAndroid& weapon) {
  SceneObject& fire =
      widget(world, canvasObject, kFireButtonName, kBottomRight, {-220.0f, 210.0f}, {230.0f, 230.0f});
  auto& face = fire.addComponent<Image>();
  face.colour = {0.95f, 0.25f, 0.2f, 0.9f};
  face.rounded = true;
  label(world, fire, std::string(kFireButtonName) + "Text", kMiddle, {0.0f, 0.0f}, {230.0f, 90.0f}, "FIRE",
        48.0f);
  auto& handlers = fire.addComponent<PointerHandlers>();
  Ref<ShootingControllerAndroid> gun(weapon);
  handlers.onPress = [gun](const PointerEvent&) {
    gun->PressedFireButton();
    if (!gun->isMiniGun) gun->PlayerShoot();
  };
  handlers.onRelease = [gun](const PointerEvent&) { gun->ReleasedFireButton(); };

  button(world, canvasObject, kMiniGunButtonName, kBottomRight, {-450.0f, 390.0f}, {140.0f, 140.0f}, "MINI",
         call(weapon, &ShootingControllerAndroid::MiniGun), {0.85f, 0.55f, 0.15f, 0.9f});
}

// The planet, the craft with its controller and banking, the HUD and the pause screen.
PlayScene buildPlayScene(World& world, BuildKind build, const std::string& scoreName,
                         const std::string& bodyName) {
  PlayScene scene;
  scene.build = build;
  scene.planet = buildPlanet(world, false);
  scatterBuildings(world, scene.planet);

  CraftLook look;
  look.bodyName = bodyName;
  scene.craft = buildCraft(world, kCraftStart, kCraftHeading, look);
  SceneObject& craft = *scene.craft.root;
  Ref<Light> nightLight = scene.craft.nightLight->getComponent<Light>();

  scene.hud = buildHud(world, scoreName);
  scene.pause = &buildPauseScreen(world, *scene.hud.canvas, *scene.hud.centerText,
                                  *scene.craft.camera->getComponent<Camera>());
  scene.music = &musicPlayer(world);

  if (build == BuildKind::Touch) {
    auto& flight = craft.addComponent<PlayerControllerAndroid>();
    flight.nightLight = nightLight;
    scene.joystick = &touchStick(world, *scene.hud.canvas);
    flight.androidJoystick = Ref<Joystick>(*scene.joystick);
    flightButtons(world, *scene.hud.canvas, flight);
    auto& tilt = scene.craft.body->addComponent<ShipTiltAndroid>();
    tilt.pauseManager = Ref<PauseManager>(*scene.pause);
    tilt.playerControllerAndroid = Ref<PlayerControllerAndroid>(flight);
    tilt.androidJoystick = Ref<Joystick>(*scene.joystick);
    scene.touchFlight = &flight;
  } else {
    auto& flight = craft.addComponent<PlayerController>();
    flight.nightLight = nightLight;
    auto& tilt = scene.craft.body->addComponent<ShipTilt>();
    tilt.pauseManager = Ref<PauseManager>(*scene.pause);
    tilt.playerController = Ref<PlayerController>(flight);
    scene.keyFlight = &flight;
  }
  return scene;
}

// ---- combat

void combatWeapons(World& world, PlayScene& scene) {
  Ref<SceneObject> launchLoc(*scene.craft.launchPoint);
  if (scene.build == BuildKind::Touch) {
    auto& weapon = scene.craft.root->addComponent<ShootingControllerAndroid>();
    weapon.fireRate = kPlayerFireRate;
    weapon.shootObject = playerMissile();
    weapon.launchLoc = launchLoc;
    weapon.minLaunchForce = kPlayerMissileSpeed;
    weapon.missleSound = missileSound();
    weapon.miniGunFireRate = 1.0f;
    weapon.miniGunTimeLeft = 10.0f;
    weapon.miniGunBullet = miniGunBullet();
    weaponButtons(world, *scene.hud.canvas, weapon);
  } else {
    auto& weapon = scene.craft.root->addComponent<ShootingController>();
    weapon.fireRate = kPlayerFireRate;
    weapon.shootObject = playerMissile();
    weapon.launchLoc = launchLoc;
    weapon.minLaunchForce = kPlayerMissileSpeed;
    weapon.missleSound = missileSound();
  }
}

struct CombatHud {
  Gauge health;
  Gauge capture;
};

CombatHud combatHud(World& world, SceneObject& canvasObject) {
  CombatHud hud;
  hud.health = gauge(world, canvasObject, "playerHealthTrack", "playerHealthBar", kTopLeft, {250.0f, -165.0f},
                     {420.0f, 30.0f}, kHealthGreen);
  hud.capture = gauge(world, canvasObject, "captureProgress", "captureProgressBar", kTop, {0.0f, -120.0f},
                      {140.0f, 140.0f}, kCaptureGold, Image::Fill::Radial);
  return hud;
}

// Wires a director member to the scene's labels and objects.
void wireDirector(GameManager& director, PlayScene& scene, const CombatHud& hud, SceneObject& subManager) {
  director.boostAmountBar = Ref<Image>(*scene.hud.boost.fill);
  director.player = Ref<SceneObject>(*scene.craft.root);
  director.captureProgress = Ref<SceneObject>(*hud.capture.track);
  director.captureProgressBar = Ref<Image>(*hud.capture.fill);
  director.centerText = Ref<TextLabel>(*scene.hud.centerText);
  director.CenterText = Ref<SceneObject>(scene.hud.centerText->object());
  director.pauseManager = Ref<PauseManager>(*scene.pause);
  director.subManager = Ref<SceneObject>(subManager);
  director.music = Ref<SceneObject>(*scene.music);
}

void enemySpawners(World& world, GameManagerAndroid& scoreKeeper) {
  int index = 1;
  for (const SpawnerPlace& place : kSpawners) {
    SceneObject& holder = world.createObject("EnemySpawner" + std::to_string(index++));
    holder.transform().setPosition(glm::normalize(place.direction) * (kShellRadius + place.altitude));
    auto& spawner = holder.addComponent<EnemySpawnerAndroid>();
    spawner.enemy = enemyPlane();
    spawner.spawnRate = 2.5f;
    spawner.maxEnemiesPerSession = 2;
    spawner.timeBetweenSessions = 12.0f;
    spawner.gameManager = Ref<GameManagerAndroid>(scoreKeeper);
  }
}

// Disasters over the planet in growing waves, with the warning panel at the right of the screen.
void disasters(World& world, const PlayScene& scene) {
  SceneObject& canvasObject = *scene.hud.canvas;
  Image& icons = image(world, canvasObject, "warningIcons", kRight, {-330.0f, 330.0f}, {110.0f, 110.0f},
                       {1.0f, 0.55f, 0.1f, 0.95f}, "warning", true);
  TextLabel& warnings = label(world, canvasObject, "Warnings", kRight, {-330.0f, 120.0f}, {600.0f, 320.0f},
                              "", 28.0f, TextAlign::Left);

  auto& waves = world.createObject("Disasters").addComponent<SpawnObjectivesOnSphere>();
  waves.maxMaxObjectives = 4;
  waves.spawnRate = 45.0f;
  waves.minSpawnRate = 20.0f;
  waves.objectiveLow = disaster(1);
  waves.objectiveMid = disaster(2);
  waves.objectiveHigh = disaster(3);
  waves.planetRadius = kSurfaceRadius;
  waves.parentObject = Ref<Transform>(scene.planet.structures->transform());
  waves.planet = Ref<Transform>(scene.planet.root->transform());
  waves.warningIcons = Ref<SceneObject>(icons.object());
  waves.Warnings = Ref<TextLabel>(warnings);
}

}  // namespace

void buildCombat(World& world, BuildKind build) {
  const bool touch = build == BuildKind::Touch;
  PlayScene scene = buildPlayScene(world, build, touch ? "scoreText" : "DayCounter", "planeBody");
  combatWeapons(world, scene);
  CombatHud hud = combatHud(world, *scene.hud.canvas);
  SpawnTarget& placer = objectivePlacer(world, scene, captureZone());

  // The enemies, spawners and zones find the touch member on the "GameManager" object; in the
  // desktop scene it sits there switched off and keeps the score for the desktop member.
  SceneObject& directors = world.createObject("GameManager");
  directors.setTag("GameManager");
  auto& scoreKeeper = directors.addComponent<GameManagerAndroid>();
  wireDirector(scoreKeeper, scene, hud, placer.object());
  scoreKeeper.scoreText = Ref<TextLabel>(*scene.hud.scoreText);
  GameManager* endsTheGame = &scoreKeeper;
  if (!touch) {
    scoreKeeper.enabled = false;
    auto& desktop = directors.addComponent<GameManager>();
    wireDirector(desktop, scene, hud, placer.object());
    desktop.DayCounter = Ref<TextLabel>(*scene.hud.scoreText);
    desktop.scoreKeeper = Ref<GameManagerAndroid>(scoreKeeper);
    endsTheGame = &desktop;
  }

  auto& health = scene.craft.root->addComponent<PlayerManager>();
  health.playerHealth = PlayerManager::kFullHealth;
  health.gameManager = Ref<GameManager>(*endsTheGame);
  health.pauseManager = Ref<PauseManager>(*scene.pause);
  health.playerHealthBar = Ref<Image>(*hud.health.fill);
  health.smallPlayerExplosion = mainExplosion();
  health.largePlayerExplosion = largeExplosion();
  health.planeBody = Ref<SceneObject>(*scene.craft.body);

  enemySpawners(world, scoreKeeper);
  if (!touch) disasters(world, scene);
}

// ---- race

void buildRace(World& world, BuildKind build) {
  const bool touch = build == BuildKind::Touch;
  PlayScene scene = buildPlayScene(world, build, "scoreText", "body");
  SpawnTarget& placer = objectivePlacer(world, scene, raceTarget());

  TextLabel& timer =
      label(world, *scene.hud.canvas, "Timer", kTop, {0.0f, -70.0f}, {700.0f, 90.0f}, "", 60.0f);
  TextLabel& boostText = label(world, *scene.hud.canvas, "boostText", kTopLeft, {250.0f, -170.0f},
                               {440.0f, 50.0f}, "", 32.0f, TextAlign::Left, kBoostBlue);

  SceneObject& holder = world.createObject("RaceGameManager");
  auto& scorer = scene.craft.root->addComponent<PlayerScore>();
  scorer.fireworkEffect = firework();
  scorer.fireworkSound = soundObject("FireworkSound", "firework", 2.0f);

  auto wire = [&](auto& director) {
    director.boostAmountBar = Ref<Image>(*scene.hud.boost.fill);
    director.Timer = Ref<TextLabel>(timer);
    director.pauseManager = Ref<PauseManager>(*scene.pause);
    director.centerText = Ref<TextLabel>(*scene.hud.centerText);
    director.spawnTargets = Ref<SpawnTarget>(placer);
    director.scoreText = Ref<TextLabel>(*scene.hud.scoreText);
    director.boostText = Ref<TextLabel>(boostText);
    director.player = Ref<SceneObject>(*scene.craft.root);
    director.body = Ref<SceneObject>(*scene.craft.body);
  };
  if (touch) {
    auto& director = holder.addComponent<RaceGameManagerAndroid>();
    wire(director);
    director.timeLimit = kTouchRaceTimeLimit;
    scorer.raceGameManager = Ref<RaceGameManagerAndroid>(director);
    // A slower craft than in combat: far targets are a real race against the clock.
    scene.touchFlight->moveSpeed = 7.0f;
    scene.touchFlight->boostSpeed = 14.0f;
  } else {
    auto& director = holder.addComponent<RaceGameManager>();
    wire(director);
    director.timeLimit = kDesktopRaceTimeLimit;
    director.playerController = Ref<PlayerController>(*scene.keyFlight);
    scorer.desktopRaceGameManager = Ref<RaceGameManager>(director);
  }
}
