/*
 * Builds the shared parts of a scene as trees of objects with components: planet, craft, canvas
 * widgets and pause screen, with their tuning values read from the world. Larger builders are
 * stacked on small ones: `child` parents objects in space, `widget` places rectangles on a canvas,
 * and labels, images and buttons add their component to what `widget` returns. Builders hand back
 * references or plain structs of pointers into the world, which keeps the objects. The layout
 * reader goes the other way: it walks a finished widget tree depth first and caches what each
 * widget covers, so an unchanged tree costs only comparisons on the next call.
 */
#include "scenes/Common.h"

#include <algorithm>
#include <string_view>

#include "combat/CameraShake.h"
#include "combat/ShootingController.h"
#include "flight/AmbientMotion.h"
#include "gravity/FauxGravity.h"
#include "menu/PauseManager.h"
#include "modes/SpawnOnSphere.h"
#include "names/GameNames.h"
#include "names/Icons.h"
#include "scenes/PauseShade.h"
#include "scenes/Templates.h"

namespace scenes {

namespace {

// The night side's volume: a sphere off-centre toward the night, large enough to cover the night
// half of the flight shell and the enemies' heights above it.
constexpr float kDarkSideOffset = 75.0f;
// Three more than the offset, so the sphere reaches just past the planet's centre: from 3 units on
// the day side to 153 on the night side.
constexpr float kDarkSideRadius = 78.0f;

// The chase camera: a rig raised over the craft (its pitch and distance in data/craft.toml).
constexpr glm::vec3 kCameraRigOffset{0.0f, 2.2f, 0.0f};

constexpr glm::vec3 kPropellerOffset{0.0f, 0.0f, 1.05f};
// A quarter turn about the up axis, to the left (local x onto the nose) and back.
const glm::quat kQuarterLeft = math::euler(0.0f, -90.0f, 0.0f);
// Undoes kQuarterLeft: a child turned by this inside a parent turned by that faces the way the
// grandparent does.
const glm::quat kQuarterRight = math::euler(0.0f, 90.0f, 0.0f);
// About 1.65 from the craft's centre, so the light sits outside the collider of radius 1.
constexpr glm::vec3 kNightLightOffset{0.0f, 0.4f, 1.6f};

// The pause screen: the resume button under the middle message, restart and exit beside each
// other under it, where the exit confirmation's answers take their place; the pause button in
// the top right corner. Every button is large enough for a thumb.
constexpr glm::vec2 kPauseButtonPlace{-100.0f, -100.0f};
constexpr Colour kPauseShadeColour{0.0f, 0.0f, 0.0f, 0.45f};
// Widgets are placed by their middle unless a pivot is given, so the offset from a corner includes
// half the size: 140 - 220/2 leaves 30 at the left and 100 - 150/2 leaves 25 at the top. The pause
// button's 100 - 150/2 leaves the same 25 on both sides.
constexpr glm::vec2 kMenuCornerPlace{140.0f, -100.0f};
constexpr glm::vec2 kMenuCornerSize{220.0f, 150.0f};
// Keep it square: the button is a disc and only x is read, as its diameter.
constexpr glm::vec2 kPauseButtonSize{150.0f, 150.0f};
constexpr Colour kPauseButtonColour{0.1f, 0.1f, 0.15f, 0.75f};
// The two columns end short of the touch build's BOOST button on a 16:9 screen.
constexpr glm::vec2 kMenuButtonSize{400.0f, 150.0f};
constexpr glm::vec2 kAnswerButtonSize{400.0f, 150.0f};
constexpr float kFirstRow = -160.0f;
// Buttons are 150 high, so a step of 170 leaves a gap of 20 between rows. Negative, because canvas
// y grows upward and the rows go down.
constexpr float kRowStep = -170.0f;
// Half of a 400 wide button is 200, so the columns keep 20 clear on each side of the middle and
// end 420 from it. Widening the buttons means moving this too.
constexpr float kAnswerColumn = 220.0f;

// Offset of a row's middle from the screen's middle: row 0 is at -160, row 1 at -160 - 170 = -330.
float row(int index) { return kFirstRow + kRowStep * static_cast<float>(index); }

}  // namespace

// Normalised to about (-0.28, -0.19, -0.94). The night trigger and the sunlight both take their
// direction from here, so changing it moves them together.
glm::vec3 nightDirection() { return glm::normalize(glm::vec3(-0.3f, -0.2f, -1.0f)); }

// Removes from the heading its part along `up`, which leaves the tangent. For direction (0, 2, 0)
// and heading (0, 1, 1), up is (0, 1, 0), the dot product is 1 and forward becomes (0, 0, 1).
// Neither argument has to be of unit length.
glm::quat surfaceRotation(glm::vec3 direction, glm::vec3 heading) {
  glm::vec3 up = math::normalizeSafe(direction);
  glm::vec3 forward = math::normalizeSafe(heading - up * glm::dot(heading, up));
  // A zero heading, or one straight up or down, has no tangent part. Another tangent is then taken
  // from a fixed axis, since a look rotation needs a forward direction. The exact test relies on
  // normalizeSafe returning a zero vector when there is nothing to normalise.
  if (glm::length(forward) == 0.0f) forward = math::normalizeSafe(glm::cross(up, math::kRight));
  return math::lookRotation(forward, up);
}

// ---- small parts of objects

MeshRenderer& mesh(SceneObject& object, const std::string& name, Colour colour, float emissive) {
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = name;
  renderer.colour = colour;
  renderer.emissive = emissive;
  return renderer;
}

// The radius is in the object's own units, so the object's scale multiplies it. The trigger flag
// makes the sphere report contacts instead of blocking bodies.
SphereCollider& trigger(SceneObject& object, float radius) {
  auto& collider = object.addComponent<SphereCollider>();
  collider.radius = radius;
  collider.isTrigger = true;
  return collider;
}

// Position and scale are relative to the parent, so the child follows its moves and turns. The
// rotation is left for the caller to set.
SceneObject& child(SceneObject& parent, const std::string& name, glm::vec3 localPosition,
                   glm::vec3 localScale) {
  SceneObject& object = parent.world().createObject(name, &parent.transform());
  object.transform().localPosition = localPosition;
  object.transform().localScale = localScale;
  return object;
}

// ---- the planet

Planet buildPlanet(World& world, bool spin) {
  Planet planet;
  SceneObject& root = world.createObject("Planet");
  // The flight height lives in this collider's radius, while the ground has its own on the child
  // below. Keep it equal to kShellRadius, where buildCraft puts its crafts.
  root.addComponent<SphereCollider>().radius = kShellRadius;
  root.addComponent<FauxGravityAttractor>();
  // The turn is put on the root, so everything parented under it is carried along.
  if (spin) root.addComponent<Planetspin>();
  planet.root = &root;

  SceneObject& surface =
      child(root, object_names::PlanetGeometry, glm::vec3(0.0f), glm::vec3(kSurfaceRadius));
  surface.setTag(tags::PlanetGeometry);
  mesh(surface, "planet");
  // Radius 1 at the surface's scale: the ground itself.
  surface.addComponent<SphereCollider>().radius = 1.0f;
  planet.surface = &surface;

  planet.structures = &child(root, "Structures");

  // Created without a parent, as is the sun below: under the root they would turn with the planet
  // and night would travel over the ground.
  SceneObject& dark = world.createObject(object_names::darkSide);
  dark.setTag(tags::darkSide);
  dark.transform().setPosition(nightDirection() * kDarkSideOffset);
  trigger(dark, kDarkSideRadius);
  planet.darkSide = &dark;

  SceneObject& sun = world.createObject("Sun");
  sun.transform().setRotation(math::lookRotation(nightDirection(), math::kUp));
  auto& light = sun.addComponent<Light>();
  light.type = Light::Type::Directional;
  light.colour = world.tuning().section("planet", "sun").get<Colour>("colour");
  planet.sun = &sun;
  return planet;
}

// Needs a planet from buildPlanet, as the root and structures pointers are followed without a
// check. This only sets up the spawner; no building is made here.
void scatterBuildings(World& world, const Planet& planet) {
  auto& spawner = world.createObject("SpawnOnSphere").addComponent<SpawnOnSphere>();
  spawner.planet = Ref<Transform>(planet.root->transform());
  spawner.parentObject = Ref<Transform>(planet.structures->transform());
  spawner.tallBuildings = tallBuilding();
  spawner.midBuildings = midBuilding();
  spawner.shortBuildings = shortBuilding();
  spawner.planetRadius = kSurfaceRadius;
  // Applied last, so a value it holds for a field set above would take that field's place.
  world.tuning().section("planet", "buildings").apply(spawner);
}

SceneObject& musicPlayer(World& world) {
  SceneObject& music = world.createObject(object_names::Music);
  music.setTag(tags::Music);
  auto& source = music.addComponent<AudioSource>();
  source.clip = "music";
  source.loop = true;
  source.inWorld = false;
  source.fadeSeconds = 1.2f;
  return music;
}

// ---- the craft

Ref<Light> Craft::light() const { return nightLight->getComponent<Light>(); }

// Only for a craft built with `look.camera` set: otherwise `camera` is null and is followed here
// all the same.
Camera& Craft::mainCamera() const { return *camera->getComponent<Camera>(); }

// The direction may have any length, as it is normalised before being scaled: (0, 0, 10) puts the
// craft at (0, 0, 50). The pose comes from surfaceRotation with the same direction, so up points
// away from the planet's centre. Everything else is a child of the root and moves with it.
Craft buildCraft(World& world, glm::vec3 direction, glm::vec3 heading, const CraftLook& look) {
  Craft craft;
  SceneObject& root = world.createObject(look.name);
  root.setTag(look.tag);
  root.transform().setPosition(math::normalizeSafe(direction) * kShellRadius);
  root.transform().setRotation(surfaceRotation(direction, heading));
  // Set on the shell by code every physics step: nothing for the integrator to do.
  root.addComponent<RigidBody>().isKinematic = true;
  root.addComponent<SphereCollider>().radius = kCraftColliderRadius;
  root.addComponent<FauxGravityBody>().placeOnSurface = true;
  craft.root = &root;

  // The banking turns the body about its parent's x axis: a mount turned a quarter round puts
  // that axis along the nose, so the bank rolls the plane, and the model turns back to fly ahead.
  SceneObject& mount = child(root, "bodyMount");
  // At rest the two quarter turns cancel, -90 + 90 = 0, so the model faces as the root does.
  // Change one only together with the other.
  mount.transform().localRotation = kQuarterLeft;
  craft.body = &child(mount, look.bodyName);
  SceneObject& model = child(*craft.body, "Model");
  model.transform().localRotation = kQuarterRight;
  mesh(model, "craft", look.colour);
  craft.propeller = &propeller(model, kPropellerOffset);

  // On the root and not on the body, so banking the plane doesn't swing the launch point or tilt
  // its axes.
  craft.launchPoint = &child(root, "launchLoc", {0.0f, 0.0f, kCraftLaunchDistance});

  const TuningSection tuning = world.tuning().section("craft", "look");
  craft.nightLight = &child(root, "nightLight", kNightLightOffset);
  auto& light = craft.nightLight->addComponent<Light>();
  light.colour = tuning.get<Colour>("nightLightColour");
  light.intensity = 1.5f;
  light.range = tuning.get<float>("nightLightRange", kNotNegative);
  // The whole object is switched off, not just the light component, so turning the light on means
  // activating the object again.
  craft.nightLight->setActive(false);

  if (look.camera) {
    craft.cameraRig = &child(root, "cameraRig", kCameraRigOffset);
    // The pitch turns the rig and not the camera, so the camera's offset swings with it and the
    // camera stays on a line through the rig's origin, 2.2 above the craft.
    craft.cameraRig->transform().localRotation = math::euler(tuning.get<float>("cameraPitch"), 0.0f, 0.0f);
    // The shake replaces local x and y, so the camera sits on the rig's axis.
    craft.camera = &child(*craft.cameraRig, look.cameraName,
                          {0.0f, 0.0f, -tuning.get<float>("cameraDistance", kNotNegative)});
    craft.camera->setTag(look.cameraTag);
    // Kept between 1 and 179 degrees because a perspective view breaks down at both ends: at 0 it
    // has no width and at 180 the tangent of the half angle has no finite value.
    craft.camera->addComponent<Camera>().fieldOfView =
        tuning.get<float>("fieldOfView", ValueRange{1.0, 179.0});
    craft.camera->addComponent<CameraShake>();
  }
  return craft;
}

SceneObject& propeller(SceneObject& parent, glm::vec3 at) {
  // The spin is about the propeller's own x axis, so that axis points along the nose; the blades
  // turn back to face ahead.
  SceneObject& hub = child(parent, "Propeller", at);
  hub.transform().localRotation = kQuarterLeft;
  // The spin component goes on the hub, which is also what the caller gets back. The blades keep
  // their fixed counter-turn and are carried round.
  hub.addComponent<PropRotation>();
  SceneObject& blades = child(hub, "Blades");
  blades.transform().localRotation = kQuarterRight;
  mesh(blades, "propeller");
  return hub;
}

// Needs a weapon already attached to an object in a world, since the tuning is reached through it,
// and a craft from buildCraft for its launch point.
void loadMissiles(MissileWeapon& weapon, const Craft& craft) {
  const TuningSection tuning = weapon.object().world().tuning().section("craft", "missiles");
  // Applied before the assignments below, so the missile, launch point and sound set in code are
  // the ones that stay.
  tuning.apply(weapon);
  weapon.shootObject = playerMissile();
  weapon.launchLoc = Ref<SceneObject>(craft.launchPoint);
  weapon.missleSound = soundObject("MissileSound", "missile", tuning.section("missleSound"));
}

// ---- widgets

SceneObject& canvas(World& world, const std::string& name, int sortOrder) {
  SceneObject& object = world.createObject(name);
  // ShownRects looks for this component: an object with a Canvas is never counted as a widget
  // itself, though it has a RectTransform, and only its children are read.
  object.addComponent<Canvas>().sortOrder = sortOrder;
  object.addComponent<RectTransform>().stretch();
  return object;
}

// The other widget builders place their outer rectangle through here. Those that pass no pivot
// have `position` mean the rectangle's middle, measured from the anchor point.
SceneObject& widget(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
  SceneObject& object = world.createObject(name, &parent.transform());
  object.addComponent<RectTransform>().place(anchor, position, size, pivot);
  return object;
}

TextLabel& label(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize, TextAlign align,
                 Colour colour) {
  auto& words = widget(world, parent, name, anchor, position, size).addComponent<TextLabel>();
  words.text = text;
  words.fontSize = fontSize;
  words.align = align;
  words.colour = colour;
  return words;
}

Image& image(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
             glm::vec2 size, Colour colour, const std::string& texture, bool rounded) {
  auto& picture = widget(world, parent, name, anchor, position, size).addComponent<Image>();
  picture.colour = colour;
  picture.texture = texture;
  picture.rounded = rounded;
  // Otherwise decoration would catch presses meant for what lies under it. Buttons add their Image
  // directly and skip this, and the pause shade turns it back on after creation.
  picture.raycastTarget = false;
  return picture;
}

SceneObject& growing(SceneObject& widget) {
  // The object must already have a RectTransform, as `widget` gives it; there is no check. Returns
  // the same object so that the call can wrap a builder.
  widget.getComponent<RectTransform>()->grows = true;
  return widget;
}

SceneObject& panel(World& world, SceneObject& parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size) {
  return image(world, parent, name, anchor::middle, position, size, palette::panel, "", true).object();
}

// The face, the press handling and the caption are built in that order, the caption on a child as
// large as the button, so long captions wrap at the button's width.
Button& button(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, const std::string& caption, std::function<void()> onClick,
               Colour colour) {
  SceneObject& object = widget(world, parent, name, anchor, position, size);
  auto& face = object.addComponent<Image>();
  face.colour = colour;
  face.rounded = true;
  auto& pressable = object.addComponent<Button>();
  // Calling an empty std::function throws, so an empty one is not registered and the press simply
  // runs nothing from here.
  if (onClick) pressable.addOnClick(std::move(onClick));
  // The caption is 0.45 of the height, up to 44: a button 80 high gets 36, and one 150 high would
  // get 67.5 and is held at 44.
  label(world, object, name + "Text", anchor::middle, {0.0f, 0.0f}, size, caption,
        std::min(44.0f, size.y * 0.45f));
  return pressable;
}

void controlFace(World& world, SceneObject& control, const std::string& name, float diameter, char32_t icon,
                 const std::string& word) {
  // The icon above the middle, the word in the lower part; both boxes stay inside the disc, so a
  // larger text size keeps them on it.
  const bool worded = !word.empty();
  // For a diameter of 200 with a word, the icon box is 120 x 84 centred 22 above the middle, from
  // -20 to 64. The word box is 140 x 44 centred 48 below, from -70 to -26, which leaves 6 between
  // them. The word box's lower corners lie about 99 from the middle, barely inside the radius of
  // 100, so there is no room to enlarge it.
  label(world, control, name + "Icon", anchor::middle, {0.0f, worded ? diameter * 0.11f : 0.0f},
        {diameter * 0.6f, diameter * (worded ? 0.42f : 0.6f)}, icons::text(icon),
        diameter * (worded ? 0.36f : 0.42f));
  if (worded)
    label(world, control, name + "Text", anchor::middle, {0.0f, -diameter * 0.24f},
          {diameter * 0.7f, diameter * 0.22f}, word, std::min(diameter * 0.2f, 40.0f));
}

// Built like `button`, but the rectangle is square and rounded, and controlFace supplies the
// content in place of a caption.
Button& iconButton(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, float diameter, char32_t icon, const std::string& word,
                   std::function<void()> onClick, Colour colour) {
  SceneObject& object = widget(world, parent, name, anchor, position, {diameter, diameter});
  auto& face = object.addComponent<Image>();
  face.colour = colour;
  face.rounded = true;
  auto& pressable = object.addComponent<Button>();
  if (onClick) pressable.addOnClick(std::move(onClick));
  controlFace(world, object, name, diameter, icon, word);
  return pressable;
}

// The starting value is left to the caller. The handler drops the new value it is given, so
// `onChange` has to read the slider itself.
Slider& slider(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, std::function<void()> onChange) {
  auto& control = widget(world, parent, name, anchor, position, size).addComponent<Slider>();
  control.minValue = 0.0f;
  control.maxValue = 1.0f;
  if (onChange) control.onValueChanged.push_back([onChange](float) { onChange(); });
  return control;
}

Dropdown& dropdown(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, std::vector<std::string> options,
                   std::function<void()> onChange) {
  auto& control = widget(world, parent, name, anchor, position, size).addComponent<Dropdown>();
  // The handler below drops the chosen index in the same way, so `onChange` reads it from the
  // control.
  control.options = std::move(options);
  if (onChange) control.onValueChanged.push_back([onChange](int) { onChange(); });
  return control;
}

Gauge gauge(World& world, SceneObject& parent, const std::string& trackName, const std::string& fillName,
            glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Colour colour, Image::Fill fill) {
  // One flag shapes both layers, so a radial fill always lies on a round track and other fills on
  // a square-cornered one.
  const bool round = fill == Image::Fill::Radial;
  Image& back =
      image(world, parent, trackName, anchor, position, size, {0.05f, 0.07f, 0.12f, 0.7f}, "", round);

  // A child of the track, stretched over it: hiding or resizing the track does the same to the
  // fill. How full it is remains for the caller to set through the returned Image.
  SceneObject& bar = world.createObject(fillName, &back.transform());
  bar.addComponent<RectTransform>().stretch();
  auto& front = bar.addComponent<Image>();
  front.colour = colour;
  front.fill = fill;
  front.rounded = round;
  front.raycastTarget = false;
  return {&back.object(), &front};
}

// ---- reading a layout back

Rect textBlock(const TextLabel& label, const Rect& rect) {
  // The drawn size includes the rectangle's content scale; a label without a RectTransform is
  // measured at its plain size.
  auto place = label.object().getComponent<RectTransform>();
  const float fontSize = label.fontSize * (place ? place->contentScale() : 1.0f);
  const float letter = fontSize * 0.62f;
  // At size 20 a letter counts 12.4. "GET READY NOW" in a width of 120: GET is 37.2, READY adds 62
  // + 12.4 for the blank and reaches 111.6, and NOW would reach 161.2, so it wraps. That makes 2
  // lines, 111.6 wide and 2 * 20 * 1.15 = 46 high.
  int lines = 0;
  float widest = 0.0f;
  // Paragraphs end at line breaks (a last one at the very end starts none); words are the runs
  // between blanks. Measured again whenever a read-out the pointers keep clear of changes.
  const std::string_view text = label.text;
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  // Without another break `end` is the text's size, so `start` passes it and the loop stops. A
  // paragraph with no words still counts as a line: "A\n\nB" has 3. An empty text has none and
  // gives a block of no size.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    start = end + 1;
    float line = 0.0f;
    ++lines;
    for (std::size_t at = paragraph.find_first_not_of(kBlanks); at != std::string_view::npos;
         at = paragraph.find_first_not_of(kBlanks, at)) {
      const std::size_t wordEnd = std::min(paragraph.find_first_of(kBlanks, at), paragraph.size());
      // Letters, not bytes: an accent or an icon takes more than one in UTF-8.
      const float word = static_cast<float>(std::count_if(paragraph.begin() + at, paragraph.begin() + wordEnd,
                                                          [](char c) { return (c & 0xC0) != 0x80; }));
      // A run of several blanks is passed over in one go and counts as a single letter's width.
      at = wordEnd;
      float add = word * letter + (line > 0.0f ? letter : 0.0f);
      // Only a line that already holds a word can wrap. A word too wide for the rectangle
      // therefore stays on its own line, and the block comes out wider than the rectangle.
      if (line > 0.0f && line + add > rect.width) {
        widest = std::max(widest, line);
        ++lines;
        line = word * letter;
      } else {
        line += add;
      }
    }
    widest = std::max(widest, line);
  }
  // The block is centred in height whatever the alignment, so text too tall for its rectangle
  // sticks out equally above and below it.
  const float height = static_cast<float>(lines) * fontSize * 1.15f;
  float x = rect.x + (rect.width - widest) * 0.5f;
  if (label.align == TextAlign::Left) x = rect.x;
  if (label.align == TextAlign::Right) x = rect.x + rect.width - widest;
  return {x, rect.y + (rect.height - height) * 0.5f, widest, height};
}

