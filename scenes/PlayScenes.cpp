#include "scenes/PlayScenes.h"

#include <cstdint>
#include <cstring>

#include "combat/CollisionWarning.h"
#include "combat/EnemySpawner.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "flight/FloatingStick.h"
#include "flight/Joystick.h"
#include "flight/PlayerController.h"
#include "flight/PlayerControllerAndroid.h"
#include "flight/ShipTilt.h"
#include "menu/PauseManager.h"
#include "menu/StoredSettings.h"
#include "modes/GameManager.h"
#include "modes/RaceGameManager.h"
#include "modes/SpawnObjectivesOnSphere.h"
#include "modes/SpawnTarget.h"
#include "names/GameNames.h"
#include "names/Icons.h"
#include "names/OptionKeys.h"
#include "scenes/Common.h"
#include "scenes/GaugeLook.h"
#include "scenes/Hud.h"
#include "scenes/KeyHints.h"
#include "scenes/PauseShade.h"
#include "scenes/Templates.h"
#include "scenes/ZonePointer.h"

using namespace scenes;

namespace {

// ---------------------------------------------------------------- tuning

// The craft starts over the day side, heading along it.
constexpr glm::vec3 kCraftStart{0.15f, 0.45f, 1.0f};
constexpr glm::vec3 kCraftHeading{0.0f, 1.0f, 0.0f};

// The enemy spawners, the collision warning, the mini-gun and the disasters are tuned in
// data/combat.toml and data/craft.toml.

// The race is tuned in data/race.toml.

// ---------------------------------------------------------------- layout (1920 x 1080 canvas)

// Top left: the score, the gauges with their captions, then the count of planes (combat) or
// the boost state (race).
constexpr glm::vec2 kScorePlace{250.0f, -60.0f};
constexpr glm::vec2 kScoreSize{440.0f, 70.0f};
constexpr glm::vec2 kBarSize{330.0f, 30.0f};
constexpr glm::vec2 kBoostBarPlace{345.0f, -120.0f};
constexpr glm::vec2 kHealthBarPlace{345.0f, -165.0f};
constexpr glm::vec2 kBoostTextPlace{310.0f, -210.0f};
// Top middle: the race clock, or the capture progress ring under its caption.
constexpr glm::vec2 kTimerPlace{0.0f, -70.0f};
constexpr glm::vec2 kCapturePlace{0.0f, -135.0f};
constexpr glm::vec2 kCaptureSize{140.0f, 140.0f};
// The wave messages at the foot of the top-left read-outs: the middle of the view is where the
// objective ahead and its arrow show.
constexpr glm::vec2 kWaveTextPlace{330.0f, -285.0f};
constexpr glm::vec2 kWaveTextSize{600.0f, 60.0f};
// The large messages above the middle (four lines at game over), between the wave messages and
// the pause screen's buttons.
constexpr glm::vec2 kCenterTextPlace{0.0f, 80.0f};
constexpr glm::vec2 kCenterTextSize{1500.0f, 330.0f};
// Bottom right: the disaster warnings (the keyboard build has no thumb buttons there).
constexpr glm::vec2 kWarningsPanelPlace{-330.0f, 330.0f};
constexpr glm::vec2 kWarningsPanelSize{600.0f, 400.0f};
// ... as a small card above the key hints the rest of the time.
constexpr glm::vec2 kWarningsCardPlace{-215.0f, 210.0f};
constexpr glm::vec2 kWarningsCardSize{370.0f, 220.0f};
constexpr float kWarningsBoardSeconds = 4.0f;
// Under the gauges: the count of planes.
constexpr glm::vec2 kPlanesCountPlace{260.0f, -215.0f};
// At game over: what ended the game on a banner over the result, the card of figures between the
// result and its buttons, and the new-best mark on the card's top right corner.
constexpr glm::vec2 kCauseBannerPlace{0.0f, 330.0f};
constexpr glm::vec2 kCauseBannerSize{640.0f, 110.0f};
constexpr glm::vec2 kResultCardPlace{0.0f, -170.0f};
constexpr glm::vec2 kResultCardSize{1180.0f, 130.0f};
constexpr glm::vec2 kNewBestPlace{-20.0f, 30.0f};
constexpr glm::vec2 kNewBestSize{260.0f, 64.0f};
// Bottom: the stick on the left, the thumb buttons on the right; the key hints in the middle.
constexpr glm::vec2 kStickPlace{110.0f, 110.0f};
constexpr glm::vec2 kStickSize{340.0f, 340.0f};
constexpr glm::vec2 kStickAreaSize{760.0f, 600.0f};
constexpr glm::vec2 kKnobSize{140.0f, 140.0f};
constexpr glm::vec2 kFirePlace{-220.0f, 210.0f};
constexpr float kFireSize = 230.0f;
constexpr glm::vec2 kBoostPlace{-450.0f, 150.0f};
constexpr glm::vec2 kFlipPlace{-220.0f, 460.0f};
constexpr float kThumbSize = 160.0f;
constexpr glm::vec2 kMiniGunPlace{-450.0f, 400.0f};
constexpr float kMiniGunSize = 150.0f;
constexpr glm::vec2 kKeysHintPlace{0.0f, 40.0f};
// As the controls size grows, the thumbs' controls grow out of these points (their margins from
// the corners stay as they are), and the stick comes nearer its corner, so the read-outs above
// it keep their room.
constexpr glm::vec2 kThumbsMargin{-105.0f, 70.0f};
constexpr float kStickMarginAtLargest = 80.0f;
constexpr float kLargestControls = 1.5f;
constexpr glm::vec2 kLowMessagePlace{0.0f, 300.0f};
constexpr float kLowMessageHeight = 440.0f;
constexpr float kLowMessageMargin = 30.0f;  // from the controls either side

constexpr Colour kMessageGold{1.0f, 0.92f, 0.45f, 1.0f};
constexpr Colour kBannerRed{0.75f, 0.1f, 0.08f, 0.92f};

// The HUD's and pointers' colours, by the player's choice: the game's own, or a set that every
// kind of colour blindness tells apart (after Okabe and Ito: sky blue, yellow, vermilion,
// orange, reddish purple).
struct HudPalette {
  Colour boost, health, lowHealth, capture, warning, enemy, target;
};
constexpr HudPalette kStandardColours{{0.3f, 0.75f, 1.0f, 1.0f},  {0.35f, 0.95f, 0.4f, 1.0f},
                                      {1.0f, 0.3f, 0.25f, 1.0f},  {1.0f, 0.8f, 0.2f, 0.95f},
                                      {1.0f, 0.55f, 0.1f, 0.95f}, {1.0f, 0.3f, 0.25f, 1.0f},
                                      {1.0f, 0.85f, 0.3f, 1.0f}};
constexpr HudPalette kColourBlindSafe{{0.34f, 0.71f, 0.91f, 1.0f}, {0.94f, 0.89f, 0.26f, 1.0f},
                                      {0.84f, 0.37f, 0.0f, 1.0f},  {0.8f, 0.47f, 0.65f, 0.95f},
                                      {0.9f, 0.62f, 0.0f, 0.95f},  {0.84f, 0.37f, 0.0f, 1.0f},
                                      {0.94f, 0.89f, 0.26f, 1.0f}};
const HudPalette& colours(World& world) {
  return option_keys::colourPalette.read(world.settings()) != 0 ? kColourBlindSafe : kStandardColours;
}

const std::vector<Control> kCombatKeys = {Control::Speed, Control::SteerLeft, Control::SteerRight,
                                          Control::Boost, Control::Flip,      Control::Fire,
                                          Control::Pause};
const std::vector<Control> kRaceKeys = {Control::Speed, Control::SteerLeft, Control::SteerRight,
                                        Control::Boost, Control::Flip,      Control::Pause};

// ---------------------------------------------------------------- the parts of every play scene

struct Hud {
  SceneObject* canvas = nullptr;
  TextLabel* centerText = nullptr;  // the director's messages, and the pause screen's
  TextLabel* waveText = nullptr;    // the target placer's wave messages
  TextLabel* scoreText = nullptr;
  Gauge boost;
};

struct PlayScene {
  bool touch = true;
  Planet planet;
  Craft craft;
  Hud hud;
  PauseManager* pause = nullptr;
  SceneObject* music = nullptr;
  // One of the two, by build.
  PlayerControllerAndroid* touchFlight = nullptr;
  PlayerController* keyFlight = nullptr;
};

// A gauge's caption in its own colour, on the gauge's track so it shows and hides with it: left of
// a bar (with the gauge's picture before it), over a ring.
void caption(World& world, const Gauge& gauge, const char* text, Colour colour, const char* icon = nullptr,
             const char* lowIcon = nullptr, Colour lowColour = {}) {
  const bool ring = gauge.fill->fill == Image::Fill::Radial;
  label(world, *gauge.track, gauge.track->name() + "Caption", ring ? anchor::top : anchor::left,
        ring ? glm::vec2(0.0f, 25.0f) : glm::vec2(-65.0f, 0.0f),
        ring ? glm::vec2(300.0f, 40.0f) : glm::vec2(120.0f, 40.0f), text, ring ? 28.0f : 26.0f,
        ring ? TextAlign::Centre : TextAlign::Left, colour);
  if (!icon) return;
  Image& picture = image(world, *gauge.track, gauge.track->name() + "Icon", anchor::left, {-150.0f, 0.0f},
                         {40.0f, 40.0f}, colour, icon);
  auto& look = gauge.track->addComponent<GaugeLook>();
  look.fill = Ref<Image>(*gauge.fill);
  look.icon = Ref<Image>(picture);
  look.colour = colour;
  look.iconTexture = icon;
  look.lowColour = lowColour;
  look.lowIconTexture = lowIcon ? lowIcon : "";
  if (!lowIcon) return;
  // The alarm while it is low: straight on, not from a place in the world.
  auto& alarm = gauge.track->addComponent<AudioSource>();
  alarm.clip = "alarm";
  alarm.loop = true;
  alarm.playOnCreate = false;
  alarm.inWorld = false;
  gauge.track->addComponent<AudioSet>();  // at the effects volume
  look.alarm = Ref<AudioSource>(alarm);
}

// The labels and the gauge both modes show.
Hud buildHud(World& world, const std::string& scoreName) {
  Hud hud;
  hud.canvas = &canvas(world, "CanvasObject");
  hud.scoreText = &growing(label(world, *hud.canvas, scoreName, anchor::topLeft, kScorePlace, kScoreSize,
                                 "Score: 0", 52.0f, TextAlign::Left));
  hud.boost = gauge(world, *hud.canvas, "boostAmountTrack", "boostAmountBar", anchor::topLeft, kBoostBarPlace,
                    kBarSize, colours(world).boost);
  growing(*hud.boost.track);
  caption(world, hud.boost, "BOOST", colours(world).boost, "icon_boost");
  hud.centerText = &label(world, *hud.canvas, "CenterText", anchor::middle, kCenterTextPlace, kCenterTextSize,
                          "", 64.0f, TextAlign::Centre, kMessageGold);
  hud.waveText = &growing(label(world, *hud.canvas, "waveCenterText", anchor::topLeft, kWaveTextPlace,
                                kWaveTextSize, "", 42.0f, TextAlign::Left, palette::white));
  return hud;
}

// The stick: its pivot at the lower-left corner (so its centre is the rest position), the knob
// anchored at its centre. It stands on its area, the lower left of the screen (clear of the
// read-outs above and the middle): with the floating stick chosen, a thumb landing anywhere there
// brings the stick to it.
// Made before the pause screen, whose buttons lie over the area and keep their taps.
Joystick& touchStick(World& world, SceneObject& canvasObject) {
  // The area and the stick grow together; their places are given in canvas units at this size.
  const float grown = world.ui().interfaceScale();
  const float margin =
      kStickPlace.x + (kStickMarginAtLargest - kStickPlace.x) * (grown - 1.0f) / (kLargestControls - 1.0f);
  const glm::vec2 areaSize{kStickAreaSize.x,
                           std::max(kStickAreaSize.y, margin + kStickSize.y * grown + 20.0f)};
  SceneObject& area = growing(widget(world, canvasObject, kStickAreaName, anchor::bottomLeft, {0.0f, 0.0f},
                                     areaSize / grown, anchor::bottomLeft));
  SceneObject& stick = widget(world, area, kJoystickName, anchor::bottomLeft, glm::vec2(margin) / grown,
                              kStickSize, anchor::bottomLeft);
  world.ui().bind(stick, UiAction::Steer);
  auto& background = stick.addComponent<Image>();
  background.colour = {1.0f, 1.0f, 1.0f, 0.2f};
  background.rounded = true;
  image(world, stick, "Knob", anchor::middle, {0.0f, 0.0f}, kKnobSize, {1.0f, 1.0f, 1.0f, 0.8f}, "", true);
  // The joystick binds these at its start step.
  stick.addComponent<PointerHandlers>();
  Joystick& joystick = stick.addComponent<Joystick>();
  area.addComponent<PointerHandlers>();
  auto& floating = area.addComponent<FloatingStick>();
  floating.stick = Ref<Joystick>(joystick);
  floating.floating = option_keys::isOn(world.settings(), option_keys::floatingStick);
  return joystick;
}

// A thumb button's place at the controls size: the cluster grows out of its margin's point.
glm::vec2 thumbPlace(World& world, glm::vec2 place) {
  const float grown = world.ui().interfaceScale();
  return (kThumbsMargin + (place - kThumbsMargin) * grown) / grown;
}

void flightButtons(World& world, SceneObject& canvasObject, PlayerControllerAndroid& flight) {
  Button& boost = iconButton(world, canvasObject, kBoostButtonName, anchor::bottomRight,
                             thumbPlace(world, kBoostPlace), kThumbSize, icons::bolt, "BOOST",
                             call(flight, &PlayerControllerAndroid::Boost), {0.2f, 0.55f, 1.0f, 0.9f});
  world.ui().bind(growing(boost.object()), UiAction::Boost);
  Button& flip = iconButton(world, canvasObject, kFlipButtonName, anchor::bottomRight,
                            thumbPlace(world, kFlipPlace), kThumbSize, icons::undo, "FLIP",
                            call(flight, &PlayerControllerAndroid::flip), {0.3f, 0.8f, 0.4f, 0.9f});
  world.ui().bind(growing(flip.object()), UiAction::Flip);
}

// The touch craft: the stick and its buttons steer it, its body banks with the stick.
void touchFlight(World& world, PlayScene& scene, Joystick& stick) {
  auto& flight = scene.craft.root->addComponent<PlayerControllerAndroid>();
  flight.nightLight = scene.craft.light();
  flight.androidJoystick = Ref<Joystick>(stick);
  flightButtons(world, *scene.hud.canvas, flight);

  auto& tilt = scene.craft.body->addComponent<ShipTiltAndroid>();
  tilt.pauseManager = Ref<PauseManager>(*scene.pause);
  tilt.playerControllerAndroid = Ref<PlayerControllerAndroid>(flight);
  tilt.androidJoystick = Ref<Joystick>(stick);
  scene.touchFlight = &flight;
}

// The keyboard craft, with the keys written along the bottom of the screen.
void keyFlight(World& world, PlayScene& scene, const std::vector<Control>& keys) {
  auto& flight = scene.craft.root->addComponent<PlayerController>();
  flight.nightLight = scene.craft.light();
  auto& tilt = scene.craft.body->addComponent<ShipTilt>();
  tilt.pauseManager = Ref<PauseManager>(*scene.pause);
  tilt.playerController = Ref<PlayerController>(flight);
  KeyHints& hint = keyHintBar(world, *scene.hud.canvas, "keysHint", anchor::bottom, kKeysHintPlace,
                              {1600.0f, 60.0f}, keys);
  hint.getComponent<TextLabel>()->colour = {1.0f, 1.0f, 1.0f, 0.85f};
  scene.pause->playingOnly.emplace_back(hint.object());
  scene.keyFlight = &flight;
}

// Grown controls and read-outs reach into the middle message's place: in play it sits low in the
// middle, between the thumbs' controls (or left of the disaster warnings), as wide as the room
// they leave, and goes back over the pause buttons when the game is paused or over.
void lowMessage(World& world, const PlayScene& scene) {
  const float grown = world.ui().interfaceScale();
  if (grown <= 1.0f) return;
  float left = 0.0f;
  float right = Canvas::kReferenceWidth + kWarningsPanelPlace.x - kWarningsPanelSize.x * 0.5f;
  if (scene.touch) {
    const Rect stick = world.find(kJoystickName)->getComponent<RectTransform>()->canvasRect();
    left = stick.x + stick.width;
    for (auto [place, size] : {std::pair{kBoostPlace, kThumbSize}, std::pair{kMiniGunPlace, kMiniGunSize}})
      right = std::min(right, Canvas::kReferenceWidth + (thumbPlace(world, place).x - size * 0.5f) * grown);
  }
  const float middle = Canvas::kReferenceWidth * 0.5f;
  const float width = 2.0f * std::min(middle - left, right - middle) - 2.0f * kLowMessageMargin;
  PauseShade::TwoPlaces two{Ref<RectTransform>(*scene.hud.centerText->object().getComponent<RectTransform>()),
                            {anchor::bottom, kLowMessagePlace, {width, kLowMessageHeight}},
                            {anchor::middle, kCenterTextPlace, kCenterTextSize}};
  two.widget->place(two.playing.anchor, two.playing.position, two.playing.size);
  scene.pause->getComponent<PauseShade>()->twoPlaces.push_back(two);
}

// The planet with its buildings, the craft with its controller and banking, the HUD, the pause
// screen and the music.
PlayScene buildPlayScene(World& world, BuildKind build, const std::string& scoreName,
                         const std::string& bodyName, const std::vector<Control>& keys) {
  PlayScene scene;
  scene.touch = build == BuildKind::Touch;
  scene.planet = buildPlanet(world, false);
  scatterBuildings(world, scene.planet);

  CraftLook look;
  look.bodyName = bodyName;
  scene.craft = buildCraft(world, kCraftStart, kCraftHeading, look);
  scene.hud = buildHud(world, scoreName);
  Joystick* stick = scene.touch ? &touchStick(world, *scene.hud.canvas) : nullptr;
  scene.pause = &buildPauseScreen(world, *scene.hud.canvas, *scene.hud.centerText, scene.craft.mainCamera());
  // The wave messages clear themselves on scaled time, which stops at game over.
  scene.pause->playingOnly.emplace_back(scene.hud.waveText->object());
  scene.music = &musicPlayer(world);
  // Started straight here on a fresh install (--scene, ?scene=), the music still plays.
  settings_keys::storeFirstRunVolumes(world.settings());

  if (stick)
    touchFlight(world, scene, *stick);
  else
    keyFlight(world, scene, keys);
  lowMessage(world, scene);
  return scene;
}

// The one objective placer of a scene, tagged "SubManager"; it shows its waves on its own label.
SpawnTarget& objectivePlacer(World& world, const PlayScene& scene, Template objective) {
  SceneObject& holder = world.createObject(object_names::SubManager);
  holder.setTag(tags::SubManager);
  auto& placer = holder.addComponent<SpawnTarget>();
  placer.centerText = Ref<TextLabel>(*scene.hud.waveText);
  placer.target = std::move(objective);
  // On the flight shell, where the craft flies through it.
  placer.planetRadius = kShellRadius;
  placer.planet = Ref<Transform>(scene.planet.root->transform());
  return placer;
}

// ---------------------------------------------------------------- combat

// The fire button: a press launches a missile (or, with the mini-gun on, starts the stream), the
// release ends the stream. The mini-gun button switches the gun on.
void weaponButtons(World& world, SceneObject& canvasObject, ShootingControllerAndroid& weapon) {
  SceneObject& fire = growing(widget(world, canvasObject, kFireButtonName, anchor::bottomRight,
                                     thumbPlace(world, kFirePlace), {kFireSize, kFireSize}));
  world.ui().bind(fire, UiAction::Fire);
  auto& face = fire.addComponent<Image>();
  face.colour = {0.95f, 0.25f, 0.2f, 0.9f};
  face.rounded = true;
  controlFace(world, fire, kFireButtonName, kFireSize, icons::crosshairs, "FIRE");
  auto& handlers = fire.addComponent<PointerHandlers>();
  Ref<ShootingControllerAndroid> gun(weapon);
  handlers.onPress = [gun](const PointerEvent&) {
    gun->PressedFireButton();
    if (!gun->isMiniGun) gun->PlayerShoot();
  };
  handlers.onRelease = [gun](const PointerEvent&) { gun->ReleasedFireButton(); };

  Button& miniGun =
      iconButton(world, canvasObject, kMiniGunButtonName, anchor::bottomRight,
                 thumbPlace(world, kMiniGunPlace), kMiniGunSize, icons::ellipsis, "MINI",
                 call(weapon, &ShootingControllerAndroid::MiniGun), {0.85f, 0.55f, 0.15f, 0.9f});
  world.ui().bind(growing(miniGun.object()), UiAction::MiniGun);
}

void combatWeapons(World& world, const PlayScene& scene) {
  if (!scene.touch) {
    loadMissiles(scene.craft.root->addComponent<ShootingController>(), scene.craft);
    return;
  }
  auto& weapon = scene.craft.root->addComponent<ShootingControllerAndroid>();
  loadMissiles(weapon, scene.craft);
  world.tuning().section("craft", "miniGun").apply(weapon);
  weapon.miniGunBullet = miniGunBullet();
  weaponButtons(world, *scene.hud.canvas, weapon);
}

struct CombatHud {
  Gauge health;
  Gauge capture;
};

CombatHud combatHud(World& world, SceneObject& canvasObject) {
  CombatHud hud{gauge(world, canvasObject, "playerHealthTrack", "playerHealthBar", anchor::topLeft,
                      kHealthBarPlace, kBarSize, colours(world).health),
                gauge(world, canvasObject, "captureProgress", "captureProgressBar", anchor::top,
                      kCapturePlace, kCaptureSize, colours(world).capture, Image::Fill::Radial)};
  growing(*hud.health.track);
  growing(*hud.capture.track);
  caption(world, hud.health, "HEALTH", colours(world).health, "icon_health", "icon_warning",
          colours(world).lowHealth);
  caption(world, hud.capture, "CAPTURE ZONE", colours(world).capture);
  return hud;
}

// Wires a director member to the scene's labels and objects.
void wireDirector(GameManager& director, const PlayScene& scene, const CombatHud& hud,
                  SceneObject& subManager) {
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

// The directors on the object tagged "GameManager". The enemies, spawners and zones find the
// touch member there; in the desktop scene it sits there switched off and keeps the score for the
// desktop member, whose GameOver stores and shows it.
struct Directors {
  GameManagerAndroid* scoreKeeper = nullptr;
  GameManager* endsTheGame = nullptr;
};

Directors combatDirectors(World& world, const PlayScene& scene, const CombatHud& hud,
                          SceneObject& subManager) {
  SceneObject& holder = world.createObject(object_names::GameManager);
  holder.setTag(tags::GameManager);
  auto& scoreKeeper = holder.addComponent<GameManagerAndroid>();
  wireDirector(scoreKeeper, scene, hud, subManager);
  scoreKeeper.scoreText = Ref<TextLabel>(*scene.hud.scoreText);
  if (scene.touch) return {&scoreKeeper, &scoreKeeper};

  scoreKeeper.enabled = false;
  auto& desktop = holder.addComponent<GameManager>();
  wireDirector(desktop, scene, hud, subManager);
  desktop.DayCounter = Ref<TextLabel>(*scene.hud.scoreText);
  desktop.scoreKeeper = Ref<GameManagerAndroid>(scoreKeeper);
  return {&scoreKeeper, &desktop};
}

void craftHealth(const PlayScene& scene, const CombatHud& hud, GameManager& endsTheGame) {
  auto& health = scene.craft.root->addComponent<PlayerManager>();
  health.playerHealth = PlayerManager::kFullHealth;
  health.gameManager = Ref<GameManager>(endsTheGame);
  health.pauseManager = Ref<PauseManager>(*scene.pause);
  health.playerHealthBar = Ref<Image>(*hud.health.fill);
  const TuningSection tuning = scene.craft.root->world().tuning().section("combat", "playerHealth");
  health.smallPlayerExplosion = explosion("PlayerExplosion", tuning.section("smallPlayerExplosion"));
  health.largePlayerExplosion = explosion("LargePlayerExplosion", tuning.section("largePlayerExplosion"));
  health.planeBody = Ref<SceneObject>(*scene.craft.body);
}

// One spawner a [[spawners]] table of data/combat.toml, in the file's order.
void enemySpawners(World& world, GameManagerAndroid& scoreKeeper) {
  const TuningSection spawnPoint = world.tuning().section("combat", "spawnPoint");
  for (const TuningSection& tuning : world.tuning().file("combat").list("spawners")) {
    SceneObject& holder = world.createObject(tuning.get<std::string>("name"));
    auto& place = spawnPoint.apply(holder.addComponent<SpawnPoint>());
    place.altitude = kShellRadius + kEnemyAltitude;
    auto& spawner = tuning.apply(holder.addComponent<EnemySpawnerAndroid>());
    spawner.enemy = enemyPlane();
    spawner.gameManager = Ref<GameManagerAndroid>(scoreKeeper);
  }
}

// Disasters over the planet in growing waves, with the warning panel at the right of the screen.
void disasters(World& world, const PlayScene& scene) {
  SceneObject& canvasObject = *scene.hud.canvas;
  // The warnings on a panel at the bottom right, clear of the middle messages: the whole board
  // for a few seconds when the list changes, then a small card in the corner.
  Image& board = image(world, canvasObject, "warningsPanel", anchor::bottomRight, kWarningsPanelPlace,
                       kWarningsPanelSize, palette::panel, "", true);
  scene.pause->getComponent<PauseShade>()->awayWhileShown.emplace_back(board.object());
  Image& icons = image(world, board.object(), "warningIcons", anchor::topLeft, {70.0f, -60.0f},
                       {90.0f, 90.0f}, colours(world).warning, "warning", true);
  // The sign reads as a warning beside the list of disasters under it.
  TextLabel& sign = label(world, icons.object(), "warningIconsText", anchor::middle, {0.0f, 0.0f},
                          {90.0f, 90.0f}, "!", 64.0f);
  sign.object().getComponent<RectTransform>()->stretch();
  // The list keeps clear of the sign (under it on the board, beside it on the card), so a larger
  // text size cannot run the first line into it.
  TextLabel& warnings = label(world, board.object(), "Warnings", anchor::middle, {5.0f, -52.5f},
                              {550.0f, 275.0f}, "", 28.0f, TextAlign::Left);
  auto& shown = board.object().addComponent<DisasterBoard>();
  shown.panel = board.object().getComponent<RectTransform>();
  shown.warnings = Ref<TextLabel>(warnings);
  shown.icon = icons.object().getComponent<RectTransform>();
  shown.sign = Ref<TextLabel>(sign);
  shown.board = {anchor::bottomRight,
                 kWarningsPanelPlace,
                 kWarningsPanelSize,
                 {70.0f, -60.0f},
                 {90.0f, 90.0f},
                 {5.0f, -52.5f},
                 {550.0f, 275.0f},
                 28.0f,
                 64.0f};
  shown.card = {anchor::bottomRight,
                kWarningsCardPlace,
                kWarningsCardSize,
                {34.0f, -30.0f},
                {44.0f, 44.0f},
                {23.0f, 1.0f},
                {284.0f, 190.0f},
                19.0f,
                34.0f};
  shown.boardSeconds = kWarningsBoardSeconds;

  auto& waves = world.tuning()
                    .section("combat", "disasters")
                    .apply(world.createObject("Disasters").addComponent<SpawnObjectivesOnSphere>());
  waves.objectiveLow = disaster(1);
  waves.objectiveMid = disaster(2);
  waves.objectiveHigh = disaster(3);
  waves.planetRadius = kSurfaceRadius;
  waves.parentObject = Ref<Transform>(scene.planet.structures->transform());
  waves.planet = Ref<Transform>(scene.planet.root->transform());
  waves.warningIcons = Ref<SceneObject>(icons.object());
  waves.Warnings = Ref<TextLabel>(warnings);
}

// ---------------------------------------------------------------- race

// The fly-through scorer on the craft, reporting to the scene's director.
PlayerScore& raceScorer(const PlayScene& scene) {
  auto& scorer = scene.craft.root->addComponent<PlayerScore>();
  scorer.fireworkEffect = firework();
  scorer.fireworkSound = soundObject("FireworkSound", "firework",
                                     scene.craft.root->world().tuning().section("race", "fireworkSound"));
  return scorer;
}

// ---------------------------------------------------------------- the helpers over the world

// Markers, pointers and hit feedback follow the world over the whole screen, on a canvas of
// their own under the play screen's controls.
constexpr int kUnderTheHud = -1;
constexpr glm::vec2 kMarkerSize{70.0f, 70.0f};
constexpr glm::vec2 kPointerSize{110.0f, 110.0f};
constexpr glm::vec2 kPointerMarkSize{18.0f, 18.0f};
constexpr int kMarkers = 6;
constexpr int kPointers = 3;
constexpr int kPopUps = 4;

Colour faded(Colour colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// Rings on what the finder returns in view, pointers with the distance toward the nearest out of view.
// The pointers keep off what `keepClear` shows.
EdgeIndicators& indicators(World& world, SceneObject& marks, const std::string& name, Colour colour,
                           int markerCount, int pointerCount, EdgeIndicators::Finder targets,
                           std::vector<Ref<SceneObject>> keepClear,
                           Image::Shape pointerShape = Image::Shape::Chevron) {
  auto& indicators = world.createObject(name).addComponent<EdgeIndicators>();
  indicators.targets = std::move(targets);
  indicators.planetCentre = glm::vec3(0.0f);
  indicators.keepClearOf = std::move(keepClear);
  if (Ref<SceneObject> hints = world.find("keysHint")) indicators.below = hints;
  // Brackets round what is in view; pointers at the edge turned the way to turn, with the
  // target's mark and distance inside.
  for (int i = 0; i < markerCount; ++i) {
    Image& marker = image(world, marks, name + "Marker" + std::to_string(i), anchor::bottomLeft, {0.0f, 0.0f},
                          kMarkerSize, faded(colour, 0.9f));
    marker.shape = Image::Shape::Brackets;
    indicators.markers.push_back(Ref<SceneObject>(marker.object()));
  }
  for (int i = 0; i < pointerCount; ++i) {
    Image& pointer = image(world, marks, name + "Pointer" + std::to_string(i), anchor::bottomLeft,
                           {0.0f, 0.0f}, kPointerSize, faded(colour, 0.95f));
    pointer.shape = pointerShape;
    image(world, pointer.object(), pointer.object().name() + "Mark", anchor::middle, {0.0f, 14.0f},
          kPointerMarkSize, faded(colour, 0.95f), "", true);
    label(world, pointer.object(), pointer.object().name() + "Distance", anchor::middle, {0.0f, -16.0f},
          {kPointerSize.x, 40.0f}, "", 28.0f);
    indicators.pointers.push_back(Ref<SceneObject>(pointer.object()));
  }
  return indicators;
}

// A finder of the positions of what carries `tag`.
EdgeIndicators::Finder taggedPositions(World& world, const char* tag) {
  return [&world, tag](std::vector<glm::vec3>& points) {
    for (const Ref<SceneObject>& object : world.findAllWithTag(tag))
      points.push_back(object->transform().position());
  };
}

// The places of the disasters standing on the ground, for their pointers. A disaster stays where
// it broke out, so the places are worked out again only when something on the ground comes, goes
// or is switched on or off, or the ground itself moves: a planet of thousands of them costs a copy
// of the list a frame.
class DisasterPlaces {
 public:
  explicit DisasterPlaces(Ref<Transform> ground) : ground_(std::move(ground)) {}

  void operator()(std::vector<glm::vec3>& points) {
    const Transform::Pose pose = ground_->pose();
    const std::uint64_t version = ground_->object().world().registry().hierarchyVersion();
    const std::size_t standing = ground_->children().size();
    // Bit for bit: the places are the same sums of the same numbers only for the same pose.
    if (version != version_ || standing != standing_ || std::memcmp(&pose, &pose_, sizeof pose) != 0) {
      version_ = version;
      standing_ = standing;
      pose_ = pose;
      places_.clear();
      for (Transform* child : ground_->children())
        if (child->object().name().ends_with("Disaster") && child->object().activeInHierarchy())
          places_.push_back(pose.transformPoint(child->localPosition));
    }
    points.insert(points.end(), places_.begin(), places_.end());
  }

 private:
  Ref<Transform> ground_;
  std::uint64_t version_ = 0;
  std::size_t standing_ = 0;
  Transform::Pose pose_{};
  std::vector<glm::vec3> places_;
};

SceneObject& worldMarksCanvas(World& world) { return canvas(world, "WorldMarksCanvas", kUnderTheHud); }

// The flash, the "+N" pop-ups and the red edge on the world marks' canvas.
void hitFeedback(World& world, SceneObject& marks, std::function<int()> score,
                 std::function<float()> health) {
  auto& feedback = world.createObject("HitFeedback").addComponent<HitFeedback>();
  feedback.score = std::move(score);
  feedback.health = std::move(health);
  Image& hurt = image(world, marks, "hurtEdge", anchor::middle, {0.0f, 0.0f}, {0.0f, 0.0f},
                      {0.9f, 0.05f, 0.05f, 0.0f}, "vignette");
  hurt.object().getComponent<RectTransform>()->stretch();
  feedback.hurt = Ref<Image>(hurt);
  feedback.flash = Ref<SceneObject>(image(world, marks, "hitFlash", anchor::bottomLeft, {0.0f, 0.0f},
                                          {140.0f, 140.0f}, {1.0f, 0.95f, 0.7f, 0.8f}, "", true)
                                        .object());
  for (int i = 0; i < kPopUps; ++i)
    feedback.popUps.push_back(
        Ref<TextLabel>(label(world, marks, "scorePopUp" + std::to_string(i), anchor::bottomLeft, {0.0f, 0.0f},
                             {200.0f, 80.0f}, "", 60.0f, TextAlign::Centre, palette::gold)));
}

// The result screen: what goes at game over, the banner naming what ended the game, the card of
// the game's figures, and the new-best mark beside the card's best.
ResultScreen& resultScreen(World& world, const PlayScene& scene, std::vector<std::string> hidden,
                           const char* bestKey, std::function<int()> score) {
  auto& result = world.createObject("ResultScreen").addComponent<ResultScreen>();
  result.pause = Ref<PauseManager>(*scene.pause);
  result.bestKey = bestKey;
  result.score = std::move(score);
  hidden.insert(hidden.end(), {"waveCenterText", "keysHint", "WorldMarksCanvas", kStickAreaName,
                               kFireButtonName, kBoostButtonName, kFlipButtonName, kMiniGunButtonName});
  // Grown, the gauges reach the cause banner; the thumb controls would sit under the pause
  // buttons, so they are not drawn while the game is paused.
  if (world.ui().interfaceScale() > 1.0f) {
    hidden.insert(hidden.end(), {"boostAmountTrack", "playerHealthTrack"});
    auto& shade = *scene.pause->getComponent<PauseShade>();
    for (const char* name :
         {kStickAreaName, kFireButtonName, kBoostButtonName, kFlipButtonName, kMiniGunButtonName})
      if (Ref<SceneObject> widget = world.find(name)) shade.unseenWhileShown.push_back(widget);
  }
  for (const std::string& name : hidden)
    if (Ref<SceneObject> widget = world.find(name)) result.hideAtGameOver.push_back(widget);

  Image& band = image(world, *scene.hud.canvas, "causeBanner", anchor::middle, kCauseBannerPlace,
                      kCauseBannerSize, kBannerRed, "", true);
  result.bannerText = Ref<TextLabel>(label(world, band.object(), "causeText", anchor::middle, {0.0f, 0.0f},
                                           kCauseBannerSize, "", 64.0f, TextAlign::Centre, palette::white));
  result.banner = Ref<SceneObject>(band.object());
  Image& panel = image(world, *scene.hud.canvas, "resultCard", anchor::middle, kResultCardPlace,
                       kResultCardSize, palette::panel, "", true);
  result.cardText = Ref<TextLabel>(label(world, panel.object(), "resultFigures", anchor::middle, {0.0f, 0.0f},
                                         kResultCardSize, "", 34.0f, TextAlign::Centre, palette::white));
  result.card = Ref<SceneObject>(panel.object());
  // The mark stands over the card's right end, by the best it beat.
  Image& badge = image(world, panel.object(), "newBestMark", anchor::topRight, kNewBestPlace, kNewBestSize,
                       palette::gold, "", true);
  label(world, badge.object(), "newBestText", anchor::middle, {0.0f, 0.0f}, kNewBestSize, "New best!", 40.0f,
        TextAlign::Centre, {0.15f, 0.1f, 0.02f, 1.0f});
  result.newBest = Ref<SceneObject>(badge.object());
  // Over the dim layer, as bright as the result itself.
  auto& shade = *scene.pause->getComponent<PauseShade>();
  shade.overShade.push_back(result.banner);
  shade.overShade.push_back(result.card);
  return result;
}

}  // namespace

void buildCombat(World& world, BuildKind build) {
  PlayScene scene = buildPlayScene(world, build, build == BuildKind::Touch ? "scoreText" : "DayCounter",
                                   "planeBody", kCombatKeys);
  combatWeapons(world, scene);
  CombatHud hud = combatHud(world, *scene.hud.canvas);
  SpawnTarget& zones = objectivePlacer(world, scene, captureZone());
  Directors directors = combatDirectors(world, scene, hud, zones.object());
  craftHealth(scene, hud, *directors.endsTheGame);
  enemySpawners(world, *directors.scoreKeeper);
  if (!scene.touch) disasters(world, scene);

  auto& warning =
      world.tuning()
          .section("combat", "collisionWarning")
          .apply(world.createObject(object_names::CollisionWarning).addComponent<CollisionWarning>());
  warning.warningSound =
      soundObject("CollisionWarningSound", "warning",
                  world.tuning().section("combat", "collisionWarning").section("warningSound"));
  Ref<CollisionWarning> threats(warning);

  SceneObject& marks = worldMarksCanvas(world);
  const Ref<SceneObject> playScreen(*scene.hud.canvas);
  EdgeIndicators& enemies = indicators(world, marks, "enemyIndicators", colours(world).enemy, kMarkers,
                                       kPointers, taggedPositions(world, tags::Enemy), {playScreen});
  enemies.urgent = [threats](std::vector<glm::vec3>& points) {
    for (const Ref<SceneObject>& plane : threats->threats())
      if (plane) points.push_back(plane->transform().position());
  };
  // The zone: a ring pointer at the edge while it is out of view (in view, its column and arrow
  // show it), the part of it taken filled in; it leaves the planes' pointers their places.
  std::vector<Ref<SceneObject>> clearOfZone = enemies.pointers;
  clearOfZone.push_back(playScreen);
  EdgeIndicators& zonePointer = indicators(
      world, marks, "zoneIndicators", colours(world).capture, 0, 1,
      [&world](std::vector<glm::vec3>& points) {
        if (Ref<SceneObject> zone = world.find(object_names::Zone))
          points.push_back(zone->transform().position());
      },
      clearOfZone, Image::Shape::Ring);
  world.createObject("ZonePointerFill").addComponent<ZonePointerFill>().pointers = zonePointer.pointers;
  if (!scene.touch) {
    // The disasters stand among the buildings on the planet, named by their tier; their pointers
    // leave the planes' theirs.
    Ref<Transform> ground(scene.planet.structures->transform());
    std::vector<Ref<SceneObject>> keepClear = clearOfZone;
    keepClear.insert(keepClear.end(), zonePointer.pointers.begin(), zonePointer.pointers.end());
    indicators(world, marks, "disasterIndicators", colours(world).warning, 0, 2, DisasterPlaces(ground),
               keepClear, Image::Shape::Diamond);
  }
  Ref<GameManagerAndroid> keeper(*directors.scoreKeeper);
  Ref<PlayerManager> health = scene.craft.root->getComponent<PlayerManager>();
  hitFeedback(
      world, marks, [keeper] { return keeper->score; }, [health] { return health->playerHealth; });
  auto& count = world.createObject("PlanesAlive").addComponent<PlanesAliveCount>();
  count.label = Ref<TextLabel>(
      growing(label(world, *scene.hud.canvas, "planesAliveText", anchor::topLeft, kPlanesCountPlace,
                    {440.0f, 50.0f}, "", 32.0f, TextAlign::Left, colours(world).enemy)));
  auto& record = world.createObject(object_names::CombatRecord).addComponent<CombatRecord>();
  ResultScreen& result = resultScreen(world, scene, {"captureProgress", "planesAliveText", "warningsPanel"},
                                      "combatHighScore", [keeper] { return keeper->score; });
  // A craft with health left was rammed; the rules end the game no other way.
  result.cause = [health] { return health->playerHealth > 0.0f ? "Rammed!" : "Shot down"; };
  Ref<CombatRecord> figures(record);
  Ref<SpawnTarget> placer(zones);
  result.figures = [figures, placer](double seconds) {
    const int zonesCaptured = placer->wave - (placer->inProgress ? 1 : 0);
    const int fired = figures->missilesFired;
    const std::string hitRate =
        fired > 0 ? std::to_string((figures->missileHits * 100 + fired / 2) / fired) + "%" : "-";
    return "Time " + clockText(seconds) + "    Planes downed " + std::to_string(figures->planesDowned) +
           "    Zones captured " + std::to_string(std::max(zonesCaptured, 0)) + "    Hit rate " + hitRate;
  };
}

void buildRace(World& world, BuildKind build) {
  PlayScene scene = buildPlayScene(world, build, "scoreText", "body", kRaceKeys);
  SpawnTarget& targets = objectivePlacer(world, scene, raceTarget());
  TextLabel& timer =
      growing(label(world, *scene.hud.canvas, "Timer", anchor::top, kTimerPlace, {900.0f, 90.0f}, "", 60.0f));
  TextLabel& boostText =
      growing(label(world, *scene.hud.canvas, "boostText", anchor::topLeft, kBoostTextPlace, {540.0f, 50.0f},
                    "", 30.0f, TextAlign::Left, colours(world).boost));
  PlayerScore& scorer = raceScorer(scene);

  SceneObject& holder = world.createObject("RaceGameManager");
  // The director and the craft of each build have their tables.
  const TuningSection tuning = world.tuning().section("race", scene.touch ? "touch" : "desktop");
  auto wire = [&](RaceDirector& director) {
    tuning.section("director").apply(director);
    director.boostAmountBar = Ref<Image>(*scene.hud.boost.fill);
    director.Timer = Ref<TextLabel>(timer);
    director.pauseManager = Ref<PauseManager>(*scene.pause);
    director.centerText = Ref<TextLabel>(*scene.hud.centerText);
    director.spawnTargets = Ref<SpawnTarget>(targets);
    director.scoreText = Ref<TextLabel>(*scene.hud.scoreText);
    director.boostText = Ref<TextLabel>(boostText);
    director.player = Ref<SceneObject>(*scene.craft.root);
    director.body = Ref<SceneObject>(*scene.craft.body);
  };
  if (scene.touch) {
    auto& director = holder.addComponent<RaceGameManagerAndroid>();
    wire(director);
    scorer.raceGameManager = Ref<RaceGameManagerAndroid>(director);
    tuning.section("craft").apply(*scene.touchFlight);
  } else {
    auto& director = holder.addComponent<RaceGameManager>();
    wire(director);
    director.playerController = Ref<PlayerController>(*scene.keyFlight);
    tuning.section("craft").apply(*scene.keyFlight);
    // The scorer reports to the touch member only when it is wired; here the desktop one counts.
    scorer.desktopRaceGameManager = Ref<RaceGameManager>(director);
  }

  SceneObject& marks = worldMarksCanvas(world);
  indicators(world, marks, "targetIndicators", colours(world).target, 1, 1,
             taggedPositions(world, tags::target), {Ref<SceneObject>(*scene.hud.canvas)});
  Ref<RaceDirector> director = holder.getComponent<RaceDirector>();
  hitFeedback(world, marks, [director] { return director->Score; }, {});
  ResultScreen& result =
      resultScreen(world, scene, {}, "raceHighScore", [director] { return director->Score; });
  // No banner: the race clock already says what ended the race.
  result.figures = [director](double seconds) {
    return "Time " + clockText(seconds) + "    Targets " + std::to_string(director->Score);
  };
}