// Only the presence of a component counts; whether it is enabled is not looked at.
bool pressable(const SceneObject& object) {
  return object.getComponent<Button>() || object.getComponent<Slider>() || object.getComponent<Dropdown>() ||
         object.getComponent<PointerHandlers>();
}

// The comparisons are strict, so rectangles that merely touch don't overlap: one from x 0 to 10
// and one starting at x 10 are apart.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

namespace {

// Exact comparison is enough here, because a rectangle computed again from unchanged inputs gives
// the same numbers.
bool same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Looks at the object's own flag only. Hidden parents are dealt with by the walk, which doesn't go
// below a hidden object.
bool shownSelf(const SceneObject& object) { return !object.destroyed() && object.activeSelf(); }

}  // namespace

// The cache is a temporary, but its list is copied into the returned vector before it goes.
std::vector<Rect> shownRects(const SceneObject& root) { return ShownRects().of(root); }

// Keeps the inputs beside the rectangle computed from them. `refresh` compares these copies, so a
// new input to the layout has to be added in both places.
void ShownRects::readPlace(Widget& widget) {
  const RectTransform& place = *widget.place;
  widget.anchorMin = place.anchorMin;
  widget.anchorMax = place.anchorMax;
  widget.pivot = place.pivot;
  widget.anchoredPosition = place.anchoredPosition;
  widget.sizeDelta = place.sizeDelta;
  widget.rect = place.canvasRect();
}

// Needs an up-to-date `widget.rect` and `screen_`, so it runs after readPlace.
void ShownRects::readTaken(Widget& widget) {
  // A fully transparent picture counts as not shown, though a control still takes its rectangle
  // without any picture.
  widget.pictureShown = widget.picture && widget.picture->enabled && widget.picture->colour.a > 0.0f;
  widget.wordsEnabled = widget.words && widget.words->enabled;
  if (widget.words) {
    widget.text = widget.words->text;
    widget.fontSize = widget.words->fontSize;
    widget.align = widget.words->align;
  }
  // Backdrops over the whole screen take nothing.
  const Rect& rect = widget.rect;
  // Both sides must reach the screen's: on 1920 x 1080 a banner of 1920 x 100 is no backdrop. A
  // label stretched over the whole screen still takes its text's block, by the second branch
  // below.
  const bool backdrop = rect.width >= screen_.x && rect.height >= screen_.y;
  widget.taken.reset();
  if (!backdrop && (widget.pressable || widget.pictureShown))
    widget.taken = rect;
  else if (widget.wordsEnabled && !widget.text.empty())
    widget.taken = textBlock(*widget.words, rect);
}

// Adds one entry for the object, then walks its children. A hidden object keeps its entry, so that
// showing it is noticed, but nothing below it is stored.
void ShownRects::readAll(const SceneObject& object) {
  Widget& widget = widgets_.emplace_back();
  widget.object = &object;
  widget.handle = handleOf(object);
  widget.components = object.components().size();
  widget.children = object.transform().children().size();
  widget.shown = shownSelf(object);
  if (!widget.shown) return;
  if (!object.getComponent<Canvas>()) widget.place = object.getComponent<RectTransform>().get();
  if (widget.place) {
    widget.picture = object.getComponent<Image>().get();
    widget.words = object.getComponent<TextLabel>().get();
    widget.pressable = pressable(object);
    readPlace(widget);
    readTaken(widget);
  }
  // Must stay last: the calls add to `widgets_`, which can move its storage and leave the `widget`
  // reference dangling.
  for (const Transform* child : object.transform().children()) readAll(child->object());
}

// Walks the live tree in the same order as readAll, with `next` shared by all the calls as the
// position in the kept list. It may return false with some entries already updated, which does no
// harm because `of` then rebuilds the whole list.
bool ShownRects::refresh(const SceneObject& object, std::size_t& next, bool parentMoved) {
  // The tree holds more objects than were kept.
  if (next == widgets_.size()) return false;
  Widget& widget = widgets_[next++];
  // Checked before the kept component pointers are used, since those are good only while the
  // object and its components stay in place.
  if (widget.object != &object || !widget.handle.alive() || widget.components != object.components().size() ||
      widget.children != object.transform().children().size() || widget.shown != shownSelf(object))
    return false;
  // Nothing below a hidden object was kept, so stepping into its children would put `next` out of
  // step.
  if (!widget.shown) return true;
  bool moved = false;
  if (widget.place) {
    const RectTransform& place = *widget.place;
    const Rect was = widget.rect;
    if (parentMoved || place.anchorMin != widget.anchorMin || place.anchorMax != widget.anchorMax ||
        place.pivot != widget.pivot || place.anchoredPosition != widget.anchoredPosition ||
        place.sizeDelta != widget.sizeDelta)
      readPlace(widget);
    // Goes by the resulting rectangle and not by the inputs, so a change that leaves the rectangle
    // where it was doesn't force the children to be read again.
    moved = !same(was, widget.rect);
    const bool pictureShown = widget.picture && widget.picture->enabled && widget.picture->colour.a > 0.0f;
    const TextLabel* words = widget.words;
    const bool wordsChanged = words && (words->enabled != widget.wordsEnabled || words->text != widget.text ||
                                        words->fontSize != widget.fontSize || words->align != widget.align);
    if (moved || pictureShown != widget.pictureShown || wordsChanged) readTaken(widget);
  }
  for (const Transform* child : object.transform().children())
    if (!refresh(child->object(), next, moved)) return false;
  return true;
}

// The returned reference is to a member refilled on each call, so copy it to keep it past the next
// call or the life of this object.
const std::vector<Rect>& ShownRects::of(const SceneObject& root) {
  const glm::vec2 screen = root.world().ui().canvasSize();
  const float interfaceScale = root.world().ui().interfaceScale();
  // Above the tree only its root's own rectangle matters to the widgets in it.
  auto place = root.getComponent<RectTransform>();
  const Rect rootRect = place ? place->canvasRect() : Rect{};
  const Handle handle = handleOf(root);
  std::size_t next = 0;
  // The order matters: refresh runs only for the same root, screen and scale, and `next` is
  // compared after it has advanced. A count short of the list's size means that kept widgets are
  // gone from the tree.
  const bool kept = !widgets_.empty() && handle.slot == root_.slot && handle.generation == root_.generation &&
                    screen == screen_ && interfaceScale == interfaceScale_ && same(rootRect, rootRect_) &&
                    refresh(root, next, false) && next == widgets_.size();
  if (!kept) {
    // These are stored before readAll because readTaken compares rectangles with `screen_`.
    root_ = handle;
    screen_ = screen;
    interfaceScale_ = interfaceScale;
    rootRect_ = rootRect;
    widgets_.clear();
    readAll(root);
  }
  rects_.clear();
  for (const Widget& widget : widgets_)
    if (widget.taken) rects_.push_back(*widget.taken);
  return rects_;
}

// ---- the pause screen

Button& menuButton(World& world, SceneObject& canvasObject) {
  // The handler holds the world by reference, so the world has to outlive the button; it does, as
  // the button belongs to it.
  Button& back = button(
      world, canvasObject, "menuButton", anchor::topLeft, kMenuCornerPlace, kMenuCornerSize, "Menu",
      [&world] { world.loadScene(scene_indices::Home); }, palette::backGrey);
  world.ui().bind(back.object(), UiAction::Back);
  return back;
}

PauseManager& buildPauseScreen(World& world, SceneObject& canvasObject, TextLabel& centerText,
                               Camera& mainCamera) {
  auto& pause = world.createObject("PauseManager").addComponent<PauseManager>();
  // Makes a button at the screen's middle plus an offset, ties it to a PauseManager operation and
  // stores it in the given field. The handler holds a checked Ref to the manager, while this
  // helper's own captures are used only during the build.
  auto place = [&](Ref<SceneObject>& field, const char* name, glm::vec2 at, glm::vec2 size,
                   const char* caption, void (PauseManager::*operation)(), Colour colour) {
    field = Ref<SceneObject>(
        button(world, canvasObject, name, anchor::middle, at, size, caption, call(pause, operation), colour)
            .object());
  };

  pause.pauseButton = Ref<SceneObject>(growing(
      iconButton(world, canvasObject, "pauseButton", anchor::topRight, kPauseButtonPlace, kPauseButtonSize.x,
                 icons::pause, "", call(pause, &PauseManager::pauseButtonFunction), kPauseButtonColour)
          .object()));
  world.ui().bind(*pause.pauseButton, UiAction::Pause);
  place(pause.resumeButton, "resumeButton", {0.0f, row(0)}, kMenuButtonSize, "Resume",
        &PauseManager::resumeButtonFunction, palette::menuBlue);
  world.ui().bind(*pause.resumeButton, UiAction::Resume);
  place(pause.restartButton, "restartButton", {-kAnswerColumn, row(1)}, kMenuButtonSize, "Restart",
        &PauseManager::restartButtonFunction, palette::menuBlue);
  place(pause.exitToMenuButton, "exitToMenuButton", {kAnswerColumn, row(1)}, kMenuButtonSize, "Exit to Menu",
        &PauseManager::exitButtonFunction, palette::menuBlue);
  // The answers lie exactly over Restart and Exit to Menu. No is where Exit to Menu was, so a
  // second tap on the same spot declines.
  place(pause.exitYesButton, "exitYesButton", {-kAnswerColumn, row(1)}, kAnswerButtonSize, "Yes",
        &PauseManager::exitYesButtonFunction, palette::warningRed);
  place(pause.exitNoButton, "exitNoButton", {kAnswerColumn, row(1)}, kAnswerButtonSize, "No",
        &PauseManager::exitNoButtonFunction, palette::menuBlue);
  // The screen never shows the restart confirmation; wired all the same, so it works if shown.
  place(pause.restartYesButton, "restartYesButton", {-kAnswerColumn, row(0)}, kAnswerButtonSize,
        "Restart: Yes", &PauseManager::restartYesButtonFunction, palette::warningRed);
  place(pause.restartNoButton, "restartNoButton", {kAnswerColumn, row(0)}, kAnswerButtonSize, "Restart: No",
        &PauseManager::restartNoButtonFunction, palette::menuBlue);
  // A question's keys start on its safe answer.
  pause.exitNoButton->addComponent<FocusFirst>();
  pause.restartNoButton->addComponent<FocusFirst>();

  // Stretched over the canvas, so it covers the whole view at every aspect.
  auto& dim = pause.object().addComponent<PauseShade>();
  dim.pause = Ref<PauseManager>(pause);
  dim.shade = Ref<SceneObject>(
      image(world, canvasObject, "pauseShade", anchor::middle, {0.0f, 0.0f}, {0.0f, 0.0f}, kPauseShadeColour)
          .object());
  dim.shade->getComponent<RectTransform>()->stretch();
  // It takes the presses that miss the pause buttons, so nothing under it fires or steers.
  dim.shade->getComponent<Image>()->raycastTarget = true;
  // It would swallow presses during play as well, so it starts inactive.
  dim.shade->setActive(false);
  // Copies the references as they stand, so this comes after every button field is set. A button
  // added to the pause screen belongs in this list too.
  dim.overShade = {Ref<SceneObject>(centerText.object()),
                   pause.resumeButton,
                   pause.restartButton,
                   pause.exitToMenuButton,
                   pause.exitYesButton,
                   pause.exitNoButton,
                   pause.restartYesButton,
                   pause.restartNoButton,
                   pause.pauseButton};

  pause.centerText = Ref<TextLabel>(centerText);
  // Two fields that differ only in the case of one letter: the one above holds the label
  // component, this one the object it sits on.
  pause.CenterText = Ref<SceneObject>(centerText.object());
  pause.CanvasObject = Ref<SceneObject>(canvasObject);
  pause.mainCamera = Ref<Camera>(mainCamera);
  world.tuning().section("play", "pause").apply(pause);
  return pause;
}

}  // namespace scenes
